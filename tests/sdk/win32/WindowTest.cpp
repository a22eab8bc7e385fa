// Window classes and windows, styles, the GL context, the cursor, injected
// input, modules and the clock.
#include "Win32Fixture.h"

#include <algorithm>

namespace {

using namespace win32test;
using ::testing::ElementsAre;

// Follows one class from its registration in SetUp to its removal. The record is not cleared on
// the way, so it also shows that creating a hidden window tells the procedure nothing before
// WM_DESTROY.
TEST_F(FakeDesktop, AClassRegistersOnceAndGoesOnlyWithoutWindows)
{
    WNDCLASSW again{};
    again.lpfnWndProc = recordingProcedure;
    again.lpszClassName = L"testclass"; // names ignore case
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    EXPECT_EQ(CreateWindowExW(0, L"Unknown", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    HWND window = createWindow();
    EXPECT_EQ(FindWindowW(L"TESTCLASS", nullptr), window);
    // A title, when given, must match as well as the class; null accepts whatever title the window
    // has.
    EXPECT_EQ(FindWindowW(L"TestClass", L"Other"), nullptr);
    // There is no taskbar window to find, so a program looking for one gets null.
    EXPECT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
    // The class holds the procedure its windows use, so it stays until the last of them is
    // destroyed. The final call fails because the name is no longer registered.
    EXPECT_FALSE(UnregisterClassW(L"TestClass", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_THAT(messagesOf(received), ElementsAre(WM_DESTROY, WM_NCDESTROY));
    EXPECT_TRUE(UnregisterClassW(L"TestClass", nullptr));
    EXPECT_FALSE(UnregisterClassW(L"TestClass", nullptr));
}

TEST_F(FakeDesktop, CreateWindowWithoutADisplayFails)
{
    // The backend shares this script, so the change counts although the backend is already
    // installed. The class exists, which leaves the display as the only cause of failure.
    script->displayAvailable = false;
    EXPECT_EQ(CreateWindowExW(0, L"TestClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(FakeDesktop, WindowsAreHiddenUntilShownAndFollowTheirRecord)
{
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"TestClass", L"T\u00eftle", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                  0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The display is opened for the first window, not when the class is registered. A size of 0 x
    // 0 is raised to 1 x 1 for the window system only.
    EXPECT_THAT(script->calls, ElementsAre("open", "create 1 1x1 at 0,0 hidden decorated"));
    RECT rect{};
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, 0); // as asked, though the real window is 1 x 1
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE), LONG(WS_EX_APPWINDOW));

    RECT wanted{0, 0, 1024, 768};
    ASSERT_TRUE(AdjustWindowRectEx(&wanted, WS_POPUP | WS_CAPTION, FALSE, 0));
    EXPECT_EQ(wanted.right, 1024); // the frame lies outside the client area
    size_t first = script->calls.size();
    // Each flag switches off one half of the call, so the zeros passed for the other half are
    // ignored: the first call only resizes and the second only moves.
    SetWindowPos(window, nullptr, 0, 0, 1024, 768, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(window, nullptr, 128, 100, 0, 0, SWP_NOSIZE);
    // The result tells whether the window was visible before, not whether the call worked. The
    // second call changes nothing and so leaves no second "show 1" in the log.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_THAT(callsSince(first), ElementsAre("resize 1 1024x768", "move 1 128,100", "show 1"));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 128);
    // The top of 100 plus the height of 768. No frame is added, so the window's corner is also the
    // origin for the point below: 10 + 128 and 20 + 100.
    EXPECT_EQ(rect.bottom, 868);
    POINT point{10, 20};
    ASSERT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point.x, 138);
    EXPECT_EQ(point.y, 120);
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 10);
    EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & LONG(WS_VISIBLE), 0);

    // The frame follows WS_CAPTION once the frame is said to have changed.
    first = script->calls.size();
    LONG style = GetWindowLongW(window, GWL_STYLE);
    // The other style bits are kept, WS_VISIBLE among them, so only the frame differs between the
    // two calls.
    SetWindowLongW(window, GWL_STYLE, LONG(DWORD(style) & ~(WS_CAPTION | WS_SYSMENU)));
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
    SetWindowLongW(window, GWL_STYLE, style);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
    EXPECT_THAT(callsSince(first), ElementsAre("undecorate 1", "decorate 1"));
}

TEST_F(FakeDesktop, SizeChangesAndMinimisingReachTheProcedureOnceEach)
{
    HWND window = createWindow();
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE);
    win32::Event size;
    size.kind = win32::Event::Kind::Size;
    size.width = 800;
    size.height = 600;
    queue(size); // the window system confirms the size: not told again
    // Minimising is reported by this call and again by the window system's event, but the
    // procedure must hear of it once.
    ShowWindow(window, SW_SHOWMINIMIZED);
    win32::Event iconified;
    iconified.kind = win32::Event::Kind::Iconify;
    iconified.on = true;
    queue(iconified);
    drain();
    // The queue holds its own copy of the event, so the same object can be changed and queued
    // again.
    iconified.on = false;
    queue(iconified); // the user restores it
    drain();
    std::vector<std::pair<WPARAM, LPARAM>> sizes;
    for (const Received& r : received) {
        if (r.message == WM_SIZE) {
            sizes.push_back({r.wParam, r.lParam});
        }
    }
    // In order: showing the window, the resize, minimising with a size of 0, and restoring. The
    // last one has 800 x 600 again, so the size survives being minimised.
    EXPECT_THAT(sizes, ElementsAre(std::make_pair(SIZE_RESTORED, MAKELPARAM(640, 480)),
                                   std::make_pair(SIZE_RESTORED, MAKELPARAM(800, 600)),
                                   std::make_pair(SIZE_MINIMIZED, LPARAM(0)),
                                   std::make_pair(SIZE_RESTORED, MAKELPARAM(800, 600))));
    EXPECT_THAT(script->calls, ::testing::Contains("iconify 1"));
}

TEST_F(FakeDesktop, TheGlContextNeedsThePixelFormatAndIsReleasedBeforeItsWindow)
{
    HWND window = createWindow();
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    EXPECT_EQ(sizeof pfd, 40u);
    // No pixel format has been set yet, so there is nothing to create a context for. Format 1 is
    // the only one offered, and any other number is refused.
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    int format = ChoosePixelFormat(dc, &pfd);
    EXPECT_EQ(format, 1);
    EXPECT_FALSE(SetPixelFormat(dc, 2, &pfd));
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    // A window has one context at a time; a second is refused while the first exists.
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    size_t first = script->calls.size();
    EXPECT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglMakeCurrent(dc, context));
    // The context is current when it is deleted, so it is released first. That is the last
    // "current 0" in the log, and the refused calls after it add nothing.
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_FALSE(SwapBuffers(dc));
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // The number is that of the window whose context is made current, with 0 for none.
    EXPECT_THAT(callsSince(first), ElementsAre("current 1", "swap 1", "current 0", "current 1", "current 0"));

    pfd.iPixelType = 1; // colour index
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 0);

