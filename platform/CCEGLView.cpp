/*
 * Owns the program's one window: its creation, its OpenGL context, its display mode and the
 * translation of Windows messages into touches, text, key events and application callbacks.
 * Messages enter through the static _WindowProc, which hands those of the view's own window to
 * WindowProc; the handlers there change the view's state or pass the message on to the touch
 * delegate, the IME dispatcher, the key hook or the shell parts. Full-screen changes meet in
 * resize, which acts on the pair fullScreenRequested_ and isFullScreen_ and then fits the window
 * and viewport. On teardown the GL context has to go before the window.
 */
#include "CCEGLView.h"

#include "CCApplication.h"
#include "CCDirector.h"
#include "CCIMEDispatcher.h"
#include "CCLog.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCUserDefault.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "ShellParts.h"

#include <GL/gl.h>

namespace cocos2d {

namespace {

// Set by sharedOpenGLView and again by Create, cleared by release and the destructor. _WindowProc
// finds the view through it, so it has to stay set while DestroyWindow runs.
CCEGLView* sharedView = nullptr;

constexpr WCHAR kTaskBarClassName[] = L"Shell_TrayWnd";
constexpr int kUtf8CharacterBytes = 8;
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off before
// the command is compared.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

bool keyDown(int virtualKey)
{
    // GetKeyState sets the high bit of its SHORT result while the key is down, which makes the
    // value negative.
    return GetKeyState(virtualKey) < 0;
}

bool isHighSurrogate(WPARAM c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(WPARAM c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

CCEGLView* CCEGLView::sharedOpenGLView()
{
    if (sharedView == nullptr) {
        sharedView = new CCEGLView();
    }
    return sharedView;
}

CCEGLView* CCEGLView::existingView()
{
    return sharedView;
}

CCEGLView::CCEGLView() : touchSet_(new CCSet()), touch_(new CCTouch())
{
    SetRectEmpty(&viewport_);
}

CCEGLView::~CCEGLView()
{
    // The view holds one reference to each from its constructor. After release() has run, these
    // two calls are the work left here, since the context and window are already gone.
    touchSet_->release();
    touch_->release();
    releaseGLContext();
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sharedView == this) {
        sharedView = nullptr;
    }
}

// Works in a fixed order: class, display mode, window, size, context. The display mode comes
// before the window because its outcome decides the window's styles, and the context comes last
// because it needs the window's device context.
bool CCEGLView::Create(LPCWSTR title, int width, int height)
{
    if (window_ != nullptr) {
        return false;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    // CS_OWNDC gives the window a device context of its own, which createGLContext obtains once
    // and keeps until releaseGLContext.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = _WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(instance, MAKEINTRESOURCEW(kCursorResource));
    windowClass.lpszClassName = kWindowClassName;
    // A class that is already registered is accepted: a window destroyed by the user clears
    // window_ but leaves the class behind, and a later Create can use it again.
    if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }

    DWORD style = kWindowedStyle;
    DWORD exStyle = kWindowedExStyle;
    if (fullScreenRequested_ && !isFullScreen_) {
        isFullScreen_ = switchDisplayMode(width, height);
        recordFullScreen(isFullScreen_);
        if (isFullScreen_) {
            style = kFullScreenStyle;
            exStyle = kFullScreenExStyle;
        }
    }
    // Cleared before resize is called below. Were it still set after a successful switch, resize
    // would take it for a second toggle and leave full screen again.
    fullScreenRequested_ = false;

    // The window starts with zero size; resize gives it its real one. Messages sent during this
    // call go to the default procedure, because window_ is not assigned until it returns.
    window_ = CreateWindowExW(exStyle, kWindowClassName, title, style, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr) {
        // No window takes the switched mode: the desktop gets its own back.
        if (isFullScreen_) {
            leaveDisplayMode();
            isFullScreen_ = false;
            recordFullScreen(false);
        }
        return false;
    }
    UpdateWindow(window_);

    // The director has one orientation here: width and height are never
    // swapped, so no orientation is recorded.
    resize(width, height);
    createGLContext();
    sharedView = this;
    return true;
}

bool CCEGLView::switchDisplayMode(int width, int height)
{
    DEVMODEW mode{};
    mode.dmSize = DEVMODEW_WINDOWS_SIZE;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    // CDS_FULLSCREEN makes the change temporary: the mode stored for the desktop is not
    // overwritten, which is what lets leaveDisplayMode bring it back.
    return ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void CCEGLView::leaveDisplayMode()
{
    // A null mode with no flags returns the display to the settings stored in the registry.
    ChangeDisplaySettingsW(nullptr, 0);
}

void CCEGLView::fallBackToWindow()
{
    // The display refused the game's mode: whatever mode was switched before
    // goes, and the game goes on in a window.
    leaveDisplayMode();
    isFullScreen_ = false;
    recordFullScreen(false);
    auto style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>(style | kWindowedStyle));
    // Style bits changed by SetWindowLongW show in the frame only after SWP_FRAMECHANGED. Size and
    // position stay as they are here; both callers compare the client area afterwards and refit it
    // if the new frame has shrunk it.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CCEGLView::recordFullScreen(bool on)
{
    settingsStore().setBoolForKey(SettingsKey::kFullScreen, on);
}

void CCEGLView::resize(int width, int height)
{
    CCLog("%ix%i\n", width, height);
    // Before there is a window the size is not stored and a pending full-screen request is kept,
    // so that Create can still act on it.
    if (window_ == nullptr) {
        return;
    }
    // Stored ahead of the projection update, so getSize already answers with the new size while
    // the director reshapes.
    widthInPoints_ = width;
    heightInPoints_ = height;
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getOpenGLView() != nullptr) {
        director->reshapeProjection(CCSize(static_cast<float>(width), static_cast<float>(height)));
    }

    const UINT placeAtOrigin = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    auto style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    // Three cases: a request in a window tries to enter full screen, a request in full screen
    // leaves it, and no request in full screen changes the mode to the new size. A refused entry
    // keeps the window's style, while a refused size change drops back to a window. With neither
    // flag set the display is left alone.
    if (fullScreenRequested_ && !isFullScreen_) {
        isFullScreen_ = switchDisplayMode(width, height);
        recordFullScreen(isFullScreen_);
        if (isFullScreen_) {
            style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) | kFullScreenStyle;
            SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>(style));
            SetWindowPos(window_, nullptr, 0, 0, 0, 0, placeAtOrigin);
        }
    } else if (fullScreenRequested_ && isFullScreen_) {
        leaveDisplayMode();
        SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>(style | kWindowedStyle));
        SetWindowPos(window_, nullptr, 0, 0, 0, 0, placeAtOrigin | SWP_NOMOVE);
        isFullScreen_ = false;
        recordFullScreen(false);
    } else if (isFullScreen_) {
        if (switchDisplayMode(width, height)) {
            recordFullScreen(true);
            SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
            SetWindowPos(window_, nullptr, 0, 0, 0, 0, placeAtOrigin);
        } else {
            fallBackToWindow();
        }
    }
    fullScreenRequested_ = false;

