// Display modes, display devices and monitors over a scripted monitor list,
// and the desktop mode restored on the ways out of the process.
#include "TempDir.h"
#include "Win32Fixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace win32test;
using ::testing::ElementsAre;

// The refresh rate is left out of dmFields, so a caller that wants one has to set both the value
// and its flag. dmSize has to be filled in because a mode with another size is refused.
DEVMODEW modeOf(DWORD width, DWORD height, DWORD bits = 32)
{
    DEVMODEW mode{};
    mode.dmSize = DEVMODEW_WINDOWS_SIZE;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = bits;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    return mode;
}

TEST_F(FakeDesktop, ChangeDisplaySettingsTakesOnlyAnExactMatchAmongTheModes)
{
    // A frequency of 0 means that the test leaves the field unmarked, not that it asks for 0 Hz.
    struct Case {
        DWORD width, height, bits, frequency;
        DWORD flags;
        LONG result;
        const char* call; // what the window system is asked, "" for nothing
    };
    // Size, depth and a given rate must all match a listed mode: 601 lines, 16 bits or 85 Hz are
    // each refused and nothing is rounded. Without a rate, or with 1, the 60 Hz mode is chosen
    // even where 75 Hz exists. CDS_TEST gives the same verdict as a real switch but asks nothing
    // of the window system.
    const Case cases[] = {
        {800, 600, 32, 0, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, "fullscreen 1 800x600@60"},
        {1280, 1024, 32, 0, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, "fullscreen 1 1280x1024@60"}, // desktop rate
        {1280, 1024, 32, 75, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, "fullscreen 1 1280x1024@75"},
        {1280, 1024, 32, 1, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, "fullscreen 1 1280x1024@60"}, // 1: default
        {1000, 700, 32, 0, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, ""},
        {800, 601, 32, 0, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, ""},
        {800, 600, 16, 0, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, ""},
        {800, 600, 32, 85, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, ""},
        {800, 600, 32, 0, CDS_TEST, DISP_CHANGE_SUCCESSFUL, ""},
        {1000, 700, 32, 0, CDS_TEST, DISP_CHANGE_BADMODE, ""},
        {800, 600, 32, 0, 0x100, DISP_CHANGE_BADFLAGS, ""},
    };
    // The window has to be on screen first, since a switch made without a visible window is put
    // off until one shows.
    HWND window = createWindow();
    ShowWindow(window, SW_SHOW);
    for (const Case& c : cases) {
        DEVMODEW mode = modeOf(c.width, c.height, c.bits);
        if (c.frequency) {
            mode.dmFields |= DM_DISPLAYFREQUENCY;
            mode.dmDisplayFrequency = c.frequency;
        }
        // Remembers how long the call log is, so that only the calls made by this case are
        // compared.
        size_t first = script->calls.size();
        EXPECT_EQ(ChangeDisplaySettingsW(&mode, c.flags), c.result) << c.width << "x" << c.height;
        std::vector<std::string> calls = callsSince(first);
        if (*c.call) {
            EXPECT_THAT(calls, ElementsAre(c.call)) << c.width << "x" << c.height;
        } else {
            EXPECT_TRUE(calls.empty()) << c.width << "x" << c.height;
        }
        size_t restoreFrom = script->calls.size();
        // A null mode goes back to the desktop mode, so each case starts from the same state. It
        // succeeds even when the case switched nothing, and after a switch the window gets back
        // its 640x480 size.
        EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        if (*c.call) {
            EXPECT_THAT(callsSince(restoreFrom), ElementsAre("windowed 1 640x480 at 0,0"));
        }
    }
    // The resolution is one of the listed ones, so only the wrong structure size can be the reason
    // for the refusal.
    DEVMODEW wrongSize = modeOf(800, 600);
    wrongSize.dmSize = 100;
    EXPECT_EQ(ChangeDisplaySettingsW(&wrongSize, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}

TEST_F(FakeDesktop, ASwitchBeforeTheWindowShowsTakesEffectWhenItShows)
{
    DEVMODEW mode = modeOf(1024, 768);
    // There is no window yet, so the request can only be accepted and remembered.
    ASSERT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    HWND window = createWindow(WS_POPUP, 0, 0);
    size_t first = script->calls.size();
    SetWindowPos(window, nullptr, 0, 0, 1024, 768, SWP_NOMOVE);
    ShowWindow(window, SW_SHOW);
    // The order matters: the window takes its size, then shows, and only then goes full screen
    // with the mode remembered from before.
    EXPECT_THAT(callsSince(first), ElementsAre("resize 1 1024x768", "show 1", "fullscreen 1 1024x768@60"));

    // On the monitor the record follows the program, the window system's window the mode.
    first = script->calls.size();
    // While the mode is shown, the program's new position and size are only recorded. The window
    // system is not asked, or it would pull the window out of full screen.
    SetWindowPos(window, nullptr, 5, 5, 800, 600, 0);
    win32::Event size;
    // The window system reports the size of the mode it shows. This must not overwrite the 800x600
    // the program has set, which GetClientRect checks below.
    size.kind = win32::Event::Kind::Size;
    size.width = 1024;
    size.height = 768;
    queue(size);
    drain();
    EXPECT_TRUE(callsSince(first).empty());
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 800);
    DEVMODEW other = modeOf(800, 600);
    ASSERT_EQ(ChangeDisplaySettingsW(&other, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // Asking again for the mode already on screen succeeds without a call, which is why the list
    // below holds one full-screen entry and not two.
    ASSERT_EQ(ChangeDisplaySettingsW(&other, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL); // already shown
    ChangeDisplaySettingsW(nullptr, 0);
    // Leaving uses the recorded rectangle: the 800x600 at 5,5 set during full screen, not the
    // reported 1024x768.
    EXPECT_THAT(callsSince(first), ElementsAre("fullscreen 1 800x600@60", "windowed 1 800x600 at 5,5"));
}

TEST_F(FakeDesktop, NoMonitorFailsTheSwitch)
{
    // With the list emptied, a mode that is otherwise valid has nowhere to be shown. The primary
    // fallback and the device list come up empty too.
    script->monitors.clear();
    DEVMODEW mode = modeOf(800, 600);
    EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), nullptr);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
}

TEST_F(FakeDesktop, EnumDisplaySettingsListsTheScriptedModesAndTheCurrentOne)
{
    // Stands to the right of the 1280 wide primary monitor. Its 50 Hz and 1920 width occur nowhere
    // on the first one, so answers from the wrong monitor are noticed.
    win32::Monitor second;
    second.x = 1280;
    second.desktopMode = {1920, 1080, 8, 8, 8, 50};
    second.modes = {{1920, 1080, 8, 8, 8, 50}};
    second.workWidth = 1920;
    second.workHeight = 1080;
    script->monitors.push_back(second);

    std::vector<std::string> listed;
    DEVMODEW mode{};
    // Has no end condition of its own: the call fails at the first index past the last mode. The
    // structure is cleared each round so that no value is left over from the mode before.
    for (DWORD i = 0;; ++i) {
        mode = {};
        mode.dmSize = DEVMODEW_WINDOWS_SIZE;
        if (!EnumDisplaySettingsW(L"\\\\.\\DISPLAY1", i, &mode)) {
            break;
        }
        EXPECT_EQ(mode.dmBitsPerPel, 32u);
        listed.push_back(std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) + "@" +
                         std::to_string(mode.dmDisplayFrequency));
    }
    EXPECT_THAT(listed, ElementsAre("640x480@60", "800x600@60", "1024x768@60", "1280x1024@60", "1280x1024@75"));
    // Two monitors are scripted, so a third device name is unknown even at index 0.
    EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY3", 0, &mode));

    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    DEVMODEW wanted = modeOf(800, 600);
    // Separates the two special indices: after the switch the current settings give 800, while the
    // registry settings keep the desktop's 1280. The second monitor still reports its own 1920,
    // because the switch concerns the primary one.
    ASSERT_EQ(ChangeDisplaySettingsW(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 800u);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_REGISTRY_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1920u);
    EXPECT_EQ(mode.dmDisplayFrequency, 50u);

    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    std::vector<DWORD> flags;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        flags.push_back(device.StateFlags);
    }
    EXPECT_THAT(flags, ElementsAre(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE,
                                   DISPLAY_DEVICE_ATTACHED_TO_DESKTOP));
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 1, &device, 0));
    EXPECT_STREQ(device.DeviceName, L"\\\\.\\DISPLAY2");
    // Too small for the structure, so the call is refused although device 0 exists.
    device.cb = 4;
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
}

