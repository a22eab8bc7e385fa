/*
 * Plays the window system from a script instead of a display. Calls that change a window, its
 * cursor or its context become lines of text in script_->calls, in the order they were made, while
 * questions are answered from data in the script. The script is held through a shared_ptr, so
 * whoever keeps another reference can feed it events and read the calls while the backend lives
 * and after it is gone.
 */
#include "Win32FakeBackend.h"

#include "Win32Desktop.h"

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace win32 {

namespace {

std::string size(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string at(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

// The work area is 24 rows lower than the 1280x1024 desktop mode, as if a panel took them.
// 1280x1024 is listed twice, at 60 and 75 Hz, so size alone does not single out a mode.
Monitor FakeBackend::standardMonitor()
{
    Monitor monitor;
    monitor.workWidth = 1280;
    monitor.workHeight = 1000;
    monitor.desktopMode = {1280, 1024, 8, 8, 8, 60};
    monitor.modes = {{640, 480, 8, 8, 8, 60},
                     {800, 600, 8, 8, 8, 60},
                     {1024, 768, 8, 8, 8, 60},
                     {1280, 1024, 8, 8, 8, 60},
                     {1280, 1024, 8, 8, 8, 75}};
    return monitor;
}

FakeBackend::FakeBackend(std::shared_ptr<Script> script) : script_(std::move(script)) {}

void FakeBackend::record(const std::string& call)
{
    script_->calls.push_back(call);
}

bool FakeBackend::open()
{
    record("open");
    return script_->displayAvailable;
}

std::vector<Monitor> FakeBackend::monitors()
{
    return script_->monitors;
}

int FakeBackend::createWindow(const WindowCreation& creation)
{
    int window = nextWindow_++;
    // A hidden, decorated 640x480 window with id 1 at 10,20 gives "create 1 640x480 at 10,20
    // hidden decorated"; " no-cursor" follows only when the cursor is off.
    record("create " + std::to_string(window) + " " + size(creation.width, creation.height) + " at " +
           at(creation.x, creation.y) + (creation.visible ? " visible" : " hidden") +
           (creation.decorated ? " decorated" : " undecorated") + (creation.cursorVisible ? "" : " no-cursor"));
    return window;
}

void FakeBackend::destroyWindow(int window)
{
    record("destroy " + std::to_string(window));
}

void FakeBackend::moveWindow(int window, int x, int y)
{
    record("move " + std::to_string(window) + " " + at(x, y));
}

void FakeBackend::resizeWindow(int window, int width, int height)
{
    record("resize " + std::to_string(window) + " " + size(width, height));
}

void FakeBackend::setDecorated(int window, bool decorated)
{
    record(std::string(decorated ? "decorate " : "undecorate ") + std::to_string(window));
}

void FakeBackend::showWindow(int window)
{
    record("show " + std::to_string(window));
}

void FakeBackend::hideWindow(int window)
{
    record("hide " + std::to_string(window));
}

void FakeBackend::iconifyWindow(int window)
{
    record("iconify " + std::to_string(window));
}

void FakeBackend::restoreWindow(int window)
{
    record("restore " + std::to_string(window));
}

void FakeBackend::setFullScreen(int window, const VideoMode& mode)
{
    record("fullscreen " + std::to_string(window) + " " + size(mode.width, mode.height) + "@" +
           std::to_string(mode.refreshRate));
}

void FakeBackend::setWindowed(int window, int x, int y, int width, int height)
{
    record("windowed " + std::to_string(window) + " " + size(width, height) + " at " + at(x, y));
}

void FakeBackend::setCursorVisible(int window, bool visible)
{
    record(std::string(visible ? "cursor-show " : "cursor-hide ") + std::to_string(window));
}

void FakeBackend::setCursorPos(int window, double x, double y)
{
    // The script keeps the exact position, while the recorded text cuts the fraction off: 10.9 is
    // stored as 10.9 and logged as 10.
    script_->cursor[window] = {x, y};
    record("cursor-move " + std::to_string(window) + " " + at(static_cast<int>(x), static_cast<int>(y)));
}

void FakeBackend::cursorPos(int window, double& x, double& y)
{
    auto position = script_->cursor[window];
    x = position.first;
    y = position.second;
}

std::string FakeBackend::keyName(int key, int)
{
    auto found = script_->keyNames.find(key);
    return found == script_->keyNames.end() ? "" : found->second;
}

void FakeBackend::makeCurrent(int window)
{
    record("current " + std::to_string(window));
}

void FakeBackend::swapBuffers(int window)
{
    record("swap " + std::to_string(window));
}

void FakeBackend::resetScreenSaver()
{
    record("screensaver-reset");
}

void FakeBackend::pollEvents(std::vector<Event>& events)
{
    // Appends behind what the caller's vector already holds; the clear that follows makes sure an
    // event is handed out once.
    events.insert(events.end(), script_->events.begin(), script_->events.end());
    script_->events.clear();
}

void FakeBackend::waitEvents(double seconds)
{
    // Waiting events end the wait at once and stay in the script for the next pollEvents.
    if (!script_->events.empty()) {
        return;
    }
    // The pause goes through the installed clock, so a replaced clock decides how it passes: 0.25
    // becomes 250 ms. A wait without limit becomes 0, a yield, and does not block.
    clockSleep(seconds < 0 ? 0 : static_cast<uint32_t>(std::lround(seconds * 1000)));
}

// Can run inside a signal handler, so it adds nothing to the call list, which could allocate, and
// uses plain open and close. The empty marker file outlives the process and shows that the restore
// ran.
void FakeBackend::emergencyRestore()
{
    ++script_->emergencyRestores;
    if (!script_->restoreMarker.empty()) {
        int file = ::open(script_->restoreMarker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0) {
            ::close(file);
        }
    }
}

} // namespace win32
