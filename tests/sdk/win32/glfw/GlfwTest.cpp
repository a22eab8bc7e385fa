// The calls on the real window system: GLFW on the X server (Xvfb in CI).
// Keys are injected through the X server with xdotool.
#include "Win32Fixture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace win32test;

// Runs each test on a fresh GLFW backend and takes it out again afterwards. Tests are skipped, not
// failed, where no display can be opened.
class GlfwDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both outlive a single test, so leftovers of an earlier one are dropped first.
        received.clear();
        procedureHook = nullptr;
        // Xvfb refuses connections for a moment while it resets after its
        // last client left (the previous test's): try for a while.
        for (int attempt = 0; attempt < 40; ++attempt) {
            win32::installBackend(win32::makeGlfwBackend());
            // A primary monitor serves as the sign that the display was opened. The 40 attempts
            // with 50 ms between them give up after about 2 s.
            if (MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY) != nullptr) {
                break;
            }
            // Without a display name waiting can't help.
            if (std::getenv("DISPLAY") == nullptr) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY) == nullptr) {
            // A skip here leaves out the test body, but TearDown still runs.
            GTEST_SKIP() << "no X display can be opened";
        }
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.lpszClassName = L"GlfwTest";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    void TearDown() override
    {
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
    }

    HWND createWindow(const std::wstring& title)
    {
        // The style lacks WS_VISIBLE, so tests that need the window on screen call ShowWindow. A
        // null result is only noted here, because ASSERT macros can't be used in a function that
        // returns a value; the callers assert it.
        HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"GlfwTest", title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      0, 0, 320, 240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }

    HGLRC makeContext(HDC dc)
    {
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 16;
        // The pixel format has to be set before wglCreateContext, which builds the context for the
        // format of the device context.
        EXPECT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
        HGLRC context = wglCreateContext(dc);
        EXPECT_TRUE(wglMakeCurrent(dc, context));
        return context;
    }
};

