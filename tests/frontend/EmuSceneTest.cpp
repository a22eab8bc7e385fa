/*
 * Drives the in-game scene through a recording host, keypad, pointer and set of exit screens, and
 * checks its pause menu, its ways out, the saving of scores and achievements and the start of
 * play. A test builds a scene, runs main loop ticks so that postponed work happens, sends keys or
 * handler calls and compares the fixture's logs with the expected entries. Much of the state is
 * process-wide, such as the director, the current handler and the score arrays, so SetUp gives it
 * known values and TearDown removes the hooks and counts what is still alive.
 */
#include "QMEmuScene.h"

#include "AchievementRecords.h"
#include "CCApplication.h"
#include "CCUserDefault.h"
#include "EmuSceneLinks.h"
#include "KeyHandlerTable.h"
#include "KeyPress.h"
#include "LaunchContext.h"
#include "LayerCleanup.h"
#include "OneShotScheduler.h"
#include "ProgressFiles.h"
#include "QmLog.h"
#include "ScreenRenderer.h"
#include "SettingsFixture.h"
#include "SimpleAudioEngine.h"
#include "StringsLoader.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

// SetUp stores these codes as the key bindings, so a press with one of them reaches the scene as
// down, up or action.
constexpr int kDownKey = 40;
constexpr int kUpKey = 38;
constexpr int kActionKey = 17;
// Sizes of the generated pictures. The expected pointer positions are worked out from them, so a
// change here moves the expectations too.
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 40;
constexpr int kBackWidth = 200;
constexpr int kBackHeight = 120;

// The host's start protocol, written down.
class FakeHost : public EmuSceneHost {
public:
    bool restartRequested() override { return restart; }
    void requestRestart() override { restart = true; }
    void pause() override { calls.push_back("pause"); }
    void startEmulation() override { calls.push_back("startEmulation"); }
    int32_t difficulty() override { return difficultyParameter; }

    // While this is true, play begins without a pause of the host. When it is false, the host gets
    // a pause and the flag ends up true.
    bool restart = true;
    int32_t difficultyParameter = 1;
    std::vector<std::string> calls;
};

// Keeps what registers, as the program's dispatcher does: a registered layer
// stays alive.
class RetainingKeypad : public CCKeypadRegistry {
public:
    // The cast needs a delegate that is also a CCObject. Because of the extra reference, a scene
    // that leaves without switching its keypad off stays alive, and the count of living scenes
    // shows it.
    void addDelegate(CCKeypadDelegate* delegate) override
    {
        delegates.push_back(delegate);
        dynamic_cast<CCObject*>(delegate)->retain();
    }
    // Ignores a delegate that is not registered. The entry is erased ahead of the release, because
    // the release may destroy the object and the list must not keep a pointer to it.
    void removeDelegate(CCKeypadDelegate* delegate) override
    {
        auto found = std::find(delegates.begin(), delegates.end(), delegate);
        if (found != delegates.end()) {
            delegates.erase(found);
            dynamic_cast<CCObject*>(delegate)->release();
        }
    }
    std::vector<CCKeypadDelegate*> delegates;
};

// A screen the scene leaves for, telling which one it is.
class ExitScreen : public CCLayer {
public:
    explicit ExitScreen(std::string kind) : kind(std::move(kind)) {}
    static ExitScreen* make(const std::string& kind)
    {
        auto* screen = new ExitScreen(kind);
        screen->init();
        screen->autorelease();
        return screen;
    }
    std::string kind;
};

// An in-game scene that counts its living instances.
class TrackedScene : public QMEmuScene {
public:
    TrackedScene() { ++living; }
    ~TrackedScene() override { --living; }
    // Scenes constructed and not yet destroyed. It shows whether a replaced scene is really freed,
    // and it has to be back at 0 after each test.
    static int living;
};
int TrackedScene::living = 0;

// The in-game scene started through the base scene's own init.
class BaseStartedScene : public TrackedScene {
public:
    // The qualified call goes straight to the base init, so that start can be tested on an object
    // that is otherwise a full in-game scene.
    bool init() override { return CommonEmuScene::init(); }
};

