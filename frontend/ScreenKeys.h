#pragma once

// A screen's entries in the key handler table. A screen puts its key
// callbacks in when it has appeared and takes them out when it leaves; only
// the entries it put in and still holds go, so a screen that leaves twice, or
// without having appeared, never clears another screen's keys. Main thread
// only.

#include "KeyHandlerTable.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

// A binding key ("pad_up_keyboard", ...) and the screen member its key calls.
template <class Screen> struct KeyCallback {
    const char* bindingKey;
    void (Screen::*member)();
};

class ScreenKeys {
public:
    // Puts the callbacks in the table in their order (with two bindings on one
    // code the later one keeps it), each bound to the screen.
    template <class Screen, std::size_t N> void put(Screen* screen, const KeyCallback<Screen> (&callbacks)[N])
    {
        for (const KeyCallback<Screen>& callback : callbacks) {
            keyHandlerTable().putHandler(callback.bindingKey, Vostra::method(screen, callback.member));
            hold(callback.bindingKey);
        }
    }
    // Takes out the entries of these bindings that this screen holds.
    void remove(std::initializer_list<const char*> bindingKeys);
    // Takes out every entry this screen holds.
    void removeAll();
    bool holdsAny() const { return !held_.empty(); }

private:
    void hold(const char* bindingKey);
    bool release(const char* bindingKey);

    std::vector<const char*> held_;
};