    RECT client{};
    GetClientRect(window_, &client);
    // A client area that already matches needs no refit, and the viewport keeps its last value.
    if (client.right - client.left == width && client.bottom - client.top == height) {
        return;
    }
    fitWindowAndViewport(width, height);
}

// Sizes the outer window so that the client area comes out at the wanted size, then centres the
// viewport in the client area that results.
void CCEGLView::fitWindowAndViewport(int width, int height)
{
    // The rectangle starts as the client area and grows by the frame. If the frame adds 3 pixels
    // at the sides and bottom and 26 at the top, 800x600 becomes {-3, -26, 803, 603}, an outer
    // size of 806x629.
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)));
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOCOPYBITS | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER);

    auto viewWidth = static_cast<LONG>(static_cast<float>(width) * screenScaleFactor_);
    auto viewHeight = static_cast<LONG>(static_cast<float>(height) * screenScaleFactor_);
    RECT client{};
    // The client area is read back because the system may not grant the requested size. At scale
    // 1, an 800x600 view in a 1024x768 client gets left 112 and top 84; in a client only 600 wide,
    // left is -100 and both sides are cut equally.
    GetClientRect(window_, &client);
    viewport_.left = client.left + (client.right - client.left - viewWidth) / 2;
    viewport_.top = client.top + (client.bottom - client.top - viewHeight) / 2;
    viewport_.right = viewport_.left + viewWidth;
    viewport_.bottom = viewport_.top + viewHeight;
}

