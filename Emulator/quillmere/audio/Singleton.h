#pragma once

// Holds the process-wide instance of T. T builds its one instance in
// T::instance() and registers it here; getInstance() answers that instance,
// building it through T::instance() when none exists yet, so there is never
// a second one.
template <typename T> class Singleton {
public:
    static T* getInstance() { return registered_ != nullptr ? registered_ : T::instance(); }

protected:
    Singleton() = default;
    ~Singleton() = default;
    static void registerInstance(T* instance) { registered_ = instance; }
    static void unregisterInstance(const T* instance)
    {
        if (registered_ == instance)
            registered_ = nullptr;
    }

private:
    static inline T* registered_ = nullptr;
};
