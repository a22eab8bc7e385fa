/*
 * Turns one key or joystick press into a stored binding, and clears the button slot as the sign
 * that the capture is over. The capture functions filter the event, then hand storeCapture a
 * suffix and a lookup, so keyboard and pad share one swap rule while each searches only its own
 * kind of binding.
 */
#include "BindingCapture.h"

#include "CCUserDefault.h"
#include "HostInput.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kNone = "none";

constexpr int kUnboundPad = -1;

// The first default binding of the kind (in table order) whose stored value
// equals the code, else "none".
const char* holderOf(BindingKind kind, int code)
{
    for (const DefaultBinding& binding : kDefaultBindings) {
        if (binding.kind == kind && settingsStore().getIntegerForKey(binding.key, 0) == code) {
            return binding.key;
        }
    }
    return kNone;
}

using HolderLookup = const char* (*)(int);

// Stores the captured code for the slot's button under name + suffix, with
// the swap rule, and ends the capture.
void storeCapture(int32_t& slot, const char* suffix, int code, HolderLookup holderFor, int oldDefault)
{
    const std::string name = buttonName(static_cast<uint32_t>(slot));
    // The name is read first because clearing the slot loses the button. Clearing before the
    // empty-name check ends the capture even when nothing is stored.
    slot = 0;
    if (name.empty()) {
        return;
    }
    const std::string key = name + suffix;
    const char* holder = holderFor(code);
    // Capturing the code the button already holds is no swap and falls through to the plain store.
    if (std::strcmp(holder, kNone) != 0 && key != holder) {
        const int old = settingsStore().getIntegerForKey(key.c_str(), oldDefault);
        settingsStore().setIntegerForKey(holder, old);
        settingsStore().setIntegerForKey(key.c_str(), code);
        const int backToDefault = defaultBindingCode(holder);
        // Looked up after both writes, so it sees the swapped state. If A holds 10 with default 30
        // and B holds 20, capturing 10 for B gives A 20 and B 10; A then moves to 30 only if no
        // listed binding holds 30.
        if (std::strcmp(holderFor(backToDefault), kNone) == 0) {
            settingsStore().setIntegerForKey(holder, backToDefault);
        }
        return;
    }
    settingsStore().setIntegerForKey(key.c_str(), code);
}

} // namespace

const char* keyboardBindingForKey(int code)
{
    return holderOf(BindingKind::Keyboard, code);
}

const char* padBindingForButton(int button)
{
    return holderOf(BindingKind::Pad, button);
}

int defaultBindingCode(const char* bindingKey)
{
    for (const DefaultBinding& entry : kDefaultBindings) {
        if (std::strcmp(entry.key, bindingKey) == 0) {
            return entry.code;
        }
    }
    return 0;
}

bool captureKeyboardBinding(const MSG& message, int32_t& slot)
{
    if (message.message != WM_KEYDOWN || message.wParam == VK_ESCAPE) {
        return false;
    }
    storeCapture(slot, SettingsKey::kKeyboardSuffix, static_cast<int>(message.wParam), &keyboardBindingForKey, 0);
    return true;
}

bool captureMenuKey(const MSG& message, int32_t& keySlot, int32_t& padSlot)
{
    if (keySlot != 0) {
        return captureKeyboardBinding(message, keySlot);
    }
    // Escape counts as a key-down here, so it cancels a pad capture although it leaves a keyboard
    // capture pending.
    if (padSlot == 0 || message.message != WM_KEYDOWN) {
        return false;
    }
    padSlot = 0;
    return true;
}

bool capturePadBinding(const SDL_Event& event, int32_t& slot)
{
    if (event.type != SDL_JOYBUTTONDOWN) {
        return false;
    }
    storeCapture(slot, SettingsKey::kPadSuffix, event.jbutton.button, &padBindingForButton, kUnboundPad);
    return true;
}