void CCEGLView::createGLContext()
{
    auto holder = std::make_unique<GLContext>();
    holder->window = window_;
    holder->dc = GetDC(window_);
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 16;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    // The pixel format has to be set before wglCreateContext, which builds the context for the
    // format of the device context it is given.
    SetPixelFormat(holder->dc, ChoosePixelFormat(holder->dc, &descriptor), &descriptor);
    holder->context = wglCreateContext(holder->dc);
    // A context is current for one thread, so GL calls have to come from the thread that ran this.
    wglMakeCurrent(holder->dc, holder->context);
    context_ = std::move(holder);
}

void CCEGLView::releaseGLContext()
{
    if (!context_) {
        return;
    }
    // The context is detached from the thread before it is deleted, and the device context is
    // returned only after that. A second call finds context_ empty and returns, so release,
    // WM_DESTROY and the destructor may all call this.
    wglMakeCurrent(nullptr, nullptr);
    if (context_->context != nullptr) {
        wglDeleteContext(context_->context);
    }
    if (context_->dc != nullptr) {
        ReleaseDC(context_->window, context_->dc);
    }
    // Emptied before the shell parts are told, so hasGLContext is already false and swapBuffers
    // does nothing if they call back.
    context_.reset();
    // Whatever still holds GL state makes no call on a context that is gone.
    shellParts().onGLContextLost();
}

void CCEGLView::centerWindow()
{
    if (window_ == nullptr) {
        return;
    }
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The task bar's rectangle is taken off the desktop first. With a 1920x1080 desktop and a 40
    // pixel bar at the bottom, 1920x1040 remain, and an 800x600 window goes to x 560, y 220.
    if (FindWindowW(kTaskBarClassName, nullptr) != nullptr) {
        APPBARDATA taskBar{};
        taskBar.cbSize = sizeof taskBar;
        SHAppBarMessage(ABM_GETTASKBARPOS, &taskBar);
        SubtractRect(&desktop, &desktop, &taskBar.rc);
    }
    RECT window{};
    GetWindowRect(window_, &window);
    LONG x = (desktop.right - desktop.left - (window.right - window.left)) / 2;
    LONG y = (desktop.bottom - desktop.top - (window.bottom - window.top)) / 2;
    // A window as large as the free area or larger is put at its left or top edge, which keeps the
    // title bar reachable.
    if (x <= 0) {
        x = desktop.left;
    }
    if (y <= 0) {
        y = desktop.top;
    }
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOCOPYBITS | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_NOZORDER);
}

void CCEGLView::showCursor()
{
    // ShowCursor changes a counter rather than a state, so repeated calls would need as many
    // opposite ones. The flag lets through only real changes.
    if (!cursorVisible_) {
        ShowCursor(TRUE);
    }
    cursorVisible_ = true;
}

void CCEGLView::hideCursor()
{
    if (cursorVisible_) {
        ShowCursor(FALSE);
    }
    cursorVisible_ = false;
}

void CCEGLView::setCursorPos(float x, float y)
{
    // Scene y runs upwards and client y downwards: in a view 600 high, y 100 becomes client row
    // 500.
    POINT point{static_cast<LONG>(x), static_cast<LONG>(static_cast<float>(heightInPoints_) - y)};
    ClientToScreen(window_, &point);
    SetCursorPos(point.x, point.y);
}

CCSize CCEGLView::getSize()
{
    return CCSize(static_cast<float>(widthInPoints_), static_cast<float>(heightInPoints_));
}

void CCEGLView::setViewPortInPoints(float x, float y, float w, float h)
{
    if (!context_) {
        return;
    }
    // Converts the director's content pixels to window pixels. With a screen scale of 1 and a
    // content scale of 2, a width of 1600 becomes 800, and the result is then shifted by the
    // viewport's origin.
    float factor = screenScaleFactor_ / CCDirector::sharedDirector()->getContentScaleFactor();
    glViewport(static_cast<GLint>(x * factor) + viewport_.left, static_cast<GLint>(y * factor) + viewport_.top,
               static_cast<GLsizei>(w * factor), static_cast<GLsizei>(h * factor));
}

void CCEGLView::swapBuffers()
{
    if (context_) {
        SwapBuffers(context_->dc);
    }
}

void CCEGLView::setContentScaleFactor(float factor)
{
    screenScaleFactor_ = factor;
    resize(static_cast<int>(factor * static_cast<float>(widthInPoints_)),
           static_cast<int>(factor * static_cast<float>(heightInPoints_)));
    // Comes last because resize may have changed the outer size from which the centre is computed.
    centerWindow();
}

