#pragma once

#include "KeyHandlerTable.h"

#include <windows.h>

namespace menutest {

// A key pressed and released, as the application loop hands it to the menu
// key table in menu mode.
inline void pressKey(int code)
{
    MSG message{};
    message.message = WM_KEYDOWN;
    message.wParam = static_cast<WPARAM>(code);
    keyHandlerTable().handleMessage(message, false);
    message.message = WM_KEYUP;
    keyHandlerTable().handleMessage(message, false);
}

} // namespace menutest
