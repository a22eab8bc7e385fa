// The screens as the program links them, over the demo data: after each way
// back (the settings screen to the pause menu's game or to the main menu, the
// controls screen to the settings, the level select to the main menu) the
// screen then on stage answers its keys, through the key table, exactly as at
// its first opening.
#include "MenuScreenFixture.h"

#include "CCApplication.h"
#include "DisplayModes.h"
#include "EmuSceneLinks.h"
#include "EmulatorHandler.h"
#include "KeyPress.h"
#include "LayerCleanup.h"
#include "OneShotScheduler.h"
#include "QMControlsSettings.h"
#include "QMEmuScene.h"
#include "QMMainMenu.h"
#include "QMSelectMode.h"
#include "QMSettings.h"
#include "Win32Backend.h"
#include "Win32FakeBackend.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using namespace cocos2d;

// The host's start protocol, without a game.
class IdleHost : public EmuSceneHost {
public:
    bool restartRequested() override { return restart; }
    void requestRestart() override { restart = true; }
    void pause() override {}
    void startEmulation() override {}
    int32_t difficulty() override { return 1; }

    bool restart = false;
};

class ScreenReturnKeysTest : public menutest::MenuDemoDataTest {
protected:
    void SetUp() override
    {
        MenuDemoDataTest::SetUp();
        static const bool installed = [] {
            installOneShotScheduler();
            installLayerCleanup();
            return true;
        }();
        (void)installed;
        useDisplay();
        for (const auto& [key, code] : {std::pair{"pad_up_keyboard", VK_UP},
                                        {"pad_down_keyboard", VK_DOWN},
                                        {"pad_left_keyboard", VK_LEFT},
                                        {"pad_right_keyboard", VK_RIGHT},
                                        {"btn_a_keyboard", VK_CONTROL}}) {
            settings()->setIntegerForKey(key, code);
        }
        settings()->setIntegerForKey("resolutionWidth", 1280);
        settings()->setIntegerForKey("resolutionHeight", 720);
        setEmuSceneHost(&host);
        setEmuSceneExits({[] { return static_cast<CCLayer*>(QMMainMenu::node()); }, settingsScreen, {}, {}});
        setSettingsFactory(settingsScreen);
        SettingsLinks& links = settingsLinks();
        links.applyOptions = {};
        links.inGame = [] { return static_cast<CCLayer*>(QMEmuScene::node()); };
        controlsLinks().settings = settingsScreen;
    }

    void TearDown() override
    {
        CCDirector::sharedDirector()->purgeDirector();
        resetControlsLinks();
        resetSettingsLinks();
        setSettingsFactory({});
        setEmuSceneExits({[] { return static_cast<CCLayer*>(QMMainMenu::node()); }, {}, {}, {}});
        setEmuSceneHost(nullptr);
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
        forgetDisplayModes();
        MenuDemoDataTest::TearDown();
        EXPECT_EQ(currentEmulatorHandler, nullptr);
    }

    static CCLayer* settingsScreen() { return QMSettings::node(); }

    // One display whose modes include the stored window size.
    static void useDisplay()
    {
        auto script = std::make_shared<win32::FakeBackend::Script>();
        win32::Monitor monitor;
        for (const auto& [width, height] : {std::pair{1280, 720}, {1280, 1024}}) {
            win32::VideoMode mode;
            mode.width = width;
            mode.height = height;
            monitor.modes.push_back(mode);
        }
        monitor.desktopMode = monitor.modes.back();
        script->monitors = {monitor};
        win32::installBackend(std::make_unique<win32::FakeBackend>(script));
        forgetDisplayModes();
    }

    static void press(int code) { menutest::pressKey(code); }

    // Presses the keys and lets the next tick pass (which puts a new screen
    // on stage).
    void pressAndTick(std::initializer_list<int> codes)
    {
        for (int code : codes) {
            press(code);
        }
        frame();
    }

