// The program itself on the real window system (Xvfb in CI), from a data
// folder laid out as the install does: the splash, the main menu, and the
// window's close ending the loop with the settings written.
#include "Startup.h"

#include "CCEGLView.h"
#include "CCUserDefault.h"
#include "EmulatorHost.h"
#include "LaunchContext.h"
#include "QMMainMenu.h"
#include "ScreenMetrics.h"
#include "TempDir.h"
#include "Win32FakeBackend.h"

#include "cocos2d.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

// Closes the window (as its close button does) once the main menu runs, or
// when it has not come after a while.
class MainMenuWatcher : public CCObject {
public:
    static constexpr auto kPatience = std::chrono::seconds(30);

    void update(ccTime) override
    {
        if (closed) {
            return;
        }
        CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
        sawMainMenu = scene != nullptr && scene->getChildrenCount() == 1 &&
                      dynamic_cast<QMMainMenu*>(scene->getChildren()->objectAtIndex(0)) != nullptr;
        if (sawMainMenu || std::chrono::steady_clock::now() - started > kPatience) {
            closed = true;
            PostMessageW(CCEGLView::sharedOpenGLView()->getHWnd(), WM_CLOSE, 0, 0);
        }
    }

    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool sawMainMenu = false;
    bool closed = false;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The data folder: the demo data set, the menu strings and the shaders.
void layOutDataFolder(const fs::path& folder)
{
    const std::string command = std::string("\"") + QM_DEMO_DATA_PATH + "\" \"" + folder.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path source = QM_SOURCE_DIR;
    fs::copy(source / "ressources", folder / "ressources",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    for (const fs::directory_entry& shader : fs::directory_iterator(source / "shaders")) {
        fs::copy_file(shader.path(), folder / shader.path().filename());
    }
}

// Runs the checks in a child process, as the program runs once per process
// (its screen metrics, view and director are the process's); the child
// reports each failed check on its standard error.
using Failures = std::vector<std::string>;
void finishChild(const Failures& failures)
{
    for (const std::string& failure : failures) {
        std::fprintf(stderr, "%s\n", failure.c_str());
    }
    std::fflush(stderr);
    _exit(failures.empty() ? 0 : 1);
}

void check(Failures& failures, bool ok, const std::string& what)
{
    if (!ok) {
        failures.push_back(what);
    }
}

// Without a display: the monitor query fails (the stored size stays, however
// wide), no window can be made, and the program ends with -1.
Failures runWithoutDisplay()
{
    Failures failures;
    auto script = std::make_shared<win32::FakeBackend::Script>();
    script->displayAvailable = false;
    win32::installBackend(std::make_unique<win32::FakeBackend>(script));
    CCUserDefault::sharedUserDefault()->setIntegerForKey("resolutionWidth", 2560);
    CCUserDefault::sharedUserDefault()->setIntegerForKey("resolutionHeight", 1080);

    const int result = quillmereMain();
    check(failures, result == -1, "exit code " + std::to_string(result));
    check(failures, CCUserDefault::sharedUserDefault()->getIntegerForKey("resolutionWidth", 0) == 2560, "width");
    check(failures, CCUserDefault::sharedUserDefault()->getIntegerForKey("resolutionHeight", 0) == 1080, "height");
    check(failures, screenMetrics().windowWidth == 2560 && screenMetrics().windowHeight == 1080, "metrics");
    return failures;
}

Failures runToTheMainMenuAndClose()
{
    Failures failures;
    win32::installBackend(win32::makeGlfwBackend());
    // A window of a size the test chooses; full screen is the display's to
    // refuse, which is a separate matter.
    CCUserDefault::sharedUserDefault()->setBoolForKey("fullScreen", false);
    CCUserDefault::sharedUserDefault()->setIntegerForKey("resolutionWidth", 1152);
    CCUserDefault::sharedUserDefault()->setIntegerForKey("resolutionHeight", 720);
    CCUserDefault::sharedUserDefault()->flush();
    const std::string settingsFile = CCUserDefault::getXMLFilePath();

    auto* watcher = new MainMenuWatcher();
    const int result = quillmereMain([watcher] {
        // The splash's 7.5 s pass four times faster.
        CCScheduler::sharedScheduler()->setTimeScale(4.0f);
        CCScheduler::sharedScheduler()->scheduleUpdateForTarget(watcher, 0, false);
    });
    check(failures, watcher->sawMainMenu, "the main menu did not come");
    check(failures, EmulatorHost::instance().game() != nullptr, "no game object attached");
    check(failures, result == 0, "exit code " + std::to_string(result));
    check(failures, screenMetrics().windowWidth == 1152 && screenMetrics().windowHeight == 720, "metrics");
    check(failures, LaunchContext::instance().launchName == "Quillmere", "launch name");
    // What the start-up stored is in the file the loop's end wrote.
    const std::string written = readFile(settingsFile);
    for (const char* entry : {"<volume>3</volume>", "<isFirstLaunch>true</isFirstLaunch>",
                              "<btn_start_pad>7</btn_start_pad>", "<resolutionWidth>1152</resolutionWidth>"}) {
        check(failures, written.find(entry) != std::string::npos, std::string(entry) + " not in\n" + written);
    }
    for (const char* name : {"achievements", "highscores", "missionunlock"}) {
        check(failures, fs::exists(name), std::string(name) + " missing");
    }
    return failures;
}

TEST(ProgramRunTest, NoWindowEndsWithMinusOne)
{
    EXPECT_EXIT(finishChild(runWithoutDisplay()), ::testing::ExitedWithCode(0), "");
}

TEST(ProgramRunTest, SplashThenMainMenuAndTheCloseEndsTheLoopWithTheSettingsWritten)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    qmtest::TempDir data;
    layOutDataFolder(data.path());
    qmtest::ScopedChdir inData(data.path());
    EXPECT_EXIT(finishChild(runToTheMainMenuAndClose()), ::testing::ExitedWithCode(0), "");
}

} // namespace
