#pragma once

// A window system for tests: it records every window call as a line of text,
// answers from a scripted monitor list and key layout, and hands out the
// events a test queues.

#include "Win32Backend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

class FakeBackend : public Backend {
public:
    // Shared with the test, which keeps it after installBackend took the
    // backend.
    struct Script {
        bool displayAvailable = true;
        std::vector<Monitor> monitors = {standardMonitor()};
        std::map<int, std::string> keyNames; // GLFW key -> layout name; missing: ""
        std::vector<Event> events;           // handed out at the next poll
        std::vector<std::string> calls;      // "create 1 640x480 at 0,0 hidden decorated", ...
        int emergencyRestores = 0;
        std::string restoreMarker; // when set, emergencyRestore writes this file (for exit-path tests)
        std::map<int, std::pair<double, double>> cursor; // per window, client coordinates
    };

    // One 1280x1024 monitor with modes 640x480, 800x600, 1024x768 and
    // 1280x1024 at 60 Hz and 1280x1024 at 75 Hz.
    static Monitor standardMonitor();

    explicit FakeBackend(std::shared_ptr<Script> script);

    bool open() override;
    std::vector<Monitor> monitors() override;
    int createWindow(const WindowCreation& creation) override;
    void destroyWindow(int window) override;
    void moveWindow(int window, int x, int y) override;
    void resizeWindow(int window, int width, int height) override;
    void setDecorated(int window, bool decorated) override;
    void showWindow(int window) override;
    void hideWindow(int window) override;
    void iconifyWindow(int window) override;
    void restoreWindow(int window) override;
    void setFullScreen(int window, const VideoMode& mode) override;
    void setWindowed(int window, int x, int y, int width, int height) override;
    void setCursorVisible(int window, bool visible) override;
    void setCursorPos(int window, double x, double y) override;
    void cursorPos(int window, double& x, double& y) override;
    std::string keyName(int key, int scancode) override;
    void makeCurrent(int window) override;
    void swapBuffers(int window) override;
    void resetScreenSaver() override;
    void pollEvents(std::vector<Event>& events) override;
    // Returns at once when events are queued; else sleeps the time on the
    // installed clock (which a test clock may only record).
    void waitEvents(double seconds) override;
    void wake() override {}
    void emergencyRestore() override;

private:
    void record(const std::string& call);

    std::shared_ptr<Script> script_;
    int nextWindow_ = 1;
};

} // namespace win32
