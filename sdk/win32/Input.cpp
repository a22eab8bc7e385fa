/*
 * Implements the Win32 cursor, capture and input calls on the shared desktop state. The cursor
 * calls translate between screen coordinates and the first window's own, using that window's rect
 * as the origin, and pass the rest to the backend.
 */
#include "Win32Desktop.h"

namespace {

using win32::desktop;

} // namespace

// The cursor shows while the count is 0 or more, and the backend is told only when that changes:
// from 0, two hides give -1 and -2, and only the first reaches the windows.
int ShowCursor(BOOL show)
{
    win32::Desktop& state = desktop();
    bool wasVisible = state.cursorCount >= 0;
    state.cursorCount += show ? 1 : -1;
    bool visible = state.cursorCount >= 0;
    if (visible != wasVisible) {
        for (auto& [handle, window] : state.windows) {
            state.backend().setCursorVisible(window.backendWindow, visible);
        }
    }
    return state.cursorCount;
}

BOOL SetCursorPos(int x, int y)
{
    win32::Desktop& state = desktop();
    win32::Window* window = state.firstWindow();
    if (window == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.backend().setCursorPos(window->backendWindow, x - window->rect.left, y - window->rect.top);
    state.cursor = {x, y};
    return TRUE;
}

// Without a window the last stored position is returned.
BOOL GetCursorPos(LPPOINT point)
{
    if (point == nullptr) {
        return FALSE;
    }
    win32::Desktop& state = desktop();
    if (win32::Window* window = state.firstWindow()) {
        double x = 0;
        double y = 0;
        state.backend().cursorPos(window->backendWindow, x, y);
        state.cursor = {window->rect.left + static_cast<LONG>(x), window->rect.top + static_cast<LONG>(y)};
    }
    *point = state.cursor;
    return TRUE;
}

// A handle that is not a known window leaves the capture as it was; the previous holder is
// returned either way.
HWND SetCapture(HWND window)
{
    win32::Desktop& state = desktop();
    HWND previous = state.capture;
    if (state.window(window) != nullptr) {
        state.capture = window;
    }
    return previous;
}

BOOL ReleaseCapture()
{
    desktop().capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return desktop().capture;
}

// Accepts only mouse moves of zero distance, whose effect is to reset the screen saver. At the
// first other input it stops and returns how many were handled before it.
UINT SendInput(UINT count, LPINPUT inputs, int size)
{
    if (inputs == nullptr || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32::Desktop& state = desktop();
    for (UINT i = 0; i < count; ++i) {
        const INPUT& input = inputs[i];
        bool zeroMove =
            input.type == INPUT_MOUSE && input.mi.dwFlags == MOUSEEVENTF_MOVE && input.mi.dx == 0 && input.mi.dy == 0;
        if (!zeroMove || !state.open()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return i;
        }
        state.backend().resetScreenSaver();
    }
    return count;
}
