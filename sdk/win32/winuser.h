#pragma once

// Windows, their messages, the keyboard and the mouse, monitors and injected
// input.
//
// Windows are drawn by the window manager of the X server, which puts its own
// frame around them: a window's rectangle here is its client area, in screen
// coordinates, and AdjustWindowRectEx leaves a rectangle as it is. Messages
// come from the window system when PeekMessageW looks for them: keys, typed
// characters and the mouse are posted to the queue; the keyboard focus
// (WM_SETFOCUS, WM_KILLFOCUS), WM_CLOSE and WM_SIZE are sent straight to the
// window procedure from inside PeekMessageW, before it returns a posted message.
// Everything runs on one thread, the thread that made the first call.

#include "windows.h"

#define CALLBACK
#define WINAPI
#define APIENTRY

using ULONG_PTR = uintptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

inline LPWSTR MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id));
}

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

// Window styles. A window with WS_CAPTION gets the window manager's frame;
// one with WS_THICKFRAME can be resized by the user.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_TOUCH = 0x0240;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND commands (the low four bits of wParam are the system's own).
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

// Mouse message wParam bits.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// PeekMessageW flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes
// ('A' to 'Z', '0' to '9'); letters and punctuation follow the keyboard
// layout, the other keys their position.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;      // ';' on a US keyboard
constexpr int VK_OEM_PLUS = 0xBB;   // '=' and '+'
constexpr int VK_OEM_COMMA = 0xBC;  // ','
constexpr int VK_OEM_MINUS = 0xBD;  // '-'
constexpr int VK_OEM_PERIOD = 0xBE; // '.'
constexpr int VK_OEM_2 = 0xBF;      // '/'
constexpr int VK_OEM_3 = 0xC0;      // '`'
constexpr int VK_OEM_4 = 0xDB;      // '['
constexpr int VK_OEM_5 = 0xDC;      // '\'
constexpr int VK_OEM_6 = 0xDD;      // ']'
constexpr int VK_OEM_7 = 0xDE;      // '''
constexpr int VK_OEM_102 = 0xE2;    // the extra key beside left Shift

// Window classes. A class name may be registered once; RegisterClassW fails
// with ERROR_CLASS_ALREADY_EXISTS after that.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// The program has no resources here: null with ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);

// Top-level windows. The window is created hidden unless WS_VISIBLE is given,
// with a client area of the given size at the given place (a size below 1 is
// kept as asked; the window system's window is at least 1 x 1), and with an
// OpenGL-capable surface (see ChoosePixelFormat). Fails with a null handle
// for an unknown class, a parent (child windows do not exist here), or when
// no display can be opened.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY and WM_NCDESTROY, then removes the window and its pending
// messages.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Returns nonzero when the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// GWL_STYLE (with WS_VISIBLE and WS_MINIMIZE as the window is) and
// GWL_EXSTYLE. Setting the style shows or hides the window when WS_VISIBLE
// changes; a change of WS_CAPTION takes effect at SetWindowPos with
// SWP_FRAMECHANGED.
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// The desktop window: its rectangle is the primary monitor's.
HWND GetDesktopWindow();
// Finds a window of this program by class name (and title, when given).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(LPCRECT rect);
BOOL PtInRect(LPCRECT rect, POINT point);
// a minus b, when that leaves a rectangle; else a.
BOOL SubtractRect(LPRECT result, LPCRECT a, LPCRECT b);

// The window procedure's defaults: WM_CLOSE destroys the window; WM_SYSCHAR
// sends WM_SYSCOMMAND with SC_KEYMENU and the character; WM_SYSKEYDOWN of F4
// sends WM_SYSCOMMAND with SC_CLOSE, which sends WM_CLOSE; SC_MINIMIZE and
// SC_RESTORE minimise and restore; WM_ERASEBKGND answers 1; everything
// else 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the next message of the window (null: any window, and the thread's
// own messages) within [first, last] (0, 0: all). First the window system's
// new events are fetched: sent messages go to their window procedures at
// once, input is posted. WM_QUIT comes once nothing else is posted. Removing
// an input message makes GetKeyState, GetMessageTime and GetMessagePos
// answer as of that message.
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
// WM_KEYDOWN of Backspace, Tab, Return and Escape posts WM_CHAR (8, 9, 13,
// 27) to be taken next; WM_SYSKEYDOWN of a key with a character posts
// WM_SYSCHAR likewise (Alt+Return gives '\r'). Other characters arrive as
// WM_CHAR from the window system, code points above 0xFFFF as two messages
// (a UTF-16 surrogate pair). Returns nonzero for key messages.
BOOL TranslateMessage(const MSG* message);
// Waits until one of the events is set (WAIT_OBJECT_0 + its index; waitAll
// must be FALSE), the window system has input for the queue or a message is
// queued (wakeMask nonzero: WAIT_OBJECT_0 + count; the messages are then taken
// with PeekMessageW), or the time is up (WAIT_TIMEOUT; 0 only looks, INFINITE
// waits without a limit). An event of the window system that brings no
// message may end the wait early with WAIT_TIMEOUT, so callers look again.
// WAIT_FAILED with ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER for a bad
// handle or waitAll. Main thread only (the events may be set anywhere).
constexpr DWORD QS_ALLINPUT = 0x04FF;
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
LRESULT DispatchMessageW(const MSG* message);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LONG GetMessageTime();
DWORD GetMessagePos();
LPARAM GetMessageExtraInfo();

// Bit 15 set: the key was down; bit 0: the key's toggle (flips on every
// press). VK_SHIFT, VK_CONTROL and VK_MENU are down while either of their
// keys is.
SHORT GetKeyState(int virtualKey);

// The cursor shows while the display count (starting at 0) is not negative;
// returns the new count.
int ShowCursor(BOOL show);
// Screen coordinates; the cursor can only be moved into one of the program's
// windows (FALSE otherwise).
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(LPPOINT point);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
    };
};
using LPINPUT = INPUT*;
constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD INPUT_KEYBOARD = 1;
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

// Only a relative mouse move of (0, 0) can be injected: it counts as user
// input for the screen saver and the display's power saving. Returns the
// number of inputs injected, stopping at the first other one (then
// ERROR_ACCESS_DENIED); 0 with ERROR_INVALID_PARAMETER for a wrong size.
UINT SendInput(UINT count, LPINPUT inputs, int size);

// Monitors.
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

// The monitor that holds the window's centre; for a null window or one
// outside every monitor, by the flags. Null when there is no display.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// The monitor's rectangle in its current mode and its work area; cbSize must
// be sizeof(MONITORINFO).
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

// Touch input, which no window receives here (the functions that read it are
// not exported, see GetProcAddress).
struct HTOUCHINPUT__;
using HTOUCHINPUT = HTOUCHINPUT__*;
struct TOUCHINPUT {
    LONG x;
    LONG y;
    HANDLE hSource;
    DWORD dwID;
    DWORD dwFlags;
    DWORD dwMask;
    DWORD dwTime;
    ULONG_PTR dwExtraInfo;
    DWORD cxContact;
    DWORD cyContact;
};
using PTOUCHINPUT = TOUCHINPUT*;
constexpr DWORD TOUCHEVENTF_MOVE = 0x0001;
constexpr DWORD TOUCHEVENTF_DOWN = 0x0002;
constexpr DWORD TOUCHEVENTF_UP = 0x0004;
