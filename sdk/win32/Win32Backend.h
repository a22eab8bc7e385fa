#pragma once

// What the Win32 calls of this library stand on: a window system (GLFW on the
// X server, or a fake that tests script) and a clock. Not part of the Win32
// surface; tests and tools install their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

struct VideoMode {
    int width = 0;
    int height = 0;
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int refreshRate = 60;

    bool operator==(const VideoMode& other) const
    {
        return width == other.width && height == other.height && redBits == other.redBits &&
               greenBits == other.greenBits && blueBits == other.blueBits && refreshRate == other.refreshRate;
    }
};

struct Monitor {
    int x = 0; // top-left corner on the virtual screen
    int y = 0;
    int workX = 0; // the work area (without panels)
    int workY = 0;
    int workWidth = 0;
    int workHeight = 0;
    VideoMode desktopMode; // the mode the monitor has when no program changed it
    std::vector<VideoMode> modes;
};

// One event of the window system, with GLFW's codes for keys, buttons,
// actions (0 release, 1 press, 2 repeat) and modifiers.
struct Event {
    enum class Kind { Key, Char, MouseButton, CursorMove, Focus, Close, Size, Iconify };
    Kind kind = Kind::Key;
    int window = 0;
    int key = 0;            // Key: the GLFW key; MouseButton: the GLFW button
    int scancode = 0;       // Key: the platform's scan code
    int action = 0;         // Key, MouseButton
    int mods = 0;           // Key, MouseButton
    uint32_t codepoint = 0; // Char
    double x = 0;           // CursorMove, client coordinates
    double y = 0;
    int width = 0; // Size, client size
    int height = 0;
    bool on = false; // Focus: gained; Iconify: iconified
};

struct WindowCreation {
    int width = 1;
    int height = 1;
    int x = 0;
    int y = 0;
    std::string title; // UTF-8
    bool visible = false;
    bool decorated = true;
    bool resizable = false;
    bool cursorVisible = true;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Connects to the display; false when none can be opened (then nothing
    // else is called but the destructor).
    virtual bool open() = 0;
    // Primary monitor first; may be empty.
    virtual std::vector<Monitor> monitors() = 0;

    // A window with an OpenGL 2.0 context (RGBA 8888, depth 16, double
    // buffered); 0 when it cannot be made.
    virtual int createWindow(const WindowCreation& creation) = 0;
    virtual void destroyWindow(int window) = 0;
    virtual void moveWindow(int window, int x, int y) = 0;
    virtual void resizeWindow(int window, int width, int height) = 0;
    virtual void setDecorated(int window, bool decorated) = 0;
    virtual void showWindow(int window) = 0;
    virtual void hideWindow(int window) = 0;
    virtual void iconifyWindow(int window) = 0;
    virtual void restoreWindow(int window) = 0;
    // The window covers the primary monitor in the mode, or is a window again.
    virtual void setFullScreen(int window, const VideoMode& mode) = 0;
    virtual void setWindowed(int window, int x, int y, int width, int height) = 0;

    virtual void setCursorVisible(int window, bool visible) = 0;
    virtual void setCursorPos(int window, double x, double y) = 0; // client coordinates
    virtual void cursorPos(int window, double& x, double& y) = 0;
    // The layout's name of a printable key ("a", ";"), or "".
    virtual std::string keyName(int key, int scancode) = 0;

    virtual void makeCurrent(int window) = 0; // 0: none
    virtual void swapBuffers(int window) = 0;

    // Counts as user input for the screen saver and power saving.
    virtual void resetScreenSaver() = 0;

    // Appends the events that arrived since the last call.
    virtual void pollEvents(std::vector<Event>& events) = 0;
    // Blocks until an event arrives, `wake` is called or `seconds` have passed
    // (a negative value: no time limit); the events are then fetched by
    // pollEvents.
    virtual void waitEvents(double seconds) = 0;
    // Ends the current or the next waitEvents; any thread may call it.
    virtual void wake() = 0;

    // Gives the monitor its desktop mode back from an exit path (a fatal
    // signal, the display connection lost, exit): must not rely on the
    // connection in use being healthy. Called at most once.
    virtual void emergencyRestore() = 0;
};

// Replaces the window system behind every call and forgets every window,
// class, message and display state of the old one (tests; the default is GLFW,
// opened on first use).
void installBackend(std::unique_ptr<Backend> backend);

// Gives the desktop its mode back when a switched mode is shown (the exit
// paths call it; a backend calls it when its display connection is lost).
// Safe to call more than once.
void restoreDisplayNow();

// The GLFW window system.
std::unique_ptr<Backend> makeGlfwBackend();

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic.
    virtual int64_t nanoseconds() = 0;
    // 0 yields.
    virtual void sleep(uint32_t milliseconds) = 0;
};

// Replaces the clock of the timing calls; null goes back to the monotonic
// clock of the system.
void installClock(std::unique_ptr<Clock> clock);

} // namespace win32
