// The GL view on the real window system: GLFW on the X server (Xvfb in CI),
// with keys injected through the X server by xdotool.
#include "CCUserDefault.h"
#include "EmulatorHost.h"
#include "SettingsKeys.h"
#include "ShellFixture.h"
#include "StubGame.h"

#include <GL/gl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using cocos2d::CCEGLView;
using shelltest::ShellFixture;
using ::testing::Contains;

// Keeps the recorder and text sink of the base fixture but swaps its fake backend for the GLFW
// one; the base tear-down puts a fake back.
class XViewTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Xvfb refuses connections for a moment while it resets after its
        // last client left: try for a while.
        for (int attempt = 0; attempt < 40; ++attempt) {
            // Each attempt installs a new backend and takes a primary monitor as the sign that the
            // display is open. Forty attempts 50 ms apart give the server about two seconds;
            // without DISPLAY there is nothing to wait for, and the test is skipped below.
            win32::installBackend(win32::makeGlfwBackend());
            if (MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY) != nullptr || std::getenv("DISPLAY") == nullptr) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY) == nullptr) {
            GTEST_SKIP() << "no X display can be opened";
        }
        // The process id lets xdotool pick out this run's window when several runs share a
        // display.
        title = L"QuillmereView" + std::to_wstring(getpid());
    }

    CCEGLView* createView(int width, int height, bool fullScreen)
    {
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFullScreenRequested(fullScreen);
        EXPECT_TRUE(view->Create(title.c_str(), width, height));
        return view;
    }

    // Takes messages as the loop does until `done` or the time is up.
    void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds most = std::chrono::seconds(5))
    {
        // `done` is asked before each message, so those behind the one that fulfilled it stay
        // queued. Polling instead of waiting keeps the time limit even when no message comes.
        // Nothing tells the caller which of the two ended the loop, so the test has to check for
        // itself.
        auto deadline = std::chrono::steady_clock::now() + most;
        MSG msg{};
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    bool logged(const std::string& line) const
    {
        // Searches the recorder's lines, not the base fixture's `logged` list, which this name
        // hides here.
        return std::find(parts.log.begin(), parts.log.end(), line) != parts.log.end();
    }

    std::wstring title;
};

TEST_F(XViewTest, CreateDrawsAndSwapsAndARefusedFullScreenLeavesAWindow)
{
    // No display mode of this size exists: the window is made as a window.
    CCEGLView* view = createView(1000, 700, true);
    HWND window = view->getHWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(view->isFullScreen());
    // The default passed is true, so a false can only be a stored value: the refusal was written
    // to the settings.
    EXPECT_FALSE(cocos2d::CCUserDefault::sharedUserDefault()->getBoolForKey(SettingsKey::kFullScreen, true));
    ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(view->hasGLContext());
    ASSERT_NE(glGetString(GL_VERSION), nullptr);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the swap, because the back buffer's content is undefined after it. The array
    // starts at zero, so a read that does nothing cannot pass as green.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    view->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The toggle at that size is refused too.
    cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey(SettingsKey::kFullScreen, true);
    // The setting was put back to true just above, so the false checked below comes from this
    // second refusal and not from the first.
    view->setFullScreenRequested(true);
    view->resize(1000, 700);
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_FALSE(cocos2d::CCUserDefault::sharedUserDefault()->getBoolForKey(SettingsKey::kFullScreen, true));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1000);
    EXPECT_EQ(client.bottom, 700);
}

TEST_F(XViewTest, KeysFromTheXServerReachTheKeypadAndTextInput)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    CCEGLView* view = createView(320, 240, false);
    ShowWindow(view->getHWnd(), SW_SHOW);
    // The condition never holds, so this pumps for the full 200 ms.
    pumpUntil([] { return false; }, std::chrono::milliseconds(200)); // the window maps
    parts.log.clear();
    // The pattern is anchored at both ends, so id 12 does not also match a window of process 123.
    // `%1` is the first window the search found.
    std::string command = "xdotool search --name '^QuillmereView" + std::to_string(getpid()) +
                          "$' key --window %1 --delay 20 a shift+F1 F2 BackSpace";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // BackSpace is sent last, so its "delete" means that the keys before it have been handled too.
    pumpUntil([this] { return logged("delete"); });
    std::vector<std::string> seen;
    for (const std::string& line : parts.log) {
        // Keeps the three kinds of line in the order they came; the recorder's other lines, such
        // as "key-table", would break the exact match.
        if (line.rfind("text", 0) == 0 || line.rfind("keypad", 0) == 0 || line == "delete") {
            seen.push_back(line);
        }
    }
    EXPECT_THAT(seen, ::testing::ElementsAre("text a", "keypad 1", "delete")) << "F2 without Shift sends nothing";
}

// A game object that notes its save and load requests.
class SaveSlotGame : public qmtest::StubGame {
public:
    SaveSlotGame() : StubGame(8, 8) {}
    bool saveState(const uint8_t* slot, void*, int) override
    {
        // The slot number is read through the pointer during the call, so the list does not depend
        // on the caller's memory.
        requests.push_back("save " + std::to_string(*slot));
        return true;
    }
    bool loadState(const uint8_t* slot, int, int) override
    {
        requests.push_back("load " + std::to_string(*slot));
        return false;
    }
    std::vector<std::string> requests;
};

TEST_F(XViewTest, DuringPlayADigitLoadsAndShiftWithADigitSavesWhenSaveStatesIsTwo)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    // The program's own parts, and a game that is running.
    setShellParts(nullptr);
    // Static because the host is given its address and the test never detaches it. On a repeated
    // run in the same process the host may still have it, hence the check before attaching.
    static SaveSlotGame game;
    EmulatorHost& host = EmulatorHost::instance();
    if (host.game() == nullptr) {
        host.attachGame(&game);
    }
    auto* playing = dynamic_cast<SaveSlotGame*>(host.game());
    ASSERT_NE(playing, nullptr);
    // The object outlives a run, so requests of an earlier one could still be listed.
    playing->requests.clear();
    host.stopped = false;
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("saveStates", 2);

    CCEGLView* view = createView(320, 240, false);
    ShowWindow(view->getHWnd(), SW_SHOW);
    pumpUntil([] { return false; }, std::chrono::milliseconds(200)); // the window maps
    const std::string window = "--window %1 ";
    // Shift is held by a keydown and keyup pair around the 4, while 3 and KP_5 are plain presses;
    // KP_5 shows that a digit of the number pad counts as well. Each chained command needs its own
    // `--window`.
    std::string command = "xdotool search --name '^QuillmereView" + std::to_string(getpid()) + "$' key " + window +
                          "--delay 20 3 KP_5 keydown " + window + "Shift_L keydown " + window + "4 keyup " + window +
                          "4 keyup " + window + "Shift_L";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // In game mode the loop hands every message to the game input handler
    // before dispatching it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG msg{};
    // Ends at the third request or after five seconds; if one is missing, the comparison below
    // shows which ones came.
    while (playing->requests.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            shellParts().handleGameWindowMessage(msg);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The host and the settings are shared by the whole process, so both are put back for later
    // tests.
    host.stopped = true;
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("saveStates", 0);
    EXPECT_THAT(playing->requests, ::testing::ElementsAre("load 3", "load 5", "save 4"));
}

} // namespace