    // Where the pointer goes for down, up, up, down: a walk over the screen's
    // selection that comes back to where it started.
    std::vector<std::pair<int, int>> pointerWalk()
    {
        warps.clear();
        for (int code : {VK_DOWN, VK_UP, VK_UP, VK_DOWN}) {
            press(code);
        }
        return warps;
    }

    template <class Screen> Screen* onStage()
    {
        auto* screen = dynamic_cast<Screen*>(runningLayer());
        EXPECT_NE(screen, nullptr) << "on stage: "
                                   << (runningLayer() != nullptr ? typeid(*runningLayer()).name() : "nothing");
        return screen;
    }

    // The pause the host reports from a running chapter, and the menu the
    // tick after.
    QMEmuScene* pauseThePlay()
    {
        auto* scene = onStage<QMEmuScene>();
        EXPECT_TRUE(application.gameMode);
        application.leaveGameMode();
        if (scene != nullptr) {
            scene->pause();
        }
        frame();
        EXPECT_TRUE(scene != nullptr && scene->isMenuOpen());
        return scene;
    }

    CCApplication application;
    IdleHost host;
};

TEST_F(ScreenReturnKeysTest, ThePauseMenuAnswersItsKeysAfterTheSettingsScreensBack)
{
    changeScene(QMEmuScene::node(), false);
    frame();
    pauseThePlay();
    const std::vector<std::pair<int, int>> firstWalk = pointerWalk();
    ASSERT_EQ(firstWalk.size(), 4u);

    // Settings, then back: the game goes on, the pause menu is not shown.
    pressAndTick({VK_DOWN, VK_CONTROL});
    ASSERT_NE(onStage<QMSettings>(), nullptr);
    pressAndTick({VK_UP, VK_CONTROL});
    auto* scene = onStage<QMEmuScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isMenuOpen());
    EXPECT_FALSE(scene->getIsVisible());
    EXPECT_EQ(currentEmulatorHandler, scene);

    // Paused again: the same walk, and the quit item is reached.
    pauseThePlay();
    EXPECT_EQ(pointerWalk(), firstWalk);
    pressAndTick({VK_DOWN, VK_DOWN, VK_CONTROL});
    EXPECT_NE(onStage<QMMainMenu>(), nullptr);
    EXPECT_EQ(pointerWalk().size(), 4u) << "the main menu answers too";
}

TEST_F(ScreenReturnKeysTest, EachMenuScreenAnswersItsKeysAfterTheWayBack)
{
    changeScene(QMMainMenu::node(), true);
    frame();
    const std::vector<std::pair<int, int>> menuWalk = pointerWalk();
    ASSERT_EQ(menuWalk.size(), 4u);

    // Main menu -> settings -> controls -> settings -> main menu.
    pressAndTick({VK_DOWN, VK_CONTROL});
    ASSERT_NE(onStage<QMSettings>(), nullptr);
    const std::vector<std::pair<int, int>> settingsWalk = pointerWalk();
    ASSERT_EQ(settingsWalk.size(), 4u);
    pressAndTick({VK_RIGHT, VK_CONTROL});
    ASSERT_NE(onStage<QMControlsSettings>(), nullptr);
    pressAndTick({VK_UP, VK_CONTROL});
    ASSERT_NE(onStage<QMSettings>(), nullptr);
    EXPECT_EQ(pointerWalk(), settingsWalk) << "the settings screen after the controls screen";
    pressAndTick({VK_UP, VK_CONTROL});
    ASSERT_NE(onStage<QMMainMenu>(), nullptr);
    EXPECT_EQ(pointerWalk(), menuWalk) << "the main menu after the settings screen";

    // Main menu -> level select -> main menu.
    pressAndTick({VK_CONTROL});
    ASSERT_NE(onStage<QMSelectMode>(), nullptr);
    pressAndTick({VK_DOWN, VK_CONTROL});
    ASSERT_NE(onStage<QMMainMenu>(), nullptr);
    EXPECT_EQ(pointerWalk(), menuWalk) << "the main menu after the level select";
}

} // namespace
