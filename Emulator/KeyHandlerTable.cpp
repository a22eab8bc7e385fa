/*
 * Holds one callable per key code and calls it from two sources: window messages, guarded by the
 * key-down bits, and fireKey, guarded by a time limit. Both record the time of the fire, so a key
 * press also holds back a fireKey that follows at once.
 */
#include "KeyHandlerTable.h"

#include "CCUserDefault.h"
#include "SettingsStore.h"

void KeyHandlerTable::handleMessage(const MSG& message, bool gameMode)
{
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) {
        return;
    }
    if (message.wParam >= static_cast<WPARAM>(kKeyCount)) {
        return;
    }
    const auto code = static_cast<int>(message.wParam);
    if (message.message == WM_KEYUP) {
        // Done before the mode check, so a key released during a game is not still marked down
        // back in the menus.
        keyDown_.reset(code);
        return;
    }
    if (gameMode) {
        return;
    }
    if (handlers_[code] && !keyDown_.test(code)) {
        lastFire_[code] = GetTickCount();
        handlers_[code]->call();
    }
    keyDown_.set(code);
}

void KeyHandlerTable::fireKey(int code)
{
    if (!hasHandler(code)) {
        return;
    }
    // Unsigned difference: right across the wrap of the tick counter.
    const uint32_t now = GetTickCount();
    // With a last fire at 0xFFFFFFF0 and now at 0x10, the difference is 32 ms, so the call is
    // skipped.
    if (now - lastFire_[code] < repeatDelay_) {
        return;
    }
    lastFire_[code] = now;
    handlers_[code]->call();
}

int KeyHandlerTable::codeOfBinding(const char* bindingKey)
{
    return settingsStore().getIntegerForKey(bindingKey, 0);
}

void KeyHandlerTable::putHandler(const char* bindingKey, std::unique_ptr<Vostra::Callable> callable)
{
    const int code = codeOfBinding(bindingKey);
    if (!validCode(code)) {
        return;
    }
    // The old callable goes only after the new one is in place.
    std::swap(handlers_[code], callable);
}

void KeyHandlerTable::removeHandler(const char* bindingKey)
{
    const int code = codeOfBinding(bindingKey);
    if (!validCode(code)) {
        return;
    }
    handlers_[code].reset();
}

KeyHandlerTable& keyHandlerTable()
{
    static KeyHandlerTable table;
    return table;
}