TEST_F(FakeDesktop, MonitorOfAWindowAndItsInformation)
{
    // Covers x from 1280 up to 3200. The work area is 40 lines shorter than the monitor, so mixing
    // up the two rectangles would show.
    win32::Monitor second;
    second.x = 1280;
    second.desktopMode = {1920, 1080, 8, 8, 8, 60};
    second.workX = 1280;
    second.workWidth = 1920;
    second.workHeight = 1040;
    script->monitors.push_back(second);

    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.rcMonitor.right, 1280);
    EXPECT_EQ(info.rcMonitor.bottom, 1024);
    EXPECT_EQ(info.rcWork.bottom, 1000);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    // No window lies on no monitor. The answer then depends on the flag alone: null here, the
    // primary monitor in the call above.
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);

    HWND window = createWindow();
    // SWP_NOSIZE makes the two zero sizes count for nothing. The left edge at 2000 lies between
    // 1280 and 3200, so the window belongs to the second monitor.
    SetWindowPos(window, nullptr, 2000, 100, 0, 0, SWP_NOSIZE);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcMonitor.left, 1280);
    EXPECT_EQ(info.rcWork.bottom, 1040);
    EXPECT_EQ(info.dwFlags, 0u);

    RECT desktopRect{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktopRect));
    // The desktop window has the size of the primary monitor, not of both together, which would
    // reach to 3200.
    EXPECT_EQ(desktopRect.right, 1280);
    info.cbSize = 12;
    EXPECT_FALSE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info));
}