    // The comma sets the format first and then yields the new context, which is possible again
    // because the earlier one was deleted.
    HGLRC again = (SetPixelFormat(dc, 1, &pfd), wglCreateContext(dc));
    ASSERT_TRUE(wglMakeCurrent(dc, again));
    first = script->calls.size();
    DestroyWindow(window);
    // The context must let go before its window disappears, so the order of these two calls
    // matters.
    EXPECT_THAT(callsSince(first), ElementsAre("current 0", "destroy 1"));
    EXPECT_EQ(GetDC(window), nullptr);
}

TEST_F(FakeDesktop, ShowCursorKeepsACountAndHidesAtBelowZero)
{
    HWND window = createWindow();
    size_t first = script->calls.size();
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    // The window system hears of the cursor only when the count crosses between 0 and -1. The
    // seven calls give -1, -2, -1, 0, 1, 0, -1, which cross three times.
    EXPECT_THAT(callsSince(first), ElementsAre("cursor-hide 1", "cursor-show 1", "cursor-hide 1"));
    (void)window;
    // The count is at -1 here, so a window created now must start with its cursor hidden; it
    // cannot rely on an earlier call.
    CreateWindowExW(0, L"TestClass", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(script->calls.back(), "create 2 5x5 at 0,0 hidden undecorated no-cursor");
}

TEST_F(FakeDesktop, CursorPositionsAreScreenCoordinates)
{
    POINT point{};
    EXPECT_FALSE(SetCursorPos(10, 10)); // no window to move it in
    HWND window = createWindow();
    SetWindowPos(window, nullptr, 100, 200, 0, 0, SWP_NOSIZE);
    ASSERT_TRUE(SetCursorPos(150, 260));
    // The backend works in client coordinates: 150 - 100 and 260 - 200. Reading goes the other
    // way, 7 + 100 and 8 + 200.
    EXPECT_EQ(script->calls.back(), "cursor-move 1 50,60");
    script->cursor[1] = {7, 8};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 107);
    EXPECT_EQ(point.y, 208);

    // The result is the previous owner of the capture, so null is no failure here.
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FakeDesktop, SendInputInjectsOnlyAZeroMouseMove)
{
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    inputs[1] = inputs[0];
    EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
    // A move by 0,0 shifts nothing, but each one accepted resets the screen saver.
    EXPECT_EQ(std::count(script->calls.begin(), script->calls.end(), "screensaver-reset"), 2);
    inputs[1].mi.dx = 3;
    // The first input is still carried out and counted; the second, with a real distance, is
    // refused. A wrong structure size rejects the whole call.
    EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 1u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SendInput(1, inputs, 12), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Win32Modules, TouchFunctionsAreAbsent)
{
    HMODULE user32 = GetModuleHandleA("User32.dll");
    ASSERT_NE(user32, nullptr);
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("missing.dll"), nullptr);
    // Programs that look these functions up at run time must find null and do without touch input.
    EXPECT_EQ(GetProcAddress(user32, "GetTouchInputInfo"), nullptr);
    EXPECT_EQ(GetProcAddress(user32, "CloseTouchInputHandle"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

TEST(Win32Clock, CounterIsMonotonicNanosecondsAndTicksAreMilliseconds)
{
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    LARGE_INTEGER before{};
    LARGE_INTEGER after{};
    QueryPerformanceCounter(&before);
    DWORD ticks = GetTickCount();
    Sleep(0);
    Sleep(5);
    QueryPerformanceCounter(&after);
    EXPECT_GE(after.QuadPart - before.QuadPart, 5000000);
    // The unsigned difference stays right even if the tick count wraps between the two readings.
    // One millisecond less than was slept is tolerated.
    EXPECT_GE(GetTickCount() - ticks, 4u);
}

// A clock that moves only when told to. Each sleep adds one extra nanosecond, so that even
// Sleep(0) leaves a trace. The time belongs to the test and must outlive the installed clock.
class StepClock : public win32::Clock {
public:
    explicit StepClock(int64_t* now) : now_(now) {}
    int64_t nanoseconds() override { return *now_; }
    void sleep(uint32_t milliseconds) override { *now_ += int64_t(milliseconds) * 1000000 + 1; }

private:
    int64_t* now_;
};

TEST(Win32Clock, AnInstalledClockDrivesEveryTimingCall)
{
    // In milliseconds this is 2^32 + 7, which GetTickCount reduces to 7, while the performance
    // counter gives all of it.
    int64_t now = 4294967296LL * 1000000 + 7000000; // ticks wrap at 2^32 ms
    win32::installClock(std::make_unique<StepClock>(&now));
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count.QuadPart, now);
    EXPECT_EQ(GetTickCount(), 7u);
    Sleep(0);
    // The start was a whole number of milliseconds, so a remainder of 1 shows that Sleep(0)
    // reached the installed clock once.
    EXPECT_EQ(now % 1000000, 1);
    // Null brings back the default clock. It has to happen before the local variable that the
    // StepClock points to goes away, or later tests would read through a dangling pointer.
    win32::installClock(nullptr);
    QueryPerformanceCounter(&count);
    EXPECT_NE(count.QuadPart, now);
}

} // namespace