// Surrounds the scene with recorders that append to the vectors below, so a test can compare both
// what happened and in which order.
class EmuSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the test creates anything, so an engine object that is made and not freed
        // shows up as a difference in TearDown.
        baseline = CCObject::liveObjectCount();
        // The program's scheduler and layer clean-up, installed for each test:
        // other screens' tests take them down again.
        installOneShotScheduler();
        installLayerCleanup();
        CCFileUtils::setResourcePath(resources.path().c_str());
        // Both log channels end in the same vector. The lambdas capture this fixture, so TearDown
        // has to remove them before it is destroyed.
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
        CCLogSetSink([this](const std::string& line) { logLines.push_back(line); });
        ASSERT_TRUE(StringsLoader::instance()->load(QM_SOURCE_DIR "/ressources/strings/qm_strings_en.xml"));
        StringsLoader::instance()->loadLanguage(0);
        setMenuPointer({[this](int x, int y) { warps.emplace_back(x, y); }, [this] { cursor.push_back("show"); },
                        [this] { cursor.push_back("hide"); }});
        setEmuSceneHost(&host);
        // In order: main menu, settings, results and the click sound. The first three return a new
        // screen and note its kind in exitsBuilt.
        setEmuSceneExits({[this] { return exitTo("main menu"); }, [this] { return exitTo("settings"); },
                          [this] { return exitTo("results"); }, [this] { sounds.push_back("click"); }});
        pictures();
        // Unlocks and scores are saved in the working directory, where an earlier test may have
        // left some. Files and arrays are cleared before the records are built.
        fs::remove("achievements");
        fs::remove("highscores");
        achievementBits.fill(0);
        highScores.fill(0);
        buildAchievementRecords();
        // A launch name can send a game over to the main menu despite new results, so one left by
        // another test would change the outcome.
        LaunchContext::instance().launchName.clear();
        settings()->setIntegerForKey("pad_down_keyboard", kDownKey);
        settings()->setIntegerForKey("pad_up_keyboard", kUpKey);
        settings()->setIntegerForKey("btn_a_keyboard", kActionKey);
        useWindow(1280, 1024);
    }

    void TearDown() override
    {
        // Purging comes first: it lets go of the running scene while the view, hooks, host and
        // exits are still in place. The view is freed later because the director was given a bare
        // pointer to it.
        CCDirector::sharedDirector()->purgeDirector();
        CCScheduler::setSharedScheduler(nullptr);
        CCLayer::setChildrenRemovalHook(nullptr);
        view.reset();
        setEmuSceneExits({});
        setEmuSceneHost(nullptr);
        setMenuPointer({});
        setLogSink(nullptr);
        CCLogSetSink(nullptr);
        CCFileUtils::setResourcePath("");
        // These checks rely on the purge above: the scene has to be destroyed before the handler
        // is null and the counts are back at their starting values.
        EXPECT_EQ(currentEmulatorHandler, nullptr);
        EXPECT_EQ(TrackedScene::living, 0);
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    void useWindow(float width, float height)
    {
        view = std::make_unique<CCHeadlessView>(width, height);
        CCDirector::sharedDirector()->setOpenGLView(view.get());
        CCDirector::sharedDirector()->setKeypadRegistry(&keypad);
    }

    void picture(const std::string& file, int width, int height)
    {
        const fs::path path = resources / file;
        fs::create_directories(path.parent_path());
        // Encoding the backgrounds is the slow part: each size once.
        static std::map<std::pair<int, int>, qmdata::Bytes> encoded;
        // A new size gets an empty entry here, which is then filled through the reference. The
        // pause button and its _roll twin, both 200 by 40, share one encoding.
        qmdata::Bytes& png = encoded[{width, height}];
        if (png.empty()) {
            png = qmdata::pngPicture(width, height, 30, 40, 50);
        }
        qmdata::writeFile(path, png);
    }

    void pictures()
    {
        picture("ressources/backgrounds/qm_bg_pause_1280x1024.png", 1280, 1024);
        picture("ressources/backgrounds/qm_bg_pause_1280x720.png", 1280, 720);
        for (const char* suffix : {"", "_roll"}) {
            picture(std::string("ressources/items/qm_button_pause") + suffix + ".png", kButtonWidth, kButtonHeight);
            picture(std::string("ressources/items/qm_back") + suffix + ".png", kBackWidth, kBackHeight);
        }
    }

    CCLayer* exitTo(const std::string& kind)
    {
        exitsBuilt.push_back(kind);
        if (kind == "settings") {
            // Read at the moment of building, since the flag has to be stored before the settings
            // screen exists; a later check would not show that order.
            comeFromEmuSceneWhenSettingsBuilt = settings()->getBoolForKey("comeFromEmuScene", false);
        }
        return ExitScreen::make(kind);
    }

    // A new scene on stage, its first tick (which begins play) passed.
    TrackedScene* playScene()
    {
        auto* scene = makeScreen<TrackedScene>();
        EXPECT_NE(scene, nullptr);
        changeScene(scene, false);
        frame();
        return scene;
    }

    // The host's pause of a running chapter, and the menu the tick after.
    TrackedScene* pausedScene()
    {
        TrackedScene* scene = playScene();
        // Play has turned game mode on. Switching it off here lets a test see that resuming turns
        // it on again.
        application.leaveGameMode();
        scene->pause();
        frame();
        EXPECT_TRUE(scene->isMenuOpen());
        return scene;
    }

    static void frame() { CCDirector::sharedDirector()->mainLoopWithDelta(1.0f / 60); }

    static void press(int code) { menutest::pressKey(code); }

    // What the running scene shows: the kind of an exit screen, "in-game"
    // for an in-game scene.
    static std::string runningScreen()
    {
        CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
        // Anything but exactly one layer counts as none, so an empty scene or a leftover second
        // layer fails the comparison.
        if (scene == nullptr || scene->getChildrenCount() != 1) {
            return "none";
        }
        CCObject* layer = scene->getChildren()->objectAtIndex(0);
        if (auto* exit = dynamic_cast<ExitScreen*>(layer)) {
            return exit->kind;
        }
        return dynamic_cast<QMEmuScene*>(layer) != nullptr ? "in-game" : "other";
    }

    static CCUserDefault* settings() { return CCUserDefault::sharedUserDefault(); }

    static std::vector<int> unlockedRecords()
    {
        std::vector<int> unlocked;
        for (const AchievementRecord* record : achievementRecords()) {
            if (!record->locked) {
                unlocked.push_back(record->index);
            }
        }
        return unlocked;
    }

    qmtest::SettingsFixture settingsFile;
    qmtest::TempDir resources;
    std::unique_ptr<CCHeadlessView> view;
    CCApplication application;
    FakeHost host;
    RetainingKeypad keypad;
    std::vector<std::string> logLines;
    std::vector<std::pair<int, int>> warps;
    std::vector<std::string> cursor;
    std::vector<std::string> sounds;
    std::vector<std::string> exitsBuilt;
    // Value of the flag when the settings screen was built; it stays false as long as none was.
    bool comeFromEmuSceneWhenSettingsBuilt = false;
    int baseline = 0;
};

