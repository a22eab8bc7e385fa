#pragma once

// The window of the program, its OpenGL context and its window procedure, and
// the switch between a window and a full-screen display mode. One view per
// process; main thread only.
//
// Full screen is a display mode of exactly the window's size: a switch the
// display refuses leaves the window as a window. Every attempted switch
// writes its outcome to the setting "fullScreen", and leaving full screen
// writes false. A full-screen window that loses the keyboard input gives the
// desktop its own mode back and minimises; it takes the game's mode again when
// it is activated.

#include "CCEGLViewProtocol.h"
#include "windows.h"

#include <memory>

namespace cocos2d {

class CCSet;
class CCTouch;

class CCEGLView : public CCEGLViewProtocol {
public:
    static constexpr const wchar_t* kWindowClassName = L"Cocos2dxWin32";
    static constexpr WORD kIconResource = 101;
    static constexpr WORD kCursorResource = 102;
    static constexpr UINT kKeypadBack = 1;
    static constexpr UINT kKeypadMenu = 2;
    static constexpr DWORD kWindowedStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    static constexpr DWORD kWindowedExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    static constexpr DWORD kFullScreenStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    static constexpr DWORD kFullScreenExStyle = WS_EX_APPWINDOW;

    using KeyHook = void (*)(UINT message, WPARAM wParam, LPARAM lParam);

    // The one view, made by the first call.
    static CCEGLView* sharedOpenGLView();
    // The one view, or null when none was made or it was released.
    static CCEGLView* existingView();

    ~CCEGLView() override;
    CCEGLView(const CCEGLView&) = delete;
    CCEGLView& operator=(const CCEGLView&) = delete;

    // Registers the window class, switches the display mode when full screen
    // was requested, creates the window (hidden: the application shows it),
    // fits it to width x height and makes the GL context. False when the
    // window exists already, or the class or the window cannot be made.
    virtual bool Create(LPCWSTR title, int width, int height);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Applies a pending full-screen toggle, or switches the full-screen mode
    // to the new size; then fits the client area and centres the viewport.
    void resize(int width, int height);
    // true: the next create or resize toggles full screen.
    void setFullScreenRequested(bool requested) { fullScreenRequested_ = requested; }
    bool isFullScreen() const { return isFullScreen_; }
    void centerWindow();
    // Balanced: each moves the system's display count at most one step.
    void showCursor();
    void hideCursor();
    // Moves the pointer to a point of the scene (y up).
    void setCursorPos(float x, float y);
    CCSize getSize() override;
    void setViewPortInPoints(float x, float y, float w, float h);
    void swapBuffers() override;
    HWND getHWnd() const { return window_; }
    // The director hands the view its touch dispatcher.
    void setTouchDelegate(EGLTouchDelegate* delegate) override { touchDelegate_ = delegate; }
    void setAccelerometerKeyHook(KeyHook hook) { keyHook_ = hook; }
    void setContentScaleFactor(float factor);
    // Releases the GL context, destroys the window (which posts the quit
    // message), unregisters the class and deletes the view; the next
    // sharedOpenGLView makes a new one. The director's purge calls it.
    void release() override;

    // The class's window procedure: the shared view's WindowProc for its own
    // window, the default procedure for any other.
    static LRESULT CALLBACK _WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Where the scene is drawn, in client pixels.
    const RECT& viewport() const { return viewport_; }
    bool hasGLContext() const { return context_ != nullptr; }
    bool isCaptured() const { return captured_; }

private:
    // The window's device and rendering contexts.
    struct GLContext {
        HWND window = nullptr;
        HDC dc = nullptr;
        HGLRC context = nullptr;
    };

    CCEGLView();

    bool switchDisplayMode(int width, int height);
    void leaveDisplayMode();
    void fallBackToWindow();
    void recordFullScreen(bool on);
    void fitWindowAndViewport(int width, int height);
    void createGLContext();
    void releaseGLContext();
    void forwardToGameInput(UINT message, WPARAM wParam, LPARAM lParam, bool withPosition);
    void onKeyDown(WPARAM wParam, LPARAM lParam);
    void onChar(WPARAM wParam, LPARAM lParam);
    void onInputGained();
    void onInputLost(WPARAM wParam, LPARAM lParam);
    // Moves the touch to the message's point, in points from the viewport.
    void moveTouch(LPARAM lParam);

    bool captured_ = false;
    CCSet* touchSet_;
    CCTouch* touch_;
    EGLTouchDelegate* touchDelegate_ = nullptr;
    std::unique_ptr<GLContext> context_;
    HWND window_ = nullptr;
    int widthInPoints_ = 0;
    int heightInPoints_ = 0;
    float screenScaleFactor_ = 1.0f;
    RECT viewport_{};
    KeyHook keyHook_ = nullptr;
    bool isFullScreen_ = false;
    bool fullScreenRequested_ = false;
    bool cursorVisible_ = true;
    bool activationSeen_ = false;
    WPARAM pendingHighSurrogate_ = 0;
};

} // namespace cocos2d
