#include "BindingCapture.h"

#include "CCUserDefault.h"
#include "HostInput.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kNone = "none";

const char* const kKeyboardHolders[] = {
    "pad_up_keyboard", "pad_down_keyboard", "pad_left_keyboard", "pad_right_keyboard",
    "btn_a_keyboard",  "btn_b_keyboard",    "btn_hd_keyboard",
};
const char* const kPadHolders[] = {"btn_a_pad", "btn_b_pad", "btn_hd_pad", "btn_start_pad"};

struct BindingDefault {
    const char* key;
    int code;
};
constexpr BindingDefault kBindingDefaults[] = {
    {"pad_up_keyboard", VK_UP},
    {"pad_down_keyboard", VK_DOWN},
    {"pad_left_keyboard", VK_LEFT},
    {"pad_right_keyboard", VK_RIGHT},
    {"btn_a_keyboard", VK_CONTROL},
    {"btn_b_keyboard", VK_SHIFT},
    {"btn_hd_keyboard", 'P'},
    {"btn_a_pad", 0},
    {"btn_b_pad", 1},
    {"btn_hd_pad", 3},
    {"btn_start_pad", 7},
};

constexpr int kUnboundPad = -1;

cocos2d::CCUserDefault& store()
{
    return *cocos2d::CCUserDefault::sharedUserDefault();
}

template <size_t N> const char* holderOf(const char* const (&holders)[N], int code)
{
    for (const char* key : holders) {
        if (store().getIntegerForKey(key, 0) == code) {
            return key;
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
    slot = 0;
    if (name.empty()) {
        return;
    }
    const std::string key = name + suffix;
    const char* holder = holderFor(code);
    if (std::strcmp(holder, kNone) != 0 && key != holder) {
        const int old = store().getIntegerForKey(key.c_str(), oldDefault);
        store().setIntegerForKey(holder, old);
        store().setIntegerForKey(key.c_str(), code);
        const int backToDefault = defaultBindingCode(holder);
        if (std::strcmp(holderFor(backToDefault), kNone) == 0) {
            store().setIntegerForKey(holder, backToDefault);
        }
        return;
    }
    store().setIntegerForKey(key.c_str(), code);
}

} // namespace

const char* keyboardBindingForKey(int code)
{
    return holderOf(kKeyboardHolders, code);
}

const char* padBindingForButton(int button)
{
    return holderOf(kPadHolders, button);
}

int defaultBindingCode(const char* bindingKey)
{
    for (const BindingDefault& entry : kBindingDefaults) {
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
    storeCapture(slot, "_keyboard", static_cast<int>(message.wParam), &keyboardBindingForKey, 0);
    return true;
}

bool captureMenuKey(const MSG& message, int32_t& keySlot, int32_t& padSlot)
{
    if (keySlot != 0) {
        return captureKeyboardBinding(message, keySlot);
    }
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
    storeCapture(slot, "_pad", event.jbutton.button, &padBindingForButton, kUnboundPad);
    return true;
}