TEST_F(EmuSceneTest, MenuKeysWalkTheFourItemsWithThePointerOnEach)
{
    // Window and picture of the same size: picture pixels are window points.
    // Rows are 2 button heights apart from 150 below the picture's top (at
    // most 720 high, centred in a taller picture); the pointer lands 85 %
    // into an item, at half its height.
    struct Case {
        int resolutionHeight;
        float windowHeight;
        int firstRowY;
    };
    // y counts upwards. In the 1024 window the 720-high area starts at (1024 - 720) / 2 = 152, so
    // the first row is at 152 + 720 - 150 = 722 and the next two, 80 apart, at 642 and 562. In the
    // 720 window the first row is at 570.
    for (const Case& c : {Case{1024, 1024, 152 + 720 - 150}, Case{720, 720, 720 - 150}}) {
        SCOPED_TRACE(c.resolutionHeight);
        settings()->setIntegerForKey("resolutionHeight", c.resolutionHeight);
        useWindow(1280, c.windowHeight);
        warps.clear();
        TrackedScene* scene = pausedScene();
        // The items are centred on 890, so their left edge is at 790; 85 % of the 200 wide button
        // is 170, which gives an x of 960.
        const int x = 890 - kButtonWidth / 2 + 170;
        const std::pair<int, int> resume{x, c.firstRowY};
        const std::pair<int, int> settingsRow{x, c.firstRowY - 2 * kButtonHeight};
        const std::pair<int, int> quitRow{x, c.firstRowY - 4 * kButtonHeight};
        // The back picture is shown at a quarter of its size, 50 by 30, in the corner: 85 % of 50
        // is 42.5, cut to 42, and half of 30 is 15.
        const std::pair<int, int> back{static_cast<int>(0.85f * kBackWidth / 4), kBackHeight / 8};
        EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{resume})) << "init puts the pointer on resume";

        // The walk starts on item 0 and wraps both ways: four downs give 1, 2, 3 and 0, and an up
        // from 0 gives 3. The last step has to end on back, where the action key is pressed next.
        const std::vector<std::pair<int, std::pair<int, int>>> steps = {
            {kDownKey, settingsRow}, {kDownKey, quitRow}, {kDownKey, back}, {kDownKey, resume},
            {kUpKey, back},          {kUpKey, quitRow},   {kDownKey, back},
        };
        const std::vector<int> selections = {1, 2, 3, 0, 3, 2, 3};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            warps.clear();
            press(steps[i].first);
            EXPECT_EQ(scene->selectedIndex(), selections[i]) << "step " << i;
            EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{steps[i].second})) << "step " << i;
        }
        // The action key on back closes the menu and play goes on.
        press(kActionKey);
        EXPECT_FALSE(scene->isMenuOpen());
        EXPECT_FALSE(scene->getIsVisible());
        EXPECT_TRUE(application.gameMode);
        // Drops this round's scene, so the next round starts without an old scene, handler or
        // keypad entry.
        CCDirector::sharedDirector()->purgeDirector();
    }
}

