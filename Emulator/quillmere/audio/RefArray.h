#pragma once

#include <cstdint>
#include <memory>

// A growable array of pointers that does not own what they point to. Entries
// 0 .. count-1 are in order of addition; the rest up to capacity are null.
template <typename T> class RefArray {
public:
    static constexpr uint16_t kInitialCapacity = 5;

    RefArray() : entries_(new T*[kInitialCapacity]()), capacity_(kInitialCapacity) {}
    virtual ~RefArray() = default;
    RefArray(const RefArray&) = delete;
    RefArray& operator=(const RefArray&) = delete;

    uint16_t count() const { return count_; }
    uint16_t capacity() const { return capacity_; }
    T* at(uint16_t index) const { return index < count_ ? entries_[index] : nullptr; }

    // Appends, doubling the capacity first when the array is full (5, 10,
    // 20, ...). Returns false only when the 16-bit count is exhausted.
    bool add(T* item)
    {
        if (count_ == capacity_ && !grow())
            return false;
        entries_[count_++] = item;
        return true;
    }

    // Removes the first entry equal to the item, moving the later ones down;
    // returns the item, or null when it was not in the array.
    T* remove(T* item)
    {
        for (uint16_t i = 0; i < count_; ++i) {
            if (entries_[i] != nullptr && entries_[i] == item) {
                for (uint16_t j = i; j + 1 < count_; ++j)
                    entries_[j] = entries_[j + 1];
                entries_[--count_] = nullptr;
                return item;
            }
        }
        return nullptr;
    }

    // Every entry null, count 0; the capacity stays.
    void clear()
    {
        for (uint16_t i = 0; i < capacity_; ++i)
            entries_[i] = nullptr;
        count_ = 0;
    }

private:
    static constexpr uint16_t kMaxCapacity = UINT16_MAX;

    bool grow()
    {
        if (capacity_ == kMaxCapacity)
            return false;
        const uint16_t grown = capacity_ > kMaxCapacity / 2 ? kMaxCapacity : uint16_t(capacity_ * 2);
        std::unique_ptr<T*[]> entries(new T*[grown]());
        for (uint16_t i = 0; i < count_; ++i)
            entries[i] = entries_[i];
        entries_ = std::move(entries);
        capacity_ = grown;
        return true;
    }

    std::unique_ptr<T*[]> entries_;
    uint16_t capacity_;
    uint16_t count_ = 0;
};
