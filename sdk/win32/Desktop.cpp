/*
 * Turns the events of a windowing backend into Win32 messages and keeps the windows, key states
 * and cursor position those messages describe. After open() has succeeded, pumpEvents() polls the
 * backend and hands each event to handleEvent(). Focus, close and size changes go directly to the
 * window procedure through SendMessageW, while keys, characters and mouse input wait in the queue.
 * Input handlers update the shared key table and cursor before they queue a message, because
 * postInput() copies both. One Desktop exists at a time, reached through desktop().
 */
#include "Win32Desktop.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace win32 {

namespace {

std::unique_ptr<Desktop>& instance()
{
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}

// In a key table entry, bit 0x80 means the key is held and bit 0x01 is the toggle state, which
// flips on each new press.
bool isDown(const KeyboardState& keys, int code)
{
    return (keys[static_cast<size_t>(code)] & 0x80) != 0;
}

// X key codes are the Linux input codes plus 8; those of the main block are
// the PC scan codes that Windows reports.
LPARAM scanCodeBits(int scancode)
{
    return scancode >= 8 ? static_cast<LPARAM>((scancode - 8) & 0xFF) << 16 : 0;
}

// Splits a code point above 0xFFFF into its UTF-16 pair, returning the high half. For 0x1F600 the
// offset is 0xF600, which gives 0xD83D and 0xDE00.
WPARAM surrogatesOf(uint32_t codepoint, WPARAM& low)
{
    uint32_t offset = codepoint - 0x10000;
    low = 0xDC00 + (offset & 0x3FF);
    return 0xD800 + (offset >> 10);
}

} // namespace

Desktop& desktop()
{
    std::unique_ptr<Desktop>& desktop = instance();
    if (!desktop) {
        desktop = std::make_unique<Desktop>(makeGlfwBackend());
    }
    return *desktop;
}

void installBackend(std::unique_ptr<Backend> backend)
{
    std::unique_ptr<Desktop>& desktop = instance();
    // The old desktop goes first, so its destructor clears the wake target and destroys its
    // windows before the replacement exists.
    desktop.reset();
    desktop = std::make_unique<Desktop>(std::move(backend));
}

// Folds only A to Z, so other letters keep their case; null becomes an empty name.
std::wstring foldName(LPCWSTR name)
{
    std::wstring folded = name ? name : L"";
    for (WCHAR& c : folded) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<WCHAR>(c - L'A' + L'a');
        }
    }
    return folded;
}