TEST_F(GlfwDesktop, AWindowWithAGlContextDrawsAndSwaps)
{
    HWND window = createWindow(L"Quillmere GL test");
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    HDC dc = GetDC(window);
    HGLRC context = makeContext(dc);
    // glGetString gives null when no context is current, so this also checks makeContext().
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Compares the first digit of the major version: "4.5" passes, "1.4" does not.
    EXPECT_GE(version[0], '2') << version;
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // The format asked for 16 bits, and a driver may give more.
    EXPECT_GE(depthBits, 16);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the swap, since the back buffer's content is undefined after it. A red of 1.0
    // comes back as 255.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_TRUE(SwapBuffers(dc));

    // The context is released before it is deleted, and the device context before its window goes.
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_TRUE(wglDeleteContext(context));
    ReleaseDC(window, dc);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(GlfwDesktop, AModeTheMonitorDoesNotHaveIsRefusedAndItsOwnIsTaken)
{
    HWND window = createWindow(L"Quillmere mode test");
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    DEVMODEW current{};
    current.dmSize = DEVMODEW_WINDOWS_SIZE;
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmBitsPerPel, 32u);

    DEVMODEW odd{};
    odd.dmSize = DEVMODEW_WINDOWS_SIZE;
    odd.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    odd.dmBitsPerPel = 32;
    // An unlikely size for a monitor. The depth is the one the current mode has, so only the size
    // can be the reason for the refusal.
    odd.dmPelsWidth = 1001;
    odd.dmPelsHeight = 701;
    EXPECT_EQ(ChangeDisplaySettingsW(&odd, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);

    // Copied from the refused mode with just the size replaced, so the two calls differ in nothing
    // else.
    DEVMODEW own = odd;
    own.dmPelsWidth = current.dmPelsWidth;
    own.dmPelsHeight = current.dmPelsHeight;
    EXPECT_EQ(ChangeDisplaySettingsW(&own, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    MSG msg{};
    // Discards the messages that the change of mode brought.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // A null mode ends the temporary one and returns to the stored settings.
    EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(DestroyWindow(window));
}

// One message with the key states recorded beside it. As the expected list shows, the state
// already includes the message itself: Shift is down at its own key-down and up at its own key-up.
struct Seen {
    UINT message;
    WPARAM wParam;
    bool shiftDown;
    bool returnDown;
    bool operator==(const Seen& other) const
    {
        return message == other.message && wParam == other.wParam && shiftDown == other.shiftDown &&
               returnDown == other.returnDown;
    }
};

// GoogleTest finds this function by its name and argument type and uses it to print the lists when
// they differ.
void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "{0x" << std::hex << seen.message << ", 0x" << seen.wParam << std::dec << (seen.shiftDown ? ", shift" : "")
         << (seen.returnDown ? ", return" : "") << "}";
}

TEST_F(GlfwDesktop, KeysFromTheXServerArriveAsWindowsMessages)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    // The process id keeps the search below from matching a window of another test run.
    std::wstring title = L"QuillmereKeys" + std::to_wstring(getpid());
    HWND window = createWindow(title);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG msg{};
    // Showing the window brings messages of its own. They are taken out and the record is cleared,
    // so that only the injected keys are compared.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    received.clear();
    // The pattern is anchored at both ends, and %1 stands for the first window found.
    std::string command = "xdotool search --name '^QuillmereKeys" + std::to_string(getpid()) +
                          "$' key --window %1 --delay 20 a shift+F1 alt+Return";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // Take the messages as the program's loop does, until the last key-up.
    // xdotool releases the keys of a combination in the order it pressed them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A key-up that never arrives ends in a failed comparison after 5 s, not in an endless loop.
    while (std::chrono::steady_clock::now() < deadline) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            // Alt is pressed before Return and so released before it, which makes this the last
            // message.
            if (msg.message == WM_KEYUP && msg.wParam == VK_RETURN) {
                break;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<Seen> keys;
    for (const Received& r : received) {
        // The range takes in the character messages and the system variants as well as plain
        // key-down and key-up.
        if (r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST) {
            keys.push_back({r.message, r.wParam, r.shiftDown, r.returnDown});
        } else if (r.message == WM_SYSCOMMAND) {
            // Windows uses the low four bits of a system command internally, so they are masked
            // off before the comparison.
            keys.push_back({r.message, r.wParam & 0xFFF0, r.shiftDown, r.returnDown});
        }
    }
    // In shift+F1, Shift goes up first, so the key-up of F1 comes without it, and F1 yields no
    // character. In alt+Return, Alt turns the messages into their system variants, and the
    // character leads to the SC_KEYMENU command. Alt then goes up while Return is still held, so
    // the last key-up is a plain WM_KEYUP.
    EXPECT_THAT(
        keys, ::testing::ElementsAre(Seen{WM_KEYDOWN, 'A', false, false}, Seen{WM_CHAR, 'a', false, false},
                                     Seen{WM_KEYUP, 'A', false, false}, Seen{WM_KEYDOWN, VK_SHIFT, true, false},
                                     Seen{WM_KEYDOWN, VK_F1, true, false}, Seen{WM_KEYUP, VK_SHIFT, false, false},
                                     Seen{WM_KEYUP, VK_F1, false, false}, Seen{WM_SYSKEYDOWN, VK_MENU, false, false},
                                     Seen{WM_SYSKEYDOWN, VK_RETURN, false, true}, Seen{WM_SYSCHAR, '\r', false, true},
                                     Seen{WM_SYSCOMMAND, SC_KEYMENU, false, true},
                                     Seen{WM_SYSKEYUP, VK_MENU, false, true}, Seen{WM_KEYUP, VK_RETURN, false, false}));
    DestroyWindow(window);
}

TEST_F(GlfwDesktop, AnEventSetOnAnotherThreadEndsTheWindowSystemsWait)
{
    HWND window = createWindow(L"Quillmere wait test");
    ASSERT_NE(window, nullptr);
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Resets itself and starts unset, so the wait can't succeed before the thread has set it.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread setter([event] {
        // Gives the main thread time to enter its wait, so that the event has to end a wait
        // already under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(event);
    });
    // An X event that brings no message may end a wait early: wait again
    // until the event is seen. The wait that sees it ends when the event is
    // set, long before its 20 s are up.
    DWORD result = WAIT_TIMEOUT;
    auto waitStart = std::chrono::steady_clock::now();
    for (int wait = 0; wait < 100 && result == WAIT_TIMEOUT; ++wait) {
        // Restarted for each wait, so that time spent in waits that ended early doesn't count.
        waitStart = std::chrono::steady_clock::now();
        result = MsgWaitForMultipleObjects(1, &event, FALSE, 20000, 0);
    }
    auto waited = std::chrono::steady_clock::now() - waitStart;
    // Joined before the handle is closed, because the thread still uses the event. A thread left
    // joinable would end the program when it is destroyed.
    setter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // The result alone doesn't show when the wait ended. The limit lies far above the 20 ms delay
    // and well below the 20 s timeout, so a slow machine passes and a missed wake-up doesn't.
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the wait lasted until its timeout";
    CloseHandle(event);
    DestroyWindow(window);
}

} // namespace