// The process ends with a full-screen mode switched: the desktop mode comes back.
void endWithModeSwitched(const std::string& marker, const std::function<void()>& end, bool leaveFirst)
{
    auto script = std::make_shared<win32::FakeBackend::Script>();
    // The script's memory is lost with the child, so the backend reports a restored mode through a
    // file at this path, which the parent can look for afterwards.
    script->restoreMarker = marker;
    win32::installBackend(std::make_unique<win32::FakeBackend>(script));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"Exit";
    RegisterClassW(&windowClass);
    // Visible from the start, so the switch that follows takes effect at once and there is
    // something to restore.
    HWND window =
        CreateWindowExW(0, L"Exit", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    DEVMODEW mode = modeOf(800, 600);
    ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    if (leaveFirst) {
        ChangeDisplaySettingsW(nullptr, 0);
    }
    (void)window;
    end();
}

TEST(DisplayRestore, EveryWayOutOfTheProcessGivesTheDesktopItsModeBack)
{
    qmtest::TempDir dir;
    const std::string marker = (dir / "restored").string();
    EXPECT_EXIT(endWithModeSwitched(
                    marker, [] { std::exit(4); }, false),
                ::testing::ExitedWithCode(4), "");
    EXPECT_TRUE(std::filesystem::exists(marker));
    // The marker is removed after each case, or the file from one way out would make the next one
    // pass.
    std::filesystem::remove(marker);
    // The mode must come back and the process must still die of the signal: a handler that
    // restored and then exited with a code would not satisfy KilledBySignal.
    EXPECT_EXIT(endWithModeSwitched(
                    marker, [] { std::raise(SIGTERM); }, false),
                ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
    // What the display-connection handler does before Xlib ends the process.
    EXPECT_EXIT(endWithModeSwitched(
                    marker,
                    [] {
                        // _Exit runs no exit handlers and no destructors, so the marker can only
                        // come from this direct call.
                        win32::restoreDisplayNow();
                        std::_Exit(5);
                    },
                    false),
                ::testing::ExitedWithCode(5), "");
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
    // Back in a window: nothing to restore.
    EXPECT_EXIT(endWithModeSwitched(
                    marker, [] { std::exit(4); }, true),
                ::testing::ExitedWithCode(4), "");
    // Same exit and same code as the first case, but the mode was already given back, so leaving
    // the process must not restore a second time.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
