/*
 * Maps the backend's calls to GLFW windows, which callers know only by integer ids. Static
 * callbacks find their backend through the window's user pointer and queue events in pending_,
 * from which pollEvents takes them. The first switch to full screen saves the primary monitor's
 * CRTC, and emergencyRestore puts it back over a connection of its own. That saved state is
 * file-level because Xlib's I/O error handler gets no pointer to a backend.
 */
#include "Win32Desktop.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <map>

// The window system on GLFW 3.3 over X11. Events arrive through GLFW's
// callbacks during glfwPollEvents and are handed out in order.

namespace win32 {

namespace {

// The primary monitor's CRTC as it was before the first mode switch, for
// restoring it through a fresh connection when the usual one cannot be used.
struct SavedCrtc {
    // Set by the first successful save and not cleared afterwards; while it is false, a restore
    // does nothing.
    bool valid = false;
    // Names the X server in use, so that the fresh connection reaches the same one.
    std::string display;
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
};

SavedCrtc savedCrtc;
// Tells the destructor that GLFW's connection is dead.
bool connectionLost = false;
XIOErrorHandler previousIoHandler = nullptr;

// Opens its own connection because the usual one may be broken, or halfway through a request when
// a signal arrives. Each step that fails ends the attempt quietly, as an exit path has nobody to
// report to.
void restoreSavedCrtc()
{
    if (!savedCrtc.valid) {
        return;
    }
    Display* display = XOpenDisplay(savedCrtc.display.empty() ? nullptr : savedCrtc.display.c_str());
    if (display == nullptr) {
        return;
    }
    // The configuration call needs the server's present resource list, so it is fetched anew. The
    // Current variant returns what the server already knows and does not probe the outputs again,
    // which can be slow.
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
        XRRSetCrtcConfig(display, resources, savedCrtc.crtc, CurrentTime, savedCrtc.x, savedCrtc.y, savedCrtc.mode,
                         savedCrtc.rotation, savedCrtc.outputs.data(), static_cast<int>(savedCrtc.outputs.size()));
        XRRFreeScreenResources(resources);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// Xlib calls this when the connection breaks and by default ends the process once it returns, so
// the mode has to be restored in here. The flag is set first, for a destructor that runs during
// the exit.
int onDisplayLost(Display* display)
{
    connectionLost = true;
    // Reaches restoreSavedCrtc through the armed backend. It does nothing when no switch is armed,
    // and it disarms, so the exit handler that may follow does not restore again.
    restoreDisplayNow();
    return previousIoHandler ? previousIoHandler(display) : 0;
}

void onGlfwError(int code, const char* description)
{
    std::fprintf(stderr, "GLFW error %d: %s\n", code, description);
}

VideoMode modeOf(const GLFWvidmode& mode)
{
    return {mode.width, mode.height, mode.redBits, mode.greenBits, mode.blueBits, mode.refreshRate};
}

class GlfwBackend : public Backend {
public:
    ~GlfwBackend() override
    {
        // After a lost connection, GLFW's clean-up would send requests over the dead display, so
        // windows and library are left to the end of the process.
        if (!initialised_ || connectionLost) {
            return;
        }
        for (auto& [id, window] : windows_) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }

    bool open() override
    {
        // GLFW accepts the error callback before glfwInit, so a failing start is reported too.
        glfwSetErrorCallback(onGlfwError);
        initialised_ = glfwInit() == GLFW_TRUE;
        if (initialised_) {
            // Installed only after a successful start. The handler it replaces is kept, and
            // onDisplayLost passes the error on to it.
            previousIoHandler = XSetIOErrorHandler(onDisplayLost);
        }
        return initialised_;
    }

    std::vector<Monitor> monitors() override
    {
        int count = 0;
        // GLFW owns the array and puts the primary monitor first, the order callers are promised.
        GLFWmonitor** all = glfwGetMonitors(&count);
        std::vector<Monitor> result;
        for (int i = 0; i < count; ++i) {
            result.push_back(describe(all[i]));
        }
        return result;
    }

    int createWindow(const WindowCreation& creation) override
    {
        // Hints persist from one window to the next, so each creation starts from the defaults.
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, creation.visible);
        glfwWindowHint(GLFW_DECORATED, creation.decorated);
        glfwWindowHint(GLFW_RESIZABLE, creation.resizable);
        glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE); // the program leaves full screen itself
        glfwWindowHint(GLFW_RED_BITS, 8);
        glfwWindowHint(GLFW_GREEN_BITS, 8);
        glfwWindowHint(GLFW_BLUE_BITS, 8);
        glfwWindowHint(GLFW_ALPHA_BITS, 8);
        glfwWindowHint(GLFW_DEPTH_BITS, 16);
        glfwWindowHint(GLFW_STENCIL_BITS, 0);
        glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        GLFWwindow* window =
            glfwCreateWindow(creation.width, creation.height, creation.title.c_str(), nullptr, nullptr);
        if (window == nullptr) {
            // No id is used up on failure; 0 is the value for no window.
            return 0;
        }
        int id = nextId_++;
        // The map entry and the user pointer have to be in place before the callbacks are set:
        // push follows the pointer to this object and looks up the id in windows_.
        windows_[id] = window;
        glfwSetWindowUserPointer(window, this);
        glfwSetWindowPos(window, creation.x, creation.y);
        glfwSetInputMode(window, GLFW_CURSOR, creation.cursorVisible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
        glfwSetKeyCallback(window, onKey);
        glfwSetCharCallback(window, onChar);
        glfwSetMouseButtonCallback(window, onMouseButton);
        glfwSetCursorPosCallback(window, onCursorMove);
        glfwSetWindowFocusCallback(window, onFocus);
        glfwSetWindowCloseCallback(window, onClose);
        glfwSetWindowSizeCallback(window, onSize);
        glfwSetWindowIconifyCallback(window, onIconify);
        return id;
    }

    void destroyWindow(int id) override
    {
        // An unknown id is ignored. Events of the window that are still in pending_ keep its id;
        // since ids are not handed out again, they cannot be mistaken for a later window's.
        if (GLFWwindow* window = find(id)) {
            glfwDestroyWindow(window);
            windows_.erase(id);
        }
    }

    void moveWindow(int id, int x, int y) override
    {
        call(id, [&](GLFWwindow* w) { glfwSetWindowPos(w, x, y); });
    }
    void resizeWindow(int id, int width, int height) override
    {
        call(id, [&](GLFWwindow* w) { glfwSetWindowSize(w, width, height); });
    }
    void setDecorated(int id, bool decorated) override
    {
        call(id, [&](GLFWwindow* w) { glfwSetWindowAttrib(w, GLFW_DECORATED, decorated); });
    }
    void showWindow(int id) override { call(id, glfwShowWindow); }
    void hideWindow(int id) override { call(id, glfwHideWindow); }
    void iconifyWindow(int id) override { call(id, glfwIconifyWindow); }
    void restoreWindow(int id) override { call(id, glfwRestoreWindow); }

    void setFullScreen(int id, const VideoMode& mode) override
    {
        GLFWmonitor* primary = glfwGetPrimaryMonitor();
        GLFWwindow* window = find(id);
        if (primary == nullptr || window == nullptr) {
            return;
        }
        // Has to precede the next call, which changes the mode: afterwards the CRTC would show the
        // program's mode and not the desktop's.
        saveCrtc(primary);
        glfwSetWindowMonitor(window, primary, 0, 0, mode.width, mode.height, mode.refreshRate);
    }

    void setWindowed(int id, int x, int y, int width, int height) override
    {
        // A null monitor turns the window back into an ordinary one, and GLFW then gives the
        // monitor its earlier mode back. The refresh rate has no meaning here.
        call(id, [&](GLFWwindow* w) { glfwSetWindowMonitor(w, nullptr, x, y, width, height, GLFW_DONT_CARE); });
    }

    void setCursorVisible(int id, bool visible) override
    {
        call(id, [&](GLFWwindow* w) {
            glfwSetInputMode(w, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
        });
    }
    void setCursorPos(int id, double x, double y) override
    {
        call(id, [&](GLFWwindow* w) { glfwSetCursorPos(w, x, y); });
    }
    void cursorPos(int id, double& x, double& y) override
    {
        // An unknown id leaves x and y as the caller set them.
        call(id, [&](GLFWwindow* w) { glfwGetCursorPos(w, &x, &y); });
    }

    std::string keyName(int key, int scancode) override
    {
        const char* name = glfwGetKeyName(key, scancode);
        // GLFW returns null for keys without a printable name, and a std::string must not be built
        // from null.
        return name ? name : "";
    }

    // An unknown id ends in null just as 0 does, and null detaches the thread's current context.
    void makeCurrent(int id) override { glfwMakeContextCurrent(id == 0 ? nullptr : find(id)); }
    void swapBuffers(int id) override { call(id, glfwSwapBuffers); }

    void resetScreenSaver() override
    {
        if (Display* display = glfwGetX11Display()) {
            XResetScreenSaver(display);
            // Xlib only buffers the request; without the flush it could stay there until some
            // later call sends it.
            XFlush(display);
        }
    }

    void pollEvents(std::vector<Event>& events) override
    {
        // Runs the callbacks, which fill pending_. Events gathered during an earlier waitEvents
        // are already in there and come out first.
        glfwPollEvents();
        events.insert(events.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

    void waitEvents(double seconds) override
    {
        // Callbacks run inside the wait as well, and their events stay in pending_. Events already
        // in pending_ do not end the wait, so a caller has to poll before it waits.
        if (seconds < 0) {
            glfwWaitEvents();
        } else {
            glfwWaitEventsTimeout(seconds);
        }
    }

    // GLFW's empty event sits in the queue until a wait takes it, so a wake
    // just before the wait still ends it.
    void wake() override { glfwPostEmptyEvent(); }

    void emergencyRestore() override { restoreSavedCrtc(); }

private:
    GLFWwindow* find(int id)
    {
        auto found = windows_.find(id);
        return found == windows_.end() ? nullptr : found->second;
    }

    // Runs the action on the window of an id and silently skips an unknown one. It takes lambdas
    // as well as GLFW functions of one window, such as glfwShowWindow.
    template <typename F> void call(int id, F&& action)
    {
        if (GLFWwindow* window = find(id)) {
            action(window);
        }
    }

    // The reverse of find, by a walk through the map; 0 for a window that is not in it.
    int idOf(GLFWwindow* window) const
    {
        for (const auto& [id, w] : windows_) {
            if (w == window) {
                return id;
            }
        }
        return 0;
    }

    // GLFW's callbacks are plain functions without an object, so the window's user pointer leads
    // back to the backend. The id is filled in here, which is why the callbacks leave event.window
    // alone.
    static void push(GLFWwindow* window, Event event)
    {
        auto* self = static_cast<GlfwBackend*>(glfwGetWindowUserPointer(window));
        event.window = self->idOf(window);
        self->pending_.push_back(event);
    }

    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods)
    {
        Event event;
        event.kind = Event::Kind::Key;
        event.key = key;
        event.scancode = scancode;
        event.action = action;
        event.mods = mods;
        push(window, event);
    }
    // Text comes separately from Key events, as the Unicode code point that the layout and
    // modifiers produce.
    static void onChar(GLFWwindow* window, unsigned int codepoint)
    {
        Event event;
        event.kind = Event::Kind::Char;
        event.codepoint = codepoint;
        push(window, event);
    }
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods)
    {
        Event event;
        event.kind = Event::Kind::MouseButton;
        event.key = button;
        event.action = action;
        event.mods = mods;
        push(window, event);
    }
    static void onCursorMove(GLFWwindow* window, double x, double y)
    {
        Event event;
        event.kind = Event::Kind::CursorMove;
        event.x = x;
        event.y = y;
        push(window, event);
    }
    static void onFocus(GLFWwindow* window, int focused)
    {
        Event event;
        event.kind = Event::Kind::Focus;
        event.on = focused == GLFW_TRUE;
        push(window, event);
    }
    static void onClose(GLFWwindow* window)
    {
        glfwSetWindowShouldClose(window, GLFW_FALSE); // the window procedure decides
        Event event;
        event.kind = Event::Kind::Close;
        push(window, event);
    }
    static void onSize(GLFWwindow* window, int width, int height)
    {
        Event event;
        event.kind = Event::Kind::Size;
        event.width = width;
        event.height = height;
        push(window, event);
    }
    static void onIconify(GLFWwindow* window, int iconified)
    {
        Event event;
        event.kind = Event::Kind::Iconify;
        event.on = iconified == GLFW_TRUE;
        push(window, event);
    }

    Monitor describe(GLFWmonitor* monitor)
    {
        Monitor result;
        glfwGetMonitorPos(monitor, &result.x, &result.y);
        glfwGetMonitorWorkarea(monitor, &result.workX, &result.workY, &result.workWidth, &result.workHeight);
        // The mode shown before this program switched it.
        auto known = desktopModes_.find(monitor);
        // Asked once per monitor and remembered: with a 1280x1024 desktop switched to 640x480,
        // GLFW would report 640x480, but the entry still says 1280x1024. An unreadable mode is
        // remembered as well, as a VideoMode of size 0x0.
        if (known == desktopModes_.end()) {
            const GLFWvidmode* current = glfwGetVideoMode(monitor);
            known = desktopModes_.emplace(monitor, current ? modeOf(*current) : VideoMode{}).first;
        }
        result.desktopMode = known->second;
        int count = 0;
        // GLFW owns this array too, so the modes are copied out; on failure the count is 0 and the
        // list stays empty.
        const GLFWvidmode* modes = glfwGetVideoModes(monitor, &count);
        for (int i = 0; i < count; ++i) {
            result.modes.push_back(modeOf(modes[i]));
        }
        return result;
    }

    void saveCrtc(GLFWmonitor* monitor)
    {
        describe(monitor); // remembers the desktop mode before it changes
        Display* display = glfwGetX11Display();
        RRCrtc crtc = glfwGetX11Adapter(monitor);
        // The first save wins. On a change from 640x480 to 800x600, the CRTC already shows
        // 640x480, and saving again would lose the desktop's mode.
        if (savedCrtc.valid || display == nullptr || crtc == 0) {
            return;
        }
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        if (resources == nullptr) {
            return;
        }
        if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc)) {
            savedCrtc.valid = true;
            savedCrtc.display = DisplayString(display);
            savedCrtc.crtc = crtc;
            savedCrtc.mode = info->mode;
            savedCrtc.x = info->x;
            savedCrtc.y = info->y;
            savedCrtc.rotation = info->rotation;
            // Copied, because freeing info also frees its list of outputs.
            savedCrtc.outputs.assign(info->outputs, info->outputs + info->noutput);
            XRRFreeCrtcInfo(info);
        }
        XRRFreeScreenResources(resources);
    }

    bool initialised_ = false;
    // Starts at 1, as 0 stands for failure in createWindow and for no window in makeCurrent.
    int nextId_ = 1;
    std::map<int, GLFWwindow*> windows_;
    std::map<GLFWmonitor*, VideoMode> desktopModes_;
    std::vector<Event> pending_;
};

} // namespace

std::unique_ptr<Backend> makeGlfwBackend()
{
    // Only builds the object; GLFW is not started until open.
    return std::make_unique<GlfwBackend>();
}

} // namespace win32