void CCEGLView::release()
{
    // The context goes before its window.
    releaseGLContext();
    if (window_ != nullptr) {
        // Sends WM_DESTROY to WindowProc before it returns, which is why sharedView is cleared
        // only afterwards.
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sharedView == this) {
        sharedView = nullptr;
    }
    // Windows refuses to unregister a class that still has a window, so this follows
    // DestroyWindow.
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    // The destructor finds no context or window left to free. Neither this method nor its caller
    // may touch the view after this.
    delete this;
}

LRESULT CALLBACK CCEGLView::_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (sharedView != nullptr && sharedView->window_ != nullptr && sharedView->window_ == window) {
        return sharedView->WindowProc(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Rebuilds the MSG that the window procedure no longer has, taking the time and, when asked, the
// pointer position from the message last retrieved. Without a position the point is 0, 0.
void CCEGLView::forwardToGameInput(UINT message, WPARAM wParam, LPARAM lParam, bool withPosition)
{
    MSG msg{window_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {0, 0}};
    if (withPosition) {
        DWORD position = GetMessagePos();
        // The halves are read as signed because screen coordinates are negative on a monitor left
        // of or above the primary one.
        msg.pt = {static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
    }
    shellParts().handleGameWindowMessage(msg);
}

void CCEGLView::moveTouch(LPARAM lParam)
{
    auto pointX = static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam)));
    auto pointY = static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam)));
    // With the viewport's left edge at 112 and a scale of 1, a click at client x 200 gives touch x
    // 88. A captured drag may leave the window, so negative results are possible.
    touch_->SetTouchInfo(0, static_cast<float>(pointX - viewport_.left) / screenScaleFactor_,
                         static_cast<float>(pointY - viewport_.top) / screenScaleFactor_);
}

void CCEGLView::onKeyDown(WPARAM wParam, LPARAM lParam)
{
    bool shift = keyDown(VK_LSHIFT) || keyDown(VK_RSHIFT) || keyDown(VK_SHIFT);
    // Shift+F1 stands in for the Back key and Shift+F2 for the Menu key. The key hook below still
    // receives the same key press.
    if (shift && (wParam == VK_F1 || wParam == VK_F2)) {
        shellParts().dispatchKeypadMessage(wParam == VK_F1 ? kKeypadBack : kKeypadMenu);
    }
    if (keyHook_ != nullptr) {
        keyHook_(WM_KEYDOWN, wParam, lParam);
    }
}

void CCEGLView::onChar(WPARAM wParam, LPARAM lParam)
{
    CCIMEDispatcher* parts = CCIMEDispatcher::sharedDispatcher();
    // Of the control characters only Backspace and Enter act; Enter arrives as a carriage return
    // and is inserted as a newline. The others insert nothing, but the key hook still sees them.
    if (wParam < 0x20) {
        if (wParam == VK_BACK) {
            parts->dispatchDeleteBackward();
        } else if (wParam == VK_RETURN) {
            parts->dispatchInsertText("\n", 1);
        }
    } else if (wParam < 0x80) {
        char byte = static_cast<char>(wParam);
        parts->dispatchInsertText(&byte, 1);
    } else if (isHighSurrogate(wParam)) {
        // Characters beyond the 16-bit range come in two messages: the first
        // half waits for the second.
        pendingHighSurrogate_ = wParam;
    } else {
        WCHAR character = static_cast<WCHAR>(wParam);
        if (isLowSurrogate(wParam) && pendingHighSurrogate_ != 0) {
            character = static_cast<WCHAR>(0x10000 + ((pendingHighSurrogate_ - 0xD800) << 10) + (wParam - 0xDC00));
        }
        char bytes[kUtf8CharacterBytes] = {};
        // An input length of 1 keeps a terminator out of the result, so length counts only the
        // character's bytes: U+00E9 gives C3 A9 and length 2.
        int length = WideCharToMultiByte(CP_UTF8, 0, &character, 1, bytes, kUtf8CharacterBytes, nullptr, nullptr);
        if (length > 0) {
            parts->dispatchInsertText(bytes, length);
        }
    }
    if (!isHighSurrogate(wParam)) {
        pendingHighSurrogate_ = 0;
    }
    if (keyHook_ != nullptr) {
        keyHook_(WM_CHAR, wParam, lParam);
    }
}

