/*
 * Window calls of the Win32 surface: registering classes, creating, showing, moving and destroying
 * top-level windows, reading their styles and rectangles, plus plain rectangle arithmetic. A class
 * has to be registered before CreateWindowExW finds it, and the window copies its procedure from
 * there. All window state lives in the shared Desktop. The show, move and style calls change the
 * Window record first, then applyVisibility compares it with the earlier state and passes the
 * difference to the backend. Failures mostly go out as a zero result with SetLastError.
 */
#include "Win32Desktop.h"
#include "Win32Internal.h"

#include <algorithm>

namespace {

using win32::desktop;
using win32::Window;

// A marker, not a window record. GetWindowRect compares against it before any lookup, so
// GetClientRect, ClientToScreen and ScreenToClient, which build on that call, accept it too.
const HWND desktopWindow = reinterpret_cast<HWND>(uintptr_t(1));

// Counts up and is not reused when a class is unregistered. Windows numbers named atoms from
// 0xC000; 0 is kept for failure in RegisterClassW.
ATOM nextAtom = 0xC000;

// Sets the error itself, so callers only return their failure value. Do not keep the pointer
// across a sent message: the window procedure may destroy the window.
Window* liveWindow(HWND handle)
{
    Window* window = desktop().window(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

bool decorated(DWORD style)
{
    // WS_CAPTION is two bits in Win32, so both must be set; a window with only a border is
    // undecorated.
    return (style & WS_CAPTION) == WS_CAPTION;
}

// Shows or hides the window system's window as the style says.
void applyVisibility(Window& window, bool wasVisible, bool wasIconic)
{
    win32::Desktop& state = desktop();
    // Only transitions reach the backend. The caller must save both old states before it changes
    // the style, or no difference is seen here.
    if (window.visible() && !wasVisible) {
        state.backend().showWindow(window.backendWindow);
    } else if (!window.visible() && wasVisible) {
        state.backend().hideWindow(window.backendWindow);
    }
    // Minimising needs a visible window and comes after the show above; restoring also applies to
    // a hidden one.
    if (window.visible() && window.iconic() && !wasIconic) {
        state.backend().iconifyWindow(window.backendWindow);
    } else if (!window.iconic() && wasIconic) {
        state.backend().restoreWindow(window.backendWindow);
    }
    state.applyDisplayMode(window);
}

RECT screenRectOfPrimary()
{
    RECT rect{};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info)) {
        rect = info.rcMonitor;
    }
    // Stays all zero when there is no monitor to describe.
    return rect;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32::Desktop& state = desktop();
    // Classes are keyed by folded name, so "Main" and "MAIN" collide; the entry keeps the spelling
    // of the registration.
    std::wstring key = win32::foldName(windowClass->lpszClassName);
    if (state.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    win32::WindowClass entry;
    entry.name = windowClass->lpszClassName;
    entry.style = windowClass->style;
    entry.procedure = windowClass->lpfnWndProc;
    entry.instance = windowClass->hInstance;
    entry.atom = nextAtom++;
    state.classes[key] = entry;
    return entry.atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    win32::Desktop& state = desktop();
    std::wstring key = win32::foldName(className);
    if (!state.classes.count(key)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (const auto& [handle, window] : state.windows) {
        // The window stores the registered spelling, so it is folded again to match the key.
        if (win32::foldName(window.className.c_str()) == key) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    state.classes.erase(key);
    return TRUE;
}

// Always fails. RegisterClassW neither checks nor stores an icon, so a program can put the null
// result in its class.
HICON LoadIconW(HINSTANCE, LPCWSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, LPVOID)
{
    win32::Desktop& state = desktop();
    auto found = state.classes.find(win32::foldName(className));
    // Only top-level windows exist here: a parent or WS_CHILD is refused as an invalid parameter.
    if (found == state.classes.end() || parent != nullptr || (style & WS_CHILD)) {
        SetLastError(found == state.classes.end() ? ERROR_CLASS_DOES_NOT_EXIST : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!state.open()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    win32::WindowCreation creation;
    // The backend window is at least 1x1, while the record below keeps a requested size of 0, so
    // GetClientRect still reports 0.
    creation.width = std::max(1, width);
    creation.height = std::max(1, height);
    creation.x = x;
    creation.y = y;
    // A title that is not valid Unicode becomes empty for the backend; the record keeps the text
    // as given.
    creation.title = win32::toUtf8(windowName ? windowName : L"").value_or("");
    creation.visible = false;
    creation.decorated = decorated(style);
    creation.resizable = (style & WS_THICKFRAME) != 0;
    creation.cursorVisible = state.cursorCount >= 0;
    int backendWindow = state.backend().createWindow(creation);
    if (backendWindow == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window window;
    window.handle = state.newHandle();
    window.className = found->second.name;
    window.title = windowName ? windowName : L"";
    window.procedure = found->second.procedure;
    // The record starts hidden and not minimised, matching the backend window. With WS_VISIBLE
    // left in, the ShowWindow call below would see no transition and never show it.
    window.style = style & ~(WS_VISIBLE | WS_MINIMIZE);
    window.exStyle = exStyle;
    window.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    window.backendWindow = backendWindow;
    HWND handle = window.handle;
    state.windows[handle] = window;
    if (style & WS_VISIBLE) {
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

BOOL DestroyWindow(HWND handle)
{
    if (liveWindow(handle) == nullptr) {
        return FALSE;
    }
    // Both messages go out while the record still exists, so the procedure can go on querying its
    // window.
    SendMessageW(handle, WM_DESTROY, 0, 0);
    SendMessageW(handle, WM_NCDESTROY, 0, 0);
    win32::Desktop& state = desktop();
    // Looked up only now, because a nested DestroyWindow in the procedure may already have erased
    // the record.
    Window* window = state.window(handle);
    if (window == nullptr) {
        return TRUE; // destroyed by its own procedure
    }
    // The context is released before the backend window that carries it goes away.
    if (state.currentContext == handle) {
        state.backend().makeCurrent(0);
        state.currentContext = nullptr;
    }
    if (window->onMonitor) {
        // The window system gives the monitor its mode back with the window.
        state.switchedMode.reset();
        win32::disarmDisplayRestore();
    }
    if (state.capture == handle) {
        state.capture = nullptr;
    }
    state.backend().destroyWindow(window->backendWindow);
    state.windows.erase(handle);
    auto& queue = state.queue;
    // Otherwise a later fetch would deliver messages for a handle that no longer exists. Messages
    // for other windows keep their order.
    queue.erase(
        std::remove_if(queue.begin(), queue.end(), [&](const auto& queued) { return queued.msg.hwnd == handle; }),
        queue.end());
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    return desktop().window(handle) != nullptr;
}

// The result is the earlier visibility, not success: showing a hidden window returns FALSE.
BOOL ShowWindow(HWND handle, int command)
{
    Window* window = liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    bool wasVisible = window->visible();
    bool wasIconic = window->iconic();
    switch (command) {
    case SW_HIDE:
        window->style &= ~WS_VISIBLE;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        window->style |= WS_VISIBLE | WS_MINIMIZE;
        break;
    // Every command not listed above both shows the window and takes it out of the minimised
    // state.
    default:
        window->style = (window->style | WS_VISIBLE) & ~WS_MINIMIZE;
        break;
    }
    applyVisibility(*window, wasVisible, wasIconic);
    // A hidden window is not told its size; the call that shows it does that.
    if (window->visible()) {
        desktop().reportSize(*window);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND handle)
{
    return liveWindow(handle) != nullptr;
}

BOOL SetWindowPos(HWND handle, HWND, int x, int y, int width, int height, UINT flags)
{
    Window* window = liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    win32::Desktop& state = desktop();
    bool wasVisible = window->visible();
    if (!(flags & SWP_NOMOVE)) {
        // Width and height are derived from rect, so they are read before it is overwritten.
        // Moving {10,10,110,60} to 50,50 gives {50,50,150,100}.
        LONG w = window->width();
        LONG h = window->height();
        window->rect = {x, y, x + w, y + h};
        // While the window covers the monitor only the record changes; the backend window stays
        // full screen.
        if (!window->onMonitor) {
            state.backend().moveWindow(window->backendWindow, x, y);
        }
    }
    if (!(flags & SWP_NOSIZE)) {
        window->rect.right = window->rect.left + std::max(0, width);
        window->rect.bottom = window->rect.top + std::max(0, height);
        if (!window->onMonitor) {
            state.backend().resizeWindow(window->backendWindow, std::max(1, width), std::max(1, height));
        }
    }
    // SetWindowLongW does not call setDecorated, so a changed caption bit is passed on here once
    // the caller asks for it.
    if (flags & SWP_FRAMECHANGED) {
        state.backend().setDecorated(window->backendWindow, decorated(window->style));
    }
    if (flags & SWP_SHOWWINDOW) {
        window->style |= WS_VISIBLE;
    } else if (flags & SWP_HIDEWINDOW) {
        window->style &= ~WS_VISIBLE;
    }
    // The current minimised state is passed as the old one, so this call neither minimises nor
    // restores.
    applyVisibility(*window, wasVisible, window->iconic());
    if (window->visible() && !(flags & SWP_NOSIZE)) {
        state.reportSize(*window);
    }
    return TRUE;
}

// 0 can also be a real style value; only the last error tells a failure apart, and success does
// not clear it.
LONG GetWindowLongW(HWND handle, int index)
{
    Window* window = liveWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->exStyle);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG SetWindowLongW(HWND handle, int index, LONG value)
{
    Window* window = liveWindow(handle);
    if (window == nullptr) {
        return 0;
    }
    auto bits = static_cast<DWORD>(value);
    switch (index) {
    case GWL_STYLE: {
        auto previous = static_cast<LONG>(window->style);
        bool wasVisible = window->visible();
        bool wasIconic = window->iconic();
        window->style = bits;
        // Changing WS_VISIBLE or WS_MINIMIZE through the style really shows, hides, minimises or
        // restores the window, but sends no WM_SIZE from here.
        applyVisibility(*window, wasVisible, wasIconic);
        return previous;
    }
    case GWL_EXSTYLE: {
        auto previous = static_cast<LONG>(window->exStyle);
        window->exStyle = bits;
        return previous;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// The record holds the client area, so the result excludes any frame and its corner is the client
// origin that ClientToScreen adds.
BOOL GetWindowRect(HWND handle, LPRECT rect)
{
    if (rect == nullptr) {
        return FALSE;
    }
    if (handle == desktopWindow) {
        *rect = screenRectOfPrimary();
        return TRUE;
    }
    Window* window = liveWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    *rect = window->rect;
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect)
{
    RECT screen{};
    if (rect == nullptr || !GetWindowRect(handle, &screen)) {
        return FALSE;
    }
    *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD)
{
    return rect != nullptr; // the frame is the window manager's, outside the client area
}

HWND GetDesktopWindow()
{
    return desktopWindow;
}

// A null argument matches anything. Class names compare without case, titles exactly; with several
// matches the lowest handle wins.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    std::wstring key = win32::foldName(className);
    for (const auto& [handle, window] : desktop().windows) {
        bool classMatches = className == nullptr || win32::foldName(window.className.c_str()) == key;
        if (classMatches && (windowName == nullptr || window.title == windowName)) {
            return handle;
        }
    }
    return nullptr;
}

BOOL ClientToScreen(HWND handle, LPPOINT point)
{
    RECT rect{};
    if (point == nullptr || !GetWindowRect(handle, &rect)) {
        return FALSE;
    }
    point->x += rect.left;
    point->y += rect.top;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point)
{
    RECT rect{};
    if (point == nullptr || !GetWindowRect(handle, &rect)) {
        return FALSE;
    }
    point->x -= rect.left;
    point->y -= rect.top;
    return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    if (paint == nullptr || liveWindow(handle) == nullptr) {
        return nullptr;
    }
    *paint = {};
    paint->hdc = GetDC(handle);
    // No update region is tracked: the whole client area is to be painted.
    GetClientRect(handle, &paint->rcPaint);
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT*)
{
    return liveWindow(handle) != nullptr;
}

BOOL SetRectEmpty(LPRECT rect)
{
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = {0, 0, 0, 0};
    return TRUE;
}

// Null and inverted rectangles count as empty too.
BOOL IsRectEmpty(LPCRECT rect)
{
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

// Right and bottom are exclusive: in {0,0,10,10} x = 9 is inside and x = 10 is not, so adjoining
// rectangles never share a point.
BOOL PtInRect(LPCRECT rect, POINT point)
{
    return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

BOOL SubtractRect(LPRECT result, LPCRECT a, LPCRECT b)
{
    if (result == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // Working on a copy lets result be the same rectangle as a or b.
    RECT r = *a;
    if (IsRectEmpty(&r)) {
        SetRectEmpty(result);
        return FALSE;
    }
    // The remainder is a rectangle only if b spans a full width or height and reaches an edge.
    // From {0,0,100,100}, b {0,0,100,30} leaves {0,30,100,100}; a corner overlap or a strip
    // through the middle leaves it unchanged.
    bool coversWidth = b->left <= r.left && b->right >= r.right;
    bool coversHeight = b->top <= r.top && b->bottom >= r.bottom;
    if (!IsRectEmpty(b)) {
        if (coversWidth && b->top <= r.top && b->bottom > r.top) {
            // The clamp matters when b covers everything: top becomes bottom, and the empty result
            // is caught below.
            r.top = std::min(b->bottom, r.bottom);
        } else if (coversWidth && b->bottom >= r.bottom && b->top < r.bottom) {
            r.bottom = std::max(b->top, r.top);
        } else if (coversHeight && b->left <= r.left && b->right > r.left) {
            r.left = std::min(b->right, r.right);
        } else if (coversHeight && b->right >= r.right && b->left < r.right) {
            r.right = std::max(b->left, r.left);
        }
    }
    *result = r;
    // Any empty remainder is written as all zeros and reported as FALSE.
    if (IsRectEmpty(result)) {
        SetRectEmpty(result);
        return FALSE;
    }
    return TRUE;
}
