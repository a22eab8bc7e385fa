#pragma once

// The state behind the window, message, input and display calls: window
// classes, windows, the message queue, the keyboard state, the cursor and the
// display mode, over one window system. Not part of the Win32 surface.

#include "Win32Backend.h"
#include "windows.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// Per virtual-key code: 0x80 down, 0x01 toggled.
using KeyboardState = std::array<BYTE, 256>;

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    ATOM atom = 0;
};

struct Window {
    HWND handle = nullptr;
    std::wstring className;
    std::wstring title;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{}; // the client area in screen coordinates
    int backendWindow = 0;
    bool onMonitor = false; // the window system shows it full screen in the switched mode
    bool pixelFormatSet = false;
    bool contextAlive = false;

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool iconic() const { return (style & WS_MINIMIZE) != 0; }
    LONG width() const { return rect.right - rect.left; }
    LONG height() const { return rect.bottom - rect.top; }
};

struct QueuedMessage {
    MSG msg{};
    std::optional<KeyboardState> keys; // input messages: the keyboard after the event
};

class Desktop {
public:
    explicit Desktop(std::unique_ptr<Backend> backend);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Connects to the window system on first use; false when there is none.
    bool open();
    // Connected (without connecting on first use).
    bool isOpen() const { return opened_ && available_; }
    Backend& backend() { return *backend_; }

    Window* window(HWND handle);
    Window* windowOfBackend(int backendWindow);
    Window* firstWindow();
    HWND newHandle();

    // The window system's view of a window follows its record.
    void applyDisplayMode(Window& window);
    void leaveMonitor(Window& window);
    // Sends WM_SIZE when the client size or the minimised state differs from
    // what the window procedure was last told.
    void reportSize(Window& window);

    // Fetches the window system's events: sends or posts their messages.
    void pumpEvents();
    void post(QueuedMessage message);

    std::map<std::wstring, WindowClass> classes; // by lower-case name
    std::map<HWND, Window> windows;
    std::deque<QueuedMessage> queue;
    bool quitPending = false;
    int quitCode = 0;

    KeyboardState asyncKeys{}; // as the window system reports the keys now
    KeyboardState syncKeys{};  // as of the last input message taken
    DWORD messageTime = 0;
    POINT messagePos{};
    POINT cursor{}; // screen coordinates, as last seen

    int cursorCount = 0;
    HWND capture = nullptr;
    HWND currentContext = nullptr;

    std::optional<VideoMode> switchedMode;

private:
    void handleEvent(const Event& event);
    void handleKey(Window& window, const Event& event);
    void handleChar(Window& window, uint32_t codepoint);
    void handleMouseButton(Window& window, const Event& event);
    void handleCursorMove(Window& window, const Event& event);
    void postInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    WPARAM mouseKeys() const;

    std::unique_ptr<Backend> backend_;
    bool opened_ = false;
    bool available_ = false;
    uintptr_t nextHandle_ = 0x100;
    VideoMode appliedMode_; // the mode the window system shows while a window is on the monitor
    std::map<HWND, std::pair<WPARAM, LPARAM>> reportedSize_;
};

// The one desktop (GLFW unless a test installed another backend).
Desktop& desktop();

// The translation of a GLFW key: the virtual-key code of the message, the
// key's own code in the keyboard state (left or right Shift, Ctrl, Alt),
// and whether Windows calls it an extended key. Code 0: no such key.
struct VirtualKey {
    int code = 0;
    int sided = 0;
    bool extended = false;
};
VirtualKey translateKey(int glfwKey, const std::string& layoutName);

// Lower-case copy of an ASCII-insensitive Win32 name.
std::wstring foldName(LPCWSTR name);

// The desktop mode comes back on every exit path while a window system shows
// a switched mode: arming installs the exit, fatal-signal and lost-display
// handlers once.
void armDisplayRestore(Backend& backend);
void disarmDisplayRestore();

// Monotonic nanoseconds of the installed clock, and a sleep on it.
int64_t clockNanoseconds();
void clockSleep(uint32_t milliseconds);

// The window system that SetEvent wakes (any thread): the desktop names its
// backend once it opened and withdraws it before it goes.
void setWakeTarget(Backend* backend);
void wakeWaitingThread();

} // namespace win32
