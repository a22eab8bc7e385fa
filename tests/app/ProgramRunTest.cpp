// The program itself on the real window system (Xvfb in CI), from a data
// folder laid out as the install does: the splash, the main menu, and the
// window's close ending the loop with the settings written.
#include "Startup.h"

#include "CCEGLView.h"
#include "CCUserDefault.h"
#include "LaunchContext.h"
#include "QMMainMenu.h"
#include "ScreenMetrics.h"
#include "TempDir.h"

#include "cocos2d.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

TEST(ProgramRunTest, SplashThenMainMenuAndTheCloseEndsTheLoopWithTheSettingsWritten)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    qmtest::TempDir data;
    layOutDataFolder(data.path());
    qmtest::ScopedChdir inData(data.path());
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
    EXPECT_TRUE(watcher->sawMainMenu) << "the main menu did not come";
    CCScheduler::sharedScheduler()->unscheduleAllSelectors();
    CCScheduler::sharedScheduler()->setTimeScale(1.0f);
    watcher->release();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(screenMetrics().windowWidth, 1152);
    EXPECT_EQ(screenMetrics().windowHeight, 720);
    EXPECT_EQ(LaunchContext::instance().launchName, "Quillmere");
    // What the start-up stored is in the file the loop's end wrote.
    const std::string written = readFile(settingsFile);
    for (const char* entry : {"<volume>3</volume>", "<isFirstLaunch>true</isFirstLaunch>",
                              "<btn_start_pad>7</btn_start_pad>", "<resolutionWidth>1152</resolutionWidth>"}) {
        EXPECT_NE(written.find(entry), std::string::npos) << entry << " not in\n" << written;
    }
    for (const char* name : {"achievements", "highscores", "missionunlock"}) {
        EXPECT_TRUE(fs::exists(name)) << name;
    }
}

} // namespace
