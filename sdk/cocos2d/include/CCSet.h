/*
 * Keeps a duplicate-free list of CCObject pointers in a vector, taking one reference when an
 * object is added and giving it back when the object leaves. Membership goes by pointer, not by
 * value, and is found by a linear search.
 */
#pragma once

#include "CCObject.h"

#include <algorithm>
#include <vector>

namespace cocos2d {

// A set of objects in insertion order, each element holding one reference.
class CCSet : public CCObject {
public:
    using iterator = std::vector<CCObject*>::iterator;

    CCSet() = default;
    ~CCSet() override { removeAllObjects(); }

    int count() const { return static_cast<int>(m_items.size()); }
    bool containsObject(CCObject* object) const
    {
        return std::find(m_items.begin(), m_items.end(), object) != m_items.end();
    }
    void addObject(CCObject* object)
    {
        if (!object || containsObject(object))
            return;
        object->retain();
        m_items.push_back(object);
    }
    void removeObject(CCObject* object)
    {
        auto it = std::find(m_items.begin(), m_items.end(), object);
        if (it == m_items.end())
            return;
        // The slot goes before the reference does, so a destructor run by release no longer finds
        // the object here.
        m_items.erase(it);
        object->release();
    }
    void removeAllObjects()
    {
        // The member is emptied first, so code run by a release cannot disturb the loop.
        std::vector<CCObject*> items;
        items.swap(m_items);
        for (CCObject* object : items)
            object->release();
    }
    CCObject* anyObject() const { return m_items.empty() ? nullptr : m_items.front(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    // Copies the pointers without retaining them.
    std::vector<CCObject*> snapshot() const { return m_items; }

private:
    std::vector<CCObject*> m_items;
};

} // namespace cocos2d