// Game mode is switched off by hand, so its value tells whether the key resumed play: it stays
// false without a menu and turns true with one.
TEST_F(EmuSceneTest, TheBackKeyResumesOnlyAnOpenMenu)
{
    TrackedScene* scene = playScene();
    application.leaveGameMode();
    scene->keyBackClicked();
    EXPECT_FALSE(application.gameMode) << "no menu is open during play";

    scene->pause();
    frame();
    ASSERT_TRUE(scene->isMenuOpen());
    ASSERT_TRUE(scene->getIsVisible());
    // Exactly one entry: opening the menu must not register the scene twice, since each entry
    // holds a reference to it.
    EXPECT_EQ(keypad.delegates, std::vector<CCKeypadDelegate*>{scene});
    cursor.clear();
    scene->keyBackClicked();
    EXPECT_FALSE(scene->isMenuOpen());
    EXPECT_FALSE(scene->getIsVisible());
    EXPECT_TRUE(application.gameMode);
    EXPECT_EQ(cursor, std::vector<std::string>{"hide"});
}

// Without its background picture the pause menu is built with nothing in it:
// one log line, no child, and the scene still pauses, walks its (empty)
// items and resumes.
TEST_F(EmuSceneTest, WithoutItsBackgroundThePauseMenuAddsNothingAndStillWorks)
{
    fs::remove(resources / "ressources/backgrounds/qm_bg_pause_1280x1024.png");
    TrackedScene* scene = playScene();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "cannot load the pause menu's background"), 1);
    application.leaveGameMode();
    scene->pause();
    frame();
    ASSERT_TRUE(scene->isMenuOpen());
    press(kDownKey);
    press(kUpKey);
    EXPECT_EQ(scene->selectedIndex(), 0);
    scene->keyBackClicked();
    EXPECT_FALSE(scene->isMenuOpen());
    EXPECT_TRUE(application.gameMode);
}

