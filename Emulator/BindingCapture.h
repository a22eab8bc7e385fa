#pragma once

#include <windows.h>

#include <cstdint>

union SDL_Event;

// Rebinding: while the controls screen captures a button, the next key-down
// (or joystick button-down) becomes that button's binding in the settings
// store. The binding key of a button is its name (buttonName) followed by
// "_keyboard" (a virtual-key code) or "_pad" (a joystick button, -1 unbound).

// The first listed keyboard binding holding the code ("pad_up_keyboard",
// "pad_down_keyboard", "pad_left_keyboard", "pad_right_keyboard",
// "btn_a_keyboard", "btn_b_keyboard", "btn_hd_keyboard", each read with the
// default 0), else "none".
const char* keyboardBindingForKey(int code);
// The same over "btn_a_pad", "btn_b_pad", "btn_hd_pad", "btn_start_pad".
const char* padBindingForButton(int button);
// The code a binding goes back to when a capture took its code and its
// default is free (the first-run bindings); 0 for a key without one.
int defaultBindingCode(const char* bindingKey);

// The keyboard capture, for each window message while `slot` (the button
// being captured) is not 0. Returns whether the message was consumed; then the
// capture is over and `slot` is 0. Messages other than key-downs, and Escape,
// are not consumed and leave the capture pending. A code that another listed
// binding held is swapped: that binding takes this one's old code, or its own
// default when no listed binding holds it.
bool captureKeyboardBinding(const MSG& message, int32_t& slot);
// The menu loop's key path while a capture is pending: the keyboard capture
// takes its key as above; while only the pad capture (`padSlot`) is pending, a
// key-down cancels it and is consumed, so that a capture without a joystick is
// not a dead end. Returns whether the message was consumed.
bool captureMenuKey(const MSG& message, int32_t& keySlot, int32_t& padSlot);
// The pad capture, for each SDL event while `slot` is not 0: the same with a
// joystick button-down (any other event is not consumed); a binding that was
// never stored counts as -1.
bool capturePadBinding(const SDL_Event& event, int32_t& slot);
