/*
 * Keeps an ordered list of reference-counted objects in a vector: adding retains an object,
 * removing releases it, and destruction releases whatever is left. Getters return the bare pointer
 * without a further reference, so a caller that needs an object after its removal must retain it.
 * The template does the work; the untyped class adds a factory and two accessor names.
 */
#pragma once

#include "CCObject.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cocos2d {

// An ordered list of objects, each element holding one reference.
template <class T> class CCMutableArray : public CCObject {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    CCMutableArray() = default;
    ~CCMutableArray() override { removeAllObjects(); }

    // The array comes back autoreleased, so a caller that keeps it has to retain it.
    static CCMutableArray* array()
    {
        auto* a = new CCMutableArray();
        a->autorelease();
        return a;
    }

    unsigned int count() const { return static_cast<unsigned int>(m_items.size()); }
    T getObjectAtIndex(unsigned int index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    T getLastObject() const { return m_items.empty() ? nullptr : m_items.back(); }
    bool containsObject(T object) const { return std::find(m_items.begin(), m_items.end(), object) != m_items.end(); }
    unsigned int indexOfObject(T object) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), object);
        return it == m_items.end() ? kNotFound : static_cast<unsigned int>(it - m_items.begin());
    }

    void addObject(T object)
    {
        if (!object)
            return;
        object->retain();
        m_items.push_back(object);
    }
    void insertObjectAtIndex(T object, unsigned int index)
    {
        if (!object)
            return;
        object->retain();
        // An index past the end appends: 9 in a list of three inserts at 3.
        m_items.insert(m_items.begin() + std::min<size_t>(index, m_items.size()), object);
    }
    // Removes the first occurrence.
    void removeObject(T object)
    {
        auto it = std::find(m_items.begin(), m_items.end(), object);
        if (it == m_items.end())
            return;
        // The slot goes before the release, which may run a destructor that comes back to this
        // array.
        m_items.erase(it);
        object->release();
    }
    void removeObjectAtIndex(unsigned int index)
    {
        if (index >= m_items.size())
            return;
        T object = m_items[index];
        m_items.erase(m_items.begin() + index);
        object->release();
    }
    void removeAllObjects()
    {
        std::vector<T> items;
        // The list is already empty while the releases run, so a destructor that changes it cannot
        // disturb the loop.
        items.swap(m_items);
        for (T object : items)
            object->release();
    }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    // The elements as they stand, for loops whose bodies may change the array.
    std::vector<T> snapshot() const { return m_items; }

    // As an index it lies past the end, so getObjectAtIndex answers it with null and
    // removeObjectAtIndex removes nothing.
    static constexpr unsigned int kNotFound = 0xffffffffu;

protected:
    std::vector<T> m_items;
};

// The untyped list of objects.
class CCArray : public CCMutableArray<CCObject*> {
public:
    // Hides the inherited factory, which would create the base type instead of a CCArray.
    static CCArray* array()
    {
        auto* a = new CCArray();
        a->autorelease();
        return a;
    }
    CCObject* objectAtIndex(unsigned int index) const { return getObjectAtIndex(index); }
    CCObject* lastObject() const { return getLastObject(); }
};

} // namespace cocos2d