void CCEGLView::onInputGained()
{
    // The first activation changes nothing, since the display mode chosen up to then is still in
    // force. Later ones may follow onInputLost, which gave the mode back.
    if (!activationSeen_) {
        activationSeen_ = true;
        return;
    }
    if (!isFullScreen_) {
        return;
    }
    if (!switchDisplayMode(widthInPoints_, heightInPoints_)) {
        fallBackToWindow();
    }
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right - client.left != widthInPoints_ || client.bottom - client.top != heightInPoints_) {
        fitWindowAndViewport(widthInPoints_, heightInPoints_);
    }
}

void CCEGLView::onInputLost(WPARAM wParam, LPARAM lParam)
{
    if (!isFullScreen_) {
        return;
    }
    // The desktop gets its own mode while another window has the input;
    // isFullScreen stays set for the activation that follows.
    leaveDisplayMode();
    ShowWindow(window_, SW_SHOWMINIMIZED);
    forwardToGameInput(WM_KILLFOCUS, wParam, lParam, false);
}

LRESULT CCEGLView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept in a local because a nested message may reach WM_DESTROY, which clears window_ while a
    // handler here is still running.
    HWND window = window_;
    switch (message) {
    case WM_KEYDOWN:
        onKeyDown(wParam, lParam);
        return 0;
    case WM_KEYUP:
        if (keyHook_ != nullptr) {
            keyHook_(message, wParam, lParam);
        }
        return 0;
    case WM_CHAR:
        onChar(wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // Alt+Enter arrives as the keyboard menu command with Enter held down. Resizing to the
        // current size is what carries out the toggle.
        if ((wParam & kSystemCommandMask) == SC_KEYMENU && keyDown(VK_RETURN)) {
            fullScreenRequested_ = true;
            resize(widthInPoints_, heightInPoints_);
        }
        forwardToGameInput(message, wParam, lParam, true);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        POINT point{static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam))),
                    static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam)))};
        // The exact comparison means that a press with Shift, Ctrl or another button held starts
        // no touch, nor does one outside the viewport.
        if (touchDelegate_ != nullptr && wParam == MK_LBUTTON && PtInRect(&viewport_, point)) {
            captured_ = true;
            // Capture keeps move and release messages coming when the pointer leaves the window,
            // so a touch that began also ends.
            SetCapture(window);
            moveTouch(lParam);
            touchSet_->addObject(touch_);
            touchDelegate_->touchesBegan(touchSet_, nullptr);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (wParam == MK_LBUTTON && captured_) {
            moveTouch(lParam);
            if (touchDelegate_ != nullptr) {
                touchDelegate_->touchesMoved(touchSet_, nullptr);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (captured_) {
            moveTouch(lParam);
            if (touchDelegate_ != nullptr) {
                touchDelegate_->touchesEnded(touchSet_, nullptr);
            }
            // Removed only after touchesEnded, whose delegate still has to find the touch in the
            // set.
            touchSet_->removeObject(touch_);
            ReleaseCapture();
            captured_ = false;
        }
        return 0;
    case WM_TOUCH:
        forwardToGameInput(message, wParam, lParam, true);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        // Focus changes are turned into size messages, so gaining or losing focus and restoring or
        // minimising all reach the application through the WM_SIZE case.
        SendMessageW(window, WM_SIZE, SIZE_RESTORED, lParam);
        onInputGained();
        forwardToGameInput(message, wParam, lParam, false);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KILLFOCUS:
        SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, lParam);
        shellParts().releaseHeldKeys();
        onInputLost(wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SIZE:
        if (CCApplication* application = CCApplication::sharedApplication()) {
            if (wParam == SIZE_RESTORED) {
                application->applicationWillEnterForeground();
            } else if (wParam == SIZE_MINIMIZED) {
                application->applicationDidEnterBackground();
            }
        }
        return 0;
    case WM_CLOSE:
        forwardToGameInput(message, wParam, lParam, false);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
        // No GL call may reach a context whose window is going.
        releaseGLContext();
        window_ = nullptr;
        captured_ = false;
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint marks the window's area as valid; without it Windows would keep sending
        // WM_PAINT. The picture itself comes from swapBuffers.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // A nonzero result says the background is dealt with, so Windows does not paint over the
        // GL picture.
        return 1;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace cocos2d
