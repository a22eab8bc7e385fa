#pragma once

#include "VostraMethod.h"

#include <windows.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

// The menus' key callbacks, by Windows virtual-key code. Screens put their
// callables at the codes their key bindings hold and remove them when they
// leave; the application loop hands every window message to the table, and the
// joystick's menu path fires the same entries. Main thread only.
class KeyHandlerTable {
public:
    static constexpr int kKeyCount = 256;
    // The shortest time between two fires of one key through fireKey, in
    // milliseconds of GetTickCount.
    static constexpr uint32_t kRepeatDelay = 100;

    // Menu mode: a key-down calls the key's callable when the key was up
    // (auto-repeat calls nothing until the key is released). Game mode:
    // key-downs are ignored. Key-ups release the key in both modes.
    void handleMessage(const MSG& message, bool gameMode);
    // Calls the code's callable unless it fired less than kRepeatDelay ago
    // (through either path); the key-down state is not involved.
    void fireKey(int code);
    // Stores the callable at the code the binding holds (read with the default
    // 0), deleting the one that was there. A code outside the table stores
    // nothing and the callable is deleted.
    void putHandler(const char* bindingKey, std::unique_ptr<Vostra::Callable> callable);
    // Deletes the callable at the code the binding holds, if any.
    void removeHandler(const char* bindingKey);

    bool hasHandler(int code) const { return validCode(code) && handlers_[code] != nullptr; }

private:
    static bool validCode(int64_t code) { return code >= 0 && code < kKeyCount; }
    static int codeOfBinding(const char* bindingKey);

    std::bitset<kKeyCount> keyDown_;
    std::array<std::unique_ptr<Vostra::Callable>, kKeyCount> handlers_;
    std::array<uint32_t, kKeyCount> lastFire_{};
    uint32_t repeatDelay_ = kRepeatDelay;
};

// The table of the process, built on first use and destroyed at exit.
KeyHandlerTable& keyHandlerTable();