// A call leaves the menu, the next scene and the exits untouched when it returns, and a later tick
// carries it out. The caller can therefore go on using the scene after the call.
TEST_F(EmuSceneTest, HandlerCallsChangeTheSceneOnlyAtTheNextTick)
{
    struct Case {
        const char* name;
        void (CommonEmuScene::*call)();
        const char* screenAfter;
        bool menuOpenAfter;
    };
    const Case cases[] = {
        {"pause", &CommonEmuScene::pause, "in-game", true},
        {"quit", &CommonEmuScene::quit, "main menu", false},
        {"alertAndQuit", &CommonEmuScene::alertAndQuit, "main menu", false},
        {"gameOver", &CommonEmuScene::gameOver, "main menu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackedScene* scene = playScene();
        ASSERT_EQ(currentEmulatorHandler, scene);
        application.leaveGameMode();
        (scene->*c.call)();
        EXPECT_FALSE(scene->isMenuOpen());
        EXPECT_EQ(CCDirector::sharedDirector()->getNextScene(), nullptr);
        EXPECT_TRUE(exitsBuilt.empty());
        // Two ticks leave room for the call to be carried out and for the new screen to take over.
        frame();
        frame();
        EXPECT_EQ(runningScreen(), c.screenAfter);
        if (runningScreen() == "in-game") {
            EXPECT_EQ(scene->isMenuOpen(), c.menuOpenAfter);
        } else {
            EXPECT_EQ(currentEmulatorHandler, nullptr) << "the scene that left is no longer the handler";
        }
        EXPECT_EQ(exitsBuilt.size(), runningScreen() == "in-game" ? 0u : 1u);
        exitsBuilt.clear();
        CCDirector::sharedDirector()->purgeDirector();
    }
    EXPECT_TRUE(settings()->getBoolForKey("showAlertView", false));
}

TEST_F(EmuSceneTest, QuitToMainMenuClicksResetsTheReturnFlagsAndLeaves)
{
    // Both flags start at the opposite of the value that leaving has to give them, so an exit that
    // skips them fails.
    settings()->setBoolForKey("isFirstLaunch", false);
    settings()->setBoolForKey("comeFromVideoOptions", true);
    TrackedScene* scene = pausedScene();
    cursor.clear();
    press(kDownKey);
    press(kDownKey);
    press(kActionKey);
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
    EXPECT_TRUE(settings()->getBoolForKey("isFirstLaunch", false));
    EXPECT_FALSE(settings()->getBoolForKey("comeFromVideoOptions", true));
    EXPECT_FALSE(scene->isMenuOpen());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(keypad.delegates.empty()) << "the keypad is off before the children go";
    EXPECT_EQ(cursor, std::vector<std::string>{"show"});
    // The removed items are not touched again.
    EXPECT_EQ(scene->selectableItem(0), nullptr);
    scene->keyBackClicked();
    // A second quit (the window closed meanwhile) does not leave twice.
    scene->quit();
    frame();
    EXPECT_EQ(runningScreen(), "main menu");
    EXPECT_EQ(exitsBuilt, std::vector<std::string>{"main menu"});
    EXPECT_EQ(sounds.size(), 1u);
}

// A new achievement or a new high score leads to the results, nothing new to the main menu. The
// launch name in the last row overrides this: its score of 500 is still stored, but the main menu
// follows.
TEST_F(EmuSceneTest, GameOverShowsTheResultsOnlyWithSomethingNew)
{
    struct Case {
        const char* name;
        const char* launchName;
        bool highScoresEnabled;
        int32_t difficulty;
        int32_t score;
        int newlyUnlocked; // -1: none
        const char* screen;
        int32_t storedScore; // the run's difficulty's entry afterwards (-1: no valid entry)
    };
    // The saved table starts with 300 at difficulty 2 and 0 elsewhere. With scores enabled, 500 at
    // difficulty 1 is therefore a record, 100 at difficulty 2 is not and leaves 300, and
    // difficulty 9 has no entry to compare with.
    const Case cases[] = {
        {"nothing new", "", false, 1, 500, -1, "main menu", 0},
        {"new achievement", "", false, 1, 500, 3, "results", 0},
        {"new high score", "", true, 1, 500, -1, "results", 500},
        {"score not above the stored one", "", true, 2, 100, -1, "main menu", 300},
        {"difficulty outside the table", "", true, 9, 500, -1, "main menu", -1},
        {"launched as Quillmere", "Quillmere", true, 1, 500, 3, "main menu", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the flags and scores of the previous row. The key bindings go as well, but this
        // test presses no key.
        settingsFile.reset();
        fs::remove("achievements");
        buildAchievementRecords();
        highScores.fill(0);
        highScores[2] = 300;
        saveHighScores();
        LaunchContext::instance().launchName = c.launchName;
        settings()->setBoolForKey("isHighScoreEnabled", c.highScoresEnabled);
        settings()->setIntegerForKey("player1Score", c.score);
        host.difficultyParameter = c.difficulty;
        if (c.newlyUnlocked >= 0) {
            unlockAchievement(achievementRecords()[c.newlyUnlocked]);
        }
        TrackedScene* scene = playScene();
        application.leaveGameMode();
        scene->gameOver();
        frame();
        frame();
        EXPECT_EQ(runningScreen(), c.screen);
        EXPECT_EQ(settings()->getBoolForKey("isFirstLaunch", false), std::string(c.screen) == "main menu");
        // The array is overwritten with a value no row expects, so the numbers checked below must
        // come from the saved file.
        highScores.fill(-7);
        loadHighScores();
        if (c.storedScore >= 0) {
            EXPECT_EQ(highScores[static_cast<std::size_t>(c.difficulty)], c.storedScore);
        }
        EXPECT_EQ(highScores[0], 0);
        // Equality can stand for a record because no row has a score equal to an older entry: 100
        // against 300 gives false, 500 against 500 true.
        EXPECT_EQ(settings()->getBoolForKey("isNewHighScore", false), c.storedScore == c.score);
        CCDirector::sharedDirector()->purgeDirector();
    }
}

// The indices -1 and 13 lie outside the table on either side and must change nothing. Index 3 sets
// bit 3 of the first word, so the saved value is 8.
TEST_F(EmuSceneTest, OnlyReportedAchievementsInsideTheTableUnlock)
{
    TrackedScene* scene = playScene();
    for (int32_t index : {-1, 13, 3}) {
        scene->achievementUnlocked(index);
    }
    EXPECT_EQ(unlockedRecords(), std::vector<int>{3});
    // Zeroed before loading, so the bit checked next was read back from the file.
    achievementBits.fill(0);
    loadAchievementBits();
    EXPECT_EQ(achievementBits[0], 1u << 3);
}

// With a restart pending the host is not paused. Without one it gets a pause and a restart is
// requested, so the flag is true after both rounds.
TEST_F(EmuSceneTest, BeginPlayPausesTheHostOnlyWhenNoRestartIsRequested)
{
    for (bool restartRequested : {true, false}) {
        SCOPED_TRACE(restartRequested);
        host.restart = restartRequested;
        host.calls.clear();
        cursor.clear();
        application.gameMode = false;
        TrackedScene* scene = makeScreen<TrackedScene>();
        changeScene(scene, false);
        EXPECT_TRUE(host.calls.empty()) << "play begins at the first tick";
        frame();
        EXPECT_EQ(host.calls, restartRequested ? std::vector<std::string>{} : std::vector<std::string>{"pause"});
        EXPECT_TRUE(host.restart);
        EXPECT_FALSE(scene->getIsVisible());
        EXPECT_FALSE(scene->isMenuOpen());
        EXPECT_TRUE(application.gameMode);
        EXPECT_EQ(cursor.back(), "hide");
        // The host then resets the run and asks the scene to start it.
        currentEmulatorHandler->start();
        EXPECT_EQ(host.calls.back(), "startEmulation");
        // A second tick must not begin play again. The calls stay at startEmulation alone, or at
        // pause and startEmulation when no restart was pending.
        frame();
        EXPECT_EQ(host.calls.size(), restartRequested ? 1u : 2u) << "play begins once";
        CCDirector::sharedDirector()->purgeDirector();
    }
}

TEST_F(EmuSceneTest, SettingsAndBackLeaveNoOldSceneBehind)
{
    TrackedScene* first = pausedScene();
    // The old menu is kept here only to ask the touch dispatcher about it.
    CCNode* oldMenu = dynamic_cast<CCNode*>(first->background()->getChildren()->objectAtIndex(0));
    ASSERT_NE(oldMenu, nullptr);
    // The extra reference keeps the pointer valid after the scene is freed, when the dispatcher is
    // asked again. It is given back below, as TearDown would otherwise count the menu as left
    // alive.
    oldMenu->retain();
    ASSERT_TRUE(CCTouchDispatcher::sharedDispatcher()->isRegistered(dynamic_cast<CCTouchDelegate*>(oldMenu)));

    press(kDownKey);
    press(kActionKey);
    EXPECT_TRUE(comeFromEmuSceneWhenSettingsBuilt);
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
    EXPECT_FALSE(first->isMenuOpen());
    EXPECT_TRUE(keypad.delegates.empty());
    // Until the settings screen takes over, the keys no longer move anything.
    warps.clear();
    press(kDownKey);
    press(kActionKey);
    // Still 1 from the first press: the second pair of keys neither moves the selection nor builds
    // another exit.
    EXPECT_EQ(first->selectedIndex(), 1);
    EXPECT_TRUE(warps.empty());
    EXPECT_EQ(exitsBuilt, std::vector<std::string>{"settings"});
    frame();
    ASSERT_EQ(runningScreen(), "settings");
    EXPECT_EQ(currentEmulatorHandler, nullptr);
    EXPECT_EQ(TrackedScene::living, 0) << "the old scene is freed";
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(dynamic_cast<CCTouchDelegate*>(oldMenu)));
    oldMenu->release();

    // The settings screen's back: a new in-game scene that goes on playing.
    settings()->setBoolForKey("comeFromVideoOptions", true);
    host.restart = false;
    TrackedScene* second = playScene();
    EXPECT_EQ(runningScreen(), "in-game");
    EXPECT_EQ(TrackedScene::living, 1);
    EXPECT_EQ(currentEmulatorHandler, second);
    EXPECT_TRUE(application.gameMode);
    EXPECT_FALSE(second->isMenuOpen());
    application.leaveGameMode();
    second->pause();
    frame();
    warps.clear();
    press(kDownKey);
    EXPECT_EQ(second->selectedIndex(), 1) << "the keys reach the new scene";
    EXPECT_EQ(warps.size(), 1u);
}

// The base init looks at the return flags: either one opens the menu and holds play back, and
// without them play begins. The flag that was set is cleared during init, so it serves for one
// return.
TEST_F(EmuSceneTest, TheBaseInitOpensTheMenuAfterTheOptionsAndOtherwiseBeginsPlay)
{
    struct Case {
        const char* name;
        const char* flag; // null: neither return flag
        bool menuOpen;
        bool videoApplied;
    };
    const Case cases[] = {
        {"a chapter start", nullptr, false, false},
        {"back from the key options", "comeFromKeyConfig", true, false},
        {"back from the video options", "comeFromVideoOptions", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settingsFile.reset();
        settings()->setIntegerForKey("pad_down_keyboard", kDownKey);
        // The options are stored in all three rows, so a renderer that keeps its defaults shows
        // that they are applied on the return from the video options and not otherwise. The volume
        // is read in every row.
        settings()->setIntegerForKey("volume", 4);
        settings()->setIntegerForKey("scanlinesID", 2);
        settings()->setBoolForKey("isLarge", true);
        if (c.flag != nullptr) {
            settings()->setBoolForKey(c.flag, true);
        }
        useWindow(1280, 1024);
        // A local object handed out by pointer. It is unregistered at the end of the round, after
        // the purge has removed the scene that could use it.
        ScreenRenderer renderer;
        setEmuSceneRenderer(&renderer);
        application.gameMode = false;
        CocosDenshion::SimpleAudioEngine::sharedEngine()->clearRecordedCalls();

        auto* scene = makeScreen<BaseStartedScene>();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(CocosDenshion::SimpleAudioEngine::sharedEngine()->recordedCalls(),
                  std::vector<std::string>{"stopBackgroundMusic"});
        EXPECT_EQ(currentEmulatorHandler, scene);
        EXPECT_EQ(scene->volumeLevel(), 4);
        ASSERT_NE(scene->descriptionLabel(), nullptr);
        EXPECT_STREQ(scene->descriptionLabel()->getString(), "Game paused");
        if (c.flag != nullptr) {
            EXPECT_FALSE(settings()->getBoolForKey(c.flag, true)) << "the return flag is cleared";
        }
        changeScene(scene, false);
        frame();
        EXPECT_EQ(scene->isMenuOpen(), c.menuOpen);
        EXPECT_EQ(scene->getIsVisible(), c.menuOpen);
        EXPECT_EQ(application.gameMode, !c.menuOpen) << "play begins only on a chapter start";
        // The scene listens to the keypad while its menu is open; during play it must not be
        // registered.
        EXPECT_EQ(keypad.delegates.size(), c.menuOpen ? 1u : 0u);
        // The video options: dark scanlines, the frame stretched, no filtering.
        EXPECT_EQ(renderer.filterIndex, c.videoApplied ? 2 : 0);
        EXPECT_EQ(renderer.scanlineMask, c.videoApplied ? &kDarkScanlineMask : &kLightScanlineMask);
        EXPECT_EQ(renderer.keepAspect, !c.videoApplied);
        EXPECT_EQ(renderer.linearFiltering, !c.videoApplied);
        EXPECT_EQ(renderer.rebuildPending, c.videoApplied);
        if (c.menuOpen) {
            warps.clear();
            press(kDownKey);
            EXPECT_EQ(scene->selectedIndex(), 1) << "the open menu answers its keys";
            EXPECT_EQ(warps.size(), 1u);
        }
        CCDirector::sharedDirector()->purgeDirector();
        setEmuSceneRenderer(nullptr);
    }
}

// Selection 0 means that nothing is chosen yet. Down runs from 1 to 5 and then wraps to 1, and up
// wraps from 1 to 5, so the walk does not come back to 0.
TEST_F(EmuSceneTest, TheFiveItemMenuStepsItsSelectionAndActsOnEnter)
{
    CocosDenshion::SimpleAudioEngine& engine = *CocosDenshion::SimpleAudioEngine::sharedEngine();
    TrackedScene* scene = pausedScene();
    EXPECT_EQ(scene->inGameMenuSelection(), 0);
    CCMenuItem* resume = scene->selectableItem(0);
    CCMenuItem* quit = scene->selectableItem(2);
    struct Step {
        bool down;
        int32_t selection;
        const char* description;
    };
    const Step steps[] = {
        {true, 1, "Game paused"}, {true, 2, "Sound volume"}, {true, 3, "Game paused"},  {true, 4, "Game paused"},
        {true, 5, "Game paused"}, {true, 1, "Game paused"},  {false, 5, "Game paused"}, {false, 4, "Game paused"},
        {false, 3, "Game paused"}, {false, 2, "Sound volume"},
    };
    for (const Step& step : steps) {
        engine.clearRecordedCalls();
        if (step.down) {
            scene->keyDownClicked();
        } else {
            scene->keyUpClicked();
        }
        SCOPED_TRACE(step.selection);
        EXPECT_EQ(scene->inGameMenuSelection(), step.selection);
        EXPECT_EQ(engine.recordedCalls(), std::vector<std::string>{"playEffect quilme_preselect.mp3"});
        EXPECT_STREQ(scene->descriptionLabel()->getString(), step.description);
        // Two of the five items light up pictures of the four-item menu: selection 1 highlights
        // resume, item 0 there, and selection 5 highlights quit, item 2.
        EXPECT_EQ(resume->getIsSelected(), step.selection == 1);
        EXPECT_EQ(quit->getIsSelected(), step.selection == 5);
    }

    // Enter on the volume: levels 1 to 5 at a fifth each, 6 off, then 1 again.
    const std::pair<const char*, float> levels[] = {{"Sound volume 1 ", 0.2f}, {"Sound volume 2 ", 0.4f},
                                                    {"Sound volume 3 ", 0.6f}, {"Sound volume 4 ", 0.8f},
                                                    {"Sound volume 5 ", 1.0f}, {"Sound volume OFF ", 0.0f},
                                                    {"Sound volume 1 ", 0.2f}};
    // The steps above end on item 2, the volume, so Enter acts on it. Level 3 gives 3 / 5 = 0.6,
    // level 6 is silent, and one more press goes back to 1.
    for (const auto& [text, volume] : levels) {
        scene->keyEnterClicked();
        EXPECT_EQ(scene->volumeText(), text);
        EXPECT_FLOAT_EQ(engine.getBackgroundMusicVolume(), volume) << text;
        EXPECT_FLOAT_EQ(engine.getEffectsVolume(), volume) << text;
        EXPECT_EQ(settings()->getIntegerForKey("volume", -1), scene->volumeLevel());
    }
    EXPECT_EQ(scene->volumeLevel(), 1);
    // Items 3 and 4 do nothing; item 1 resumes play.
    for (int32_t item : {3, 4}) {
        // The wrap at 5 lets such a loop end wherever it starts. The later walk from 4 to 1, for
        // example, takes two steps: 5, then 1.
        while (scene->inGameMenuSelection() != item) {
            scene->keyDownClicked();
        }
        scene->keyEnterClicked();
        EXPECT_TRUE(scene->isMenuOpen()) << item;
        EXPECT_TRUE(exitsBuilt.empty()) << item;
    }
    while (scene->inGameMenuSelection() != 1) {
        scene->keyDownClicked();
    }
    scene->keyEnterClicked();
    EXPECT_FALSE(scene->isMenuOpen());
    EXPECT_TRUE(application.gameMode);
    // Resuming forgets the selection, so the next pause starts with nothing chosen.
    EXPECT_EQ(scene->inGameMenuSelection(), 0);

    // Paused again: item 5 quits to the main menu.
    application.leaveGameMode();
    scene->pause();
    frame();
    EXPECT_EQ(scene->inGameMenuSelection(), 0);
    // Up from 0 lands on 5, just as up from 1 does, so a single step reaches quit.
    scene->keyUpClicked();
    scene->keyEnterClicked();
    EXPECT_EQ(exitsBuilt, std::vector<std::string>{"main menu"});
    frame();
    EXPECT_EQ(runningScreen(), "main menu");
    // The engine is shared by the whole process and still has the last volume set here, 0.2, so
    // full volume is put back for later tests.
    engine.setBackgroundMusicVolume(1);
    engine.setEffectsVolume(1);
}

} // namespace
