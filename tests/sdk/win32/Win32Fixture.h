/*
 * Feeds scripted window-system events to the Win32 calls under test and gathers the results in
 * three places. Messages that reach the window procedure are recorded in received, posted ones are
 * returned by drain, and requests to the window system are logged as text in script->calls. The
 * event helpers only append to script->events; a test then peeks or drains to have them handled.
 * The record and the hook are globals, because a window procedure is a plain function that cannot
 * reach the fixture object, so SetUp has to reset them for each test.
 */
#pragma once

// A fresh desktop on the fake window system for each test, with one window
// class whose procedure records what it receives.

#include "Win32Backend.h"
#include "Win32FakeBackend.h"
#include "windows.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win32test {

// One call of the procedure. The key states are copied at that moment, since GetKeyState changes
// as later messages are taken.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool shiftDown; // GetKeyState(VK_SHIFT) < 0 while the procedure ran
    bool returnDown;
};

// Everything the test procedure received; a hook may act on a message too.
inline std::vector<Received> received;
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> procedureHook;

inline LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recording comes before any handling, so a message sent from within another is listed after
    // it, as WM_DESTROY is after WM_CLOSE.
    received.push_back({message, wParam, lParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_RETURN) < 0});
    // A hook replaces the handling below entirely, WM_CLOSE included, and must call DefWindowProcW
    // itself if it wants the defaults.
    if (procedureHook) {
        return procedureHook(window, message, wParam, lParam);
    }
    // Answering WM_CLOSE here keeps the window alive, because the default would destroy it.
    return message == WM_CLOSE ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        received.clear();
        procedureHook = nullptr;
        // The script is shared with the backend, so a test can add events or change settings after
        // the backend is installed.
        script = std::make_shared<win32::FakeBackend::Script>();
        // This goes before the registration: a test may leave TestClass registered, and
        // registering a name twice fails.
        win32::installBackend(std::make_unique<win32::FakeBackend>(script));
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.lpszClassName = L"TestClass";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    void TearDown() override
    {
        // Cleared before the swap, so that a message sent during it cannot run a hook of the
        // finished test.
        procedureHook = nullptr;
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
    }

    HWND createWindow(DWORD style = WS_POPUP | WS_CAPTION, int width = 640, int height = 480)
    {
        HWND window =
            CreateWindowExW(0, L"TestClass", L"Test", style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
        // This check does not stop the test, so a failed creation still returns null to the
        // caller.
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Windows are numbered from 1 in order of creation, so the default is the test's first one.
    // The number overwrites whatever event.window held.
    void queue(win32::Event event, int window = 1)
    {
        event.window = window;
        script->events.push_back(event);
    }
    void key(int glfwKey, int action, int scancode = 0)
    {
        win32::Event event;
        event.kind = win32::Event::Kind::Key;
        event.key = glfwKey;
        event.action = action;
        event.scancode = scancode;
        queue(event);
    }
    void character(uint32_t codepoint)
    {
        win32::Event event;
        event.kind = win32::Event::Kind::Char;
        event.codepoint = codepoint;
        queue(event);
    }
    void simple(win32::Event::Kind kind, bool on = false)
    {
        win32::Event event;
        event.kind = kind;
        event.on = on;
        queue(event);
    }

    // Every posted message, taken one at a time as the program's loop does.
    std::vector<MSG> drain(bool dispatch = false)
    {
        std::vector<MSG> messages;
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            messages.push_back(msg);
            if (dispatch) {
                // Translation may post a character message, which a later turn of the loop picks
                // up; drain(true) can therefore return more messages than were queued.
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // PeekMessageW returns true for WM_QUIT as well, so the loop has to end itself. The
            // message is already in the result.
            if (msg.message == WM_QUIT) {
                break;
            }
        }
        return messages;
    }

    // Pass a script->calls.size() taken earlier; a larger value would go past the end.
    std::vector<std::string> callsSince(size_t first) const
    {
        return {script->calls.begin() + static_cast<std::ptrdiff_t>(first), script->calls.end()};
    }

    std::shared_ptr<win32::FakeBackend::Script> script;
};

inline std::vector<UINT> messagesOf(const std::vector<MSG>& messages)
{
    std::vector<UINT> kinds;
    for (const MSG& msg : messages) {
        kinds.push_back(msg.message);
    }
    return kinds;
}

inline std::vector<UINT> messagesOf(const std::vector<Received>& messages)
{
    std::vector<UINT> kinds;
    for (const Received& r : messages) {
        kinds.push_back(r.message);
    }
    return kinds;
}

} // namespace win32test