Desktop::Desktop(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Desktop::~Desktop()
{
    // The wake target is a raw pointer to the backend, so it must be cleared before backend_ is
    // destroyed.
    setWakeTarget(nullptr);
    disarmDisplayRestore();
    if (available_) {
        for (auto& [handle, window] : windows) {
            backend_->destroyWindow(window.backendWindow);
        }
    }
}

// The backend is tried once. A failure is remembered, and later calls return false without trying
// again.
bool Desktop::open()
{
    if (!opened_) {
        opened_ = true;
        available_ = backend_->open();
        if (available_) {
            setWakeTarget(backend_.get());
        }
    }
    return available_;
}

Window* Desktop::window(HWND handle)
{
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : &found->second;
}

Window* Desktop::windowOfBackend(int backendWindow)
{
    for (auto& [handle, window] : windows) {
        if (window.backendWindow == backendWindow) {
            return &window;
        }
    }
    return nullptr;
}

Window* Desktop::firstWindow()
{
    return windows.empty() ? nullptr : &windows.begin()->second;
}

HWND Desktop::newHandle()
{
    return reinterpret_cast<HWND>(nextHandle_++);
}

// Brings the window in line with switchedMode: it enters full screen, changes mode or returns to
// windowed. A hidden window is left as it is while a mode is set.
void Desktop::applyDisplayMode(Window& window)
{
    if (&window != firstWindow()) {
        return; // only the program's first window goes full screen
    }
    if (switchedMode && window.visible()) {
        // appliedMode_ counts only while the window is on the monitor; an unchanged mode causes no
        // second switch.
        if (!window.onMonitor || !(appliedMode_ == *switchedMode)) {
            armDisplayRestore(*backend_);
            backend_->setFullScreen(window.backendWindow, *switchedMode);
            window.onMonitor = true;
            appliedMode_ = *switchedMode;
        }
    } else if (!switchedMode && window.onMonitor) {
        leaveMonitor(window);
    }
}

void Desktop::leaveMonitor(Window& window)
{
    if (window.onMonitor) {
        // The record still holds the windowed rectangle, since size events are ignored on the
        // monitor. A width or height of zero is raised to 1.
        backend_->setWindowed(window.backendWindow, window.rect.left, window.rect.top,
                              std::max<LONG>(1, window.width()), std::max<LONG>(1, window.height()));
        window.onMonitor = false;
        disarmDisplayRestore();
    }
}

void Desktop::reportSize(Window& window)
{
    std::pair<WPARAM, LPARAM> size =
        window.iconic() ? std::pair<WPARAM, LPARAM>(SIZE_MINIMIZED, 0)
                        : std::pair<WPARAM, LPARAM>(SIZE_RESTORED, MAKELPARAM(window.width(), window.height()));
    auto reported = reportedSize_.find(window.handle);
    if (reported != reportedSize_.end() && reported->second == size) {
        return;
    }
    // Stored before sending, so a window procedure that leads back here with the same size does
    // not get WM_SIZE again.
    reportedSize_[window.handle] = size;
    SendMessageW(window.handle, WM_SIZE, size.first, size.second);
}

void Desktop::post(QueuedMessage message)
{
    queue.push_back(std::move(message));
}

void Desktop::pumpEvents()
{
    if (!available_) {
        return;
    }
    // Events are collected in a local list first, so a window procedure that pumps again during
    // delivery does not disturb this loop.
    std::vector<Event> events;
    backend_->pollEvents(events);
    for (const Event& event : events) {
        handleEvent(event);
    }
}

void Desktop::handleEvent(const Event& event)
{
    Window* window = windowOfBackend(event.window);
    if (!window) {
        return; // destroyed meanwhile
    }
    HWND handle = window->handle;
    switch (event.kind) {
    case Event::Kind::Key:
        handleKey(*window, event);
        break;
    case Event::Kind::Char:
        handleChar(*window, event.codepoint);
        break;
    case Event::Kind::MouseButton:
        handleMouseButton(*window, event);
        break;
    case Event::Kind::CursorMove:
        handleCursorMove(*window, event);
        break;
    case Event::Kind::Focus:
        SendMessageW(handle, event.on ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        break;
    case Event::Kind::Close:
        SendMessageW(handle, WM_CLOSE, 0, 0);
        break;
    case Event::Kind::Size:
        // A window on the monitor has the mode's size; its record keeps the
        // size the program gave it.
        if (!window->onMonitor && !window->iconic() && event.width > 0 && event.height > 0) {
            window->rect.right = window->rect.left + event.width;
            window->rect.bottom = window->rect.top + event.height;
            reportSize(*window);
        }
        break;
    case Event::Kind::Iconify:
        window->style = event.on ? window->style | WS_MINIMIZE : window->style & ~WS_MINIMIZE;
        reportSize(*window);
        break;
    }
}

void Desktop::handleKey(Window& window, const Event& event)
{
    std::string name = backend_->keyName(event.key, event.scancode);
    VirtualKey key = translateKey(event.key, name);
    if (key.code == 0) {
        return;
    }
    bool press = event.action != GLFW_RELEASE;
    bool wasDown = isDown(asyncKeys, key.sided);
    // Read before the table changes: releasing Alt clears VK_MENU below, yet that release must
    // still count as a system key.
    bool altBefore = isDown(asyncKeys, VK_MENU);
    auto& sided = asyncKeys[static_cast<size_t>(key.sided)];
    if (press) {
        if (!wasDown) {
            sided ^= 0x01;
        }
        sided |= 0x80;
    } else {
        sided &= static_cast<BYTE>(~0x80);
    }
    // The generic modifier is held while either side is. Releasing left Shift with right Shift
    // still down keeps VK_SHIFT set, and its toggle flips only when it goes from up to down.
    for (auto [generic, left, right] :
         {std::array<int, 3>{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, std::array<int, 3>{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
          std::array<int, 3>{VK_MENU, VK_LMENU, VK_RMENU}}) {
        if (key.code == generic) {
            bool down = isDown(asyncKeys, left) || isDown(asyncKeys, right);
            auto& state = asyncKeys[static_cast<size_t>(generic)];
            if (down && !(state & 0x80)) {
                state ^= 0x01;
            }
            state = static_cast<BYTE>(down ? state | 0x80 : state & ~0x80);
        }
    }
    bool alt = press ? isDown(asyncKeys, VK_MENU) : altBefore;
    // Ctrl turns an Alt combination back into ordinary key messages. F10 is a system key even
    // without Alt, but bit 29 is set only when Alt is involved.
    bool system = (alt || key.code == VK_F10) && !isDown(asyncKeys, VK_CONTROL);
    UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | scanCodeBits(event.scancode);
    if (key.extended) {
        lParam |= LPARAM(1) << 24;
    }
    if (system && alt) {
        lParam |= LPARAM(1) << 29;
    }
    // Bit 30 tells that the key was down before, so it marks repeats and releases. For a plain key
    // with X code 38, the low 32 bits are 0x001E0001 on first press, 0x401E0001 on repeat and
    // 0xC01E0001 on release.
    if (!press || wasDown) {
        lParam |= LPARAM(1) << 30;
    }
    if (!press) {
        lParam |= LPARAM(1) << 31;
    }
    postInput(window, message, static_cast<WPARAM>(key.code), lParam);
}

void Desktop::handleChar(Window& window, uint32_t codepoint)
{
    // Values beyond Unicode and lone surrogates are dropped, as they are not characters.
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        return;
    }
    if (codepoint > 0xFFFF) {
        WPARAM low = 0;
        WPARAM high = surrogatesOf(codepoint, low);
        postInput(window, WM_CHAR, high, 1);
        postInput(window, WM_CHAR, low, 1);
        return;
    }
    postInput(window, WM_CHAR, codepoint, 1);
}

WPARAM Desktop::mouseKeys() const
{
    WPARAM keys = 0;
    keys |= isDown(asyncKeys, VK_LBUTTON) ? MK_LBUTTON : 0;
    keys |= isDown(asyncKeys, VK_RBUTTON) ? MK_RBUTTON : 0;
    keys |= isDown(asyncKeys, VK_MBUTTON) ? MK_MBUTTON : 0;
    keys |= isDown(asyncKeys, VK_SHIFT) ? MK_SHIFT : 0;
    keys |= isDown(asyncKeys, VK_CONTROL) ? MK_CONTROL : 0;
    return keys;
}

void Desktop::handleMouseButton(Window& window, const Event& event)
{
    struct Button {
        int glfw;
        int key;
        UINT down;
        UINT up;
    };
    static const Button buttons[] = {{GLFW_MOUSE_BUTTON_LEFT, VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
                                     {GLFW_MOUSE_BUTTON_RIGHT, VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
                                     {GLFW_MOUSE_BUTTON_MIDDLE, VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const Button& button : buttons) {
        if (button.glfw == event.key) {
            bool press = event.action == GLFW_PRESS;
            auto& state = asyncKeys[static_cast<size_t>(button.key)];
            // Updated before mouseKeys() runs, so a button's down message includes its own flag
            // and its up message does not.
            state = static_cast<BYTE>(press ? (state | 0x80) ^ 0x01 : state & ~0x80);
            postInput(window, press ? button.down : button.up, mouseKeys(),
                      MAKELPARAM(cursor.x - window.rect.left, cursor.y - window.rect.top));
        }
    }
}

void Desktop::handleCursorMove(Window& window, const Event& event)
{
    // Rounds down rather than towards zero, so -0.5 becomes -1 and stays outside the window.
    auto x = static_cast<LONG>(std::floor(event.x));
    auto y = static_cast<LONG>(std::floor(event.y));
    cursor = {window.rect.left + x, window.rect.top + y};
    // As on Windows, one pending mouse move at most: a newer one replaces it.
    if (!queue.empty() && queue.back().msg.message == WM_MOUSEMOVE && queue.back().msg.hwnd == window.handle) {
        queue.pop_back();
    }
    postInput(window, WM_MOUSEMOVE, mouseKeys(), MAKELPARAM(x, y));
}

void Desktop::postInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueuedMessage queued;
    queued.msg = {window.handle, message, wParam, lParam, GetTickCount(), cursor};
    // Each message carries the key table as it was at its event, so later key changes do not alter
    // what it reports.
    queued.keys = asyncKeys;
    post(std::move(queued));
}

} // namespace win32
