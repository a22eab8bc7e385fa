/*
 * Implements the message queue calls on top of the shared desktop state. PeekMessageW pumps window
 * system events into the queue and hands out the first match; TranslateMessage may put a character
 * message at the front; DispatchMessageW passes a message to the window's procedure through
 * SendMessageW. Posted messages wait in the queue, whereas sent ones call the procedure at once.
 * DefWindowProcW gives the default reactions, often by sending a further message to the same
 * window.
 */
#include "Win32Desktop.h"

namespace {

using win32::desktop;
using win32::QueuedMessage;

// Two zeros mean no filter, as in the Win32 calls that take such a range.
bool inRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool matches(const MSG& msg, HWND window, UINT first, UINT last)
{
    return (window == nullptr || msg.hwnd == window) && inRange(msg.message, first, last);
}

// The character Windows' keyboard gives a key pressed with Alt: a letter in
// lower case, a digit, space or Return; 0 for keys without one.
WPARAM systemCharacter(WPARAM key)
{
    if (key >= 'A' && key <= 'Z') {
        return key - 'A' + 'a';
    }
    if ((key >= '0' && key <= '9') || key == VK_SPACE) {
        return key;
    }
    return key == VK_RETURN ? '\r' : 0;
}

// Only these four keys get their WM_CHAR from TranslateMessage, their virtual key codes being
// equal to their ASCII control characters. Other WM_KEYDOWN messages queue no character there.
WPARAM controlCharacter(WPARAM key)
{
    switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        return key;
    default:
        return 0;
    }
}

} // namespace

// Returns at once whether or not a message is there. The queue is searched in order, so a filter
// can take a later message and leave earlier ones waiting.
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove)
{
    if (message == nullptr) {
        return FALSE;
    }
    win32::Desktop& state = desktop();
    state.pumpEvents();
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
        if (!matches(it->msg, window, first, last)) {
            continue;
        }
        *message = it->msg;
        if (remove & PM_REMOVE) {
            // The key state moves forward only when a message that carries a snapshot is removed,
            // so GetKeyState matches that message even if later key events are already queued.
            // Looking without PM_REMOVE changes none of this state.
            if (it->keys) {
                state.syncKeys = *it->keys;
            }
            state.messageTime = it->msg.time;
            state.messagePos = it->msg.pt;
            state.queue.erase(it);
        }
        return TRUE;
    }
    // WM_QUIT is not stored in the queue but made up here once no queued message matches, so
    // messages posted before the quit are still delivered. It has no window, so a search for one
    // window does not see it, and it stays pending until taken with PM_REMOVE.
    if (state.quitPending && window == nullptr && inRange(WM_QUIT, first, last)) {
        *message = {nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, GetTickCount(), state.cursor};
        if (remove & PM_REMOVE) {
            state.quitPending = false;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr) {
        return FALSE;
    }
    WPARAM character = 0;
    UINT kind = WM_CHAR;
    switch (message->message) {
    case WM_KEYDOWN:
        character = controlCharacter(message->wParam);
        break;
    case WM_SYSKEYDOWN:
        character = systemCharacter(message->wParam);
        kind = WM_SYSCHAR;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
    if (character != 0) {
        // Taken next, before anything queued after the key.
        QueuedMessage translated;
        // Copying the key message keeps its window, time, position and lParam for the character.
        translated.msg = *message;
        translated.msg.message = kind;
        translated.msg.wParam = character;
        desktop().queue.push_front(translated);
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

// Runs the procedure inside this call, so its result can be returned and it may send further
// messages before this one is finished.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    win32::Window* target = desktop().window(window);
    if (target == nullptr || target->procedure == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return target->procedure(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    win32::Desktop& state = desktop();
    // A null window is allowed: the message is queued without a target, and DispatchMessageW later
    // returns 0 for it.
    if (window != nullptr && state.window(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QueuedMessage posted;
    posted.msg = {window, message, wParam, lParam, GetTickCount(), state.cursor};
    state.post(posted);
    return TRUE;
}

// Leaves just a flag and the code; a second call before the quit is taken replaces the code.
void PostQuitMessage(int exitCode)
{
    desktop().quitPending = true;
    desktop().quitCode = exitCode;
}

LONG GetMessageTime()
{
    return static_cast<LONG>(desktop().messageTime);
}

DWORD GetMessagePos()
{
    POINT pos = desktop().messagePos;
    // Packs x into the low word and y into the high word: (100, 50) gives 50 * 65536 + 100 =
    // 3276900. Negative coordinates keep their low 16 bits, so a reader must take each word as
    // signed.
    return static_cast<DWORD>(static_cast<WORD>(pos.x)) | static_cast<DWORD>(static_cast<WORD>(pos.y)) << 16;
}

LPARAM GetMessageExtraInfo()
{
    return 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCHAR:
        SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt was down. Alt+F4 goes on as SC_CLOSE, then WM_CLOSE, then
        // DestroyWindow, and since the steps are sent to the window's own procedure, a program can
        // stop the chain at either message.
        if (wParam == VK_F4 && (lParam & LPARAM(1) << 29)) {
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // Win32 reserves the low four bits of the command for its own use, so they are masked off
        // before comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}
