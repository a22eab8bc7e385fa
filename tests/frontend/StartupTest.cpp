/*
 * Checks the start of the program in two ways. The functions that settle window size, key bindings
 * and volume are called directly, with tables of stored and expected values. The launch as a whole
 * runs through AppDelegate on a headless view: pictures() writes the splash files, launch() starts
 * the app and its first frame, and runUntil() then steps the director to a given second, so fades
 * are checked without waiting in real time. The pictures have to be written before launch(). One
 * counting game serves all launches of the process, so its start count carries over between tests.
 */
#include "AchievementRecords.h"
#include "AppDelegate.h"
#include "EmulatorHost.h"
#include "MultiplayerUpdater.h"
#include "ProgressFiles.h"
#include "QMMainMenu.h"
#include "SettingsKeys.h"
#include "SplashScreen.h"
#include "StartupSettings.h"
#include "SteamAchievements.h"
#include "StringsLoader.h"

#include "MenuScreenFixture.h"
#include "ScreenLinks.h"
#include "KeyHandlerTable.h"
#include "ScopedEnv.h"
#include "SettingsFixture.h"
#include "SimpleAudioEngine.h"
#include "TempDir.h"
#include "qmdata/PictureWriter.h"

#include "StubGame.h"
#include "cocos2d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace cocos2d;
namespace fs = std::filesystem;

// Looked up on each use, since a reset or purge of the settings replaces the shared object.
CCUserDefault& store()
{
    return *CCUserDefault::sharedUserDefault();
}

// A game object that only counts its starts; the host keeps the first one it
// is given for the rest of the process, so it is never destroyed.
class CountingGame : public qmtest::StubGame {
public:
    CountingGame() : StubGame(2, 2, 50.0f) {}
    bool start(const std::string&, int) override
    {
        ++starts;
        return true;
    }
    // Grows over all tests of the process, so a test can only expect a lower bound.
    int starts = 0;
};

// Created on first use and deliberately left undeleted, so the host's pointer stays valid until
// the process ends.
CountingGame& countingGame()
{
    static CountingGame* game = new CountingGame();
    return *game;
}

// With a monitor, a size wider than 32:15 becomes 1280x960. 1281x600 is over, as 1281 * 15 = 19215
// exceeds 600 * 32 = 19200, while 1280x600 gives exactly 19200 and stays. Width and height fall
// back separately: a stored height of 900 on a 1440x1080 monitor gives 1440x900.
TEST(StartupWindowSizeTest, StoredSizeMonitorAndRatioRule)
{
    // 0 can double as the marker because zero and negative sizes count as absent. In the {0, -768}
    // case only the height is stored.
    constexpr int kNone = 0;
    const struct {
        int storedWidth, storedHeight; // kNone: not stored
        std::optional<WindowSize> monitor;
        WindowSize expected;
    } cases[] = {
        {2560, 1080, WindowSize{1920, 1080}, {1280, 960}}, // wider than 32:15
        {1281, 600, WindowSize{1920, 1080}, {1280, 960}},
        {1280, 600, WindowSize{1920, 1080}, {1280, 600}}, // exactly 32:15 stays
        {800, 1200, WindowSize{1920, 1080}, {800, 1200}},
        {kNone, kNone, WindowSize{1920, 1080}, {1920, 1080}}, // the monitor's size by default
        {kNone, kNone, WindowSize{3440, 1440}, {1280, 960}},  // and the ratio rule on it
        {kNone, 900, WindowSize{1440, 1080}, {1440, 900}},
        {kNone, kNone, std::nullopt, {1280, 960}},     // no monitor: the fallback size
        {2560, 1080, std::nullopt, {2560, 1080}},      // and no ratio rule
        {0, -768, WindowSize{1600, 900}, {1600, 900}}, // no size counts as absent
        {-1, 720, std::nullopt, {1280, 720}},
    };
    qmtest::SettingsFixture settings;
    for (const auto& c : cases) {
        settings.reset();
        if (c.storedWidth != kNone) {
            store().setIntegerForKey("resolutionWidth", c.storedWidth);
        }
        if (c.storedHeight != kNone) {
            store().setIntegerForKey("resolutionHeight", c.storedHeight);
        }
        const std::string label = std::to_string(c.storedWidth) + "x" + std::to_string(c.storedHeight) +
                                  (c.monitor ? " on a monitor" : " without a monitor");
        const WindowSize size = settleWindowSize(c.monitor);
        EXPECT_EQ(size.width, c.expected.width) << label;
        EXPECT_EQ(size.height, c.expected.height) << label;
        // Written back every start.
        EXPECT_EQ(store().getIntegerForKey("resolutionWidth", kNone), c.expected.width) << label;
        EXPECT_EQ(store().getIntegerForKey("resolutionHeight", kNone), c.expected.height) << label;
    }
}

// The value that asks for a default depends on the device: -1 for keyboard keys and -2 for pad
// buttons. Thus -1 becomes 38 for pad_up_keyboard but stays for btn_b_pad, and -2 becomes 0 for
// btn_a_pad but stays for btn_a_keyboard. A stored 0 is a real binding and is kept.
TEST(StartupBindingsTest, OnlyTheSentinelOrNothingIsReplaced)
{
    qmtest::SettingsFixture settings;
    // Stored before the start; keys not listed are absent.
    const struct {
        const char* key;
        int stored;
        int after;
    } stored[] = {
        {"pad_up_keyboard", -1, 38}, {"pad_left_keyboard", 0, 0}, {"btn_a_keyboard", -2, -2},
        {"btn_b_keyboard", 65, 65},  {"btn_a_pad", -2, 0},        {"btn_b_pad", -1, -1},
        {"btn_hd_pad", 0, 0},        {"btn_start_pad", 12, 12},
    };
    for (const auto& s : stored) {
        store().setIntegerForKey(s.key, s.stored);
    }
    writeFirstRunBindings();
    // The fallback 99 is none of the expected codes, so a missing key cannot pass.
    for (const auto& s : stored) {
        EXPECT_EQ(store().getIntegerForKey(s.key, 99), s.after) << s.key;
    }
    EXPECT_EQ(store().getIntegerForKey("pad_down_keyboard", 99), 40);
    EXPECT_EQ(store().getIntegerForKey("pad_right_keyboard", 99), 39);
    EXPECT_EQ(store().getIntegerForKey("btn_hd_keyboard", 99), 80);
}

// Levels 1 to 5 are fifths of full volume, so 3 gives 0.6. Level 6 is silence, not 1.2. A missing
// level or 0 becomes 3 and is stored.
TEST(StartupVolumeTest, LevelAndEngineVolumes)
{
    // Cannot be 0, because a stored 0 is a case of its own.
    constexpr int kNone = -100;
    const struct {
        int stored; // kNone: not stored
        int level;
        float volume;
    } cases[] = {
        {kNone, 3, 0.6f}, {0, 3, 0.6f}, {6, 6, 0.0f}, {5, 5, 1.0f}, {1, 1, 0.2f}, {4, 4, 0.8f},
    };
    qmtest::SettingsFixture settings;
    CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
    for (const auto& c : cases) {
        settings.reset();
        if (c.stored != kNone) {
            store().setIntegerForKey("volume", c.stored);
        }
        // No level yields 0.5, so a volume that applyVolumeLevel() left untouched shows up.
        audio->setBackgroundMusicVolume(0.5f);
        audio->setEffectsVolume(0.5f);
        const int level = settleVolumeLevel();
        applyVolumeLevel(level);
        EXPECT_EQ(level, c.level) << "stored " << c.stored;
        EXPECT_EQ(store().getIntegerForKey("volume", kNone), c.stored == kNone || c.stored == 0 ? 3 : c.stored);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.volume) << "stored " << c.stored;
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.volume) << "stored " << c.stored;
    }
}

// The start-up's launch on a headless 1024x768 director, with the splash
// pictures generated into a resource folder and simulated director time.
class SplashTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override
    {
        // Made once for the process.
        MultiplayerUpdater::instance();
        // Counted after the updater was made, since that lives on and would otherwise look like a
        // leak.
        baseline = CCObject::liveObjectCount();
        // These files lie in the working directory and survive a test. Removing them means that
        // finding them later proves this launch wrote them.
        for (const char* name : {"achievements", "highscores", "missionunlock"}) {
            fs::remove(name);
        }
        achievementBits.fill(0);
        CCFileUtils::setResourcePath(resources.path().c_str());
        CCDirector::sharedDirector()->setOpenGLView(&view);
        // Counts the requests but hands out the same game each time, which matches a host that
        // keeps the first game it gets.
        SplashScreen::setGameFactory([this] {
            ++gamesMade;
            return &countingGame();
        });
        setMenuPointer({nullptr, [this] { cursor.push_back("show"); }, [this] { cursor.push_back("hide"); }});
        CocosDenshion::SimpleAudioEngine::sharedEngine()->clearRecordedCalls();
        // The main menu at the end makes its sound players.
        setMenuAudioManager(&menuAudio);
    }

    // Hooks that capture the fixture go first, then the app, then the director. The scheduler,
    // textures, achievement records and sound players follow, because whatever they still hold
    // would spoil the object count at the end.
    void TearDown() override
    {
        setMenuPointer({});
        SplashScreen::setGameFactory(nullptr);
        app.reset();
        CCDirector::sharedDirector()->purgeDirector();
        CCScheduler::purgeSharedScheduler();
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        CCFileUtils::setResourcePath("");
        achievementRecords().clear();
        forgetMenuSoundPlayers();
        setMenuAudioManager(nullptr);
        setMenuSoundHooks({});
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    // The three splash pictures, of the given widths (0: missing) and height.
    void pictures(std::initializer_list<int> widths, int height)
    {
        int i = 0;
        for (int width : widths) {
            // The index advances for a missing picture too, so the later widths keep their own
            // names: {0, 256, 512} writes the second and third files.
            const fs::path path = resources / (std::string(SplashScreen::kSplashPictures[i++]) + ".png");
            fs::create_directories(path.parent_path());
            if (width > 0) {
                qmdata::writeFile(path, qmdata::pngPicture(width, height, 200, 100, 50));
            }
        }
    }

    void launch()
    {
        app = std::make_unique<AppDelegate>(&view);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        // Reset before the first frame, which is not added to it. The times given to runUntil()
        // therefore count from the start of the scene.
        elapsed = 0.0f;
        // The scene starts running at the first frame.
        CCDirector::sharedDirector()->mainLoopWithDelta(kFrame);
    }

    void runUntil(float seconds)
    {
        // The half frame absorbs the rounding of summed 1/60 steps. For 0.25 s the loop still runs
        // at 14 frames and stops at 15. Time only moves forward; an earlier second than the
        // current one does nothing.
        while (elapsed + kFrame / 2 < seconds) {
            CCDirector::sharedDirector()->mainLoopWithDelta(kFrame);
            elapsed += kFrame;
        }
    }

    // The splash layer's pictures, in the order they were added.
    std::vector<CCSprite*> splashSprites() const
    {
        std::vector<CCSprite*> sprites;
        CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
        // The cast gives null once another layer is on stage, and the result is then an empty
        // list.
        auto* splash = dynamic_cast<SplashScreen*>(scene->getChildren()->objectAtIndex(0));
        for (unsigned i = 0; splash != nullptr && i < splash->getChildrenCount(); ++i) {
            sprites.push_back(dynamic_cast<CCSprite*>(splash->getChildren()->objectAtIndex(i)));
        }
        return sprites;
    }

    std::vector<int> opacities() const
    {
        std::vector<int> values;
        for (CCSprite* sprite : splashSprites()) {
            values.push_back(sprite->getOpacity());
        }
        return values;
    }

    bool mainMenuRuns() const
    {
        CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
        return scene != nullptr && scene->getChildrenCount() == 1 &&
               dynamic_cast<QMMainMenu*>(scene->getChildren()->objectAtIndex(0)) != nullptr;
    }

    qmtest::SettingsFixture settings;
    qmtest::TempDir resources;
    // The director gets only a pointer to the view, so the view has to live until the director is
    // purged in TearDown().
    CCHeadlessView view{1024, 768};
    menutest::RecordingAudioMgr menuAudio;
    std::unique_ptr<AppDelegate> app;
    std::vector<std::string> cursor;
    int gamesMade = 0;
    float elapsed = 0.0f;
    int baseline = 0;
};

// Flags are stored with the wrong value beforehand, and read back with the wrong value as
// fallback, so neither a flag left alone nor one never written can pass.
TEST_F(SplashTest, FirstStartWritesTheDefaults)
{
    // Flags a previous run left set are reset.
    for (const char* key : {"isNewHighScore", "comeFromEmuScene"}) {
        store().setBoolForKey(key, true);
    }
    store().setBoolForKey("isFirstLaunch", false);
    pictures({512, 512, 512}, 256);
    launch();

    for (const char* key : {"achievementsUnlocked", "isNewHighScore", "isHighScoreEnabled", "comeFromKeyConfig",
                            "comeFromVideoOptions", "comeFromBRXEmuScene", "comeFromEmuScene"}) {
        EXPECT_FALSE(store().getBoolForKey(key, true)) << key;
    }
    EXPECT_TRUE(store().getBoolForKey("isFirstLaunch", false));
    EXPECT_TRUE(store().getBoolForKey("enableFiltering", false));
    for (const DefaultBinding& binding : kDefaultBindings) {
        EXPECT_EQ(store().getIntegerForKey(binding.key, 99), binding.code) << binding.key;
    }
    EXPECT_EQ(store().getIntegerForKey("volume", 0), 3);
    const std::vector<std::string> audioCalls = {"preloadEffect game/OGG/menu_option_click.ogg",
                                                 "preloadEffect quilme_preselect.mp3", "setBackgroundMusicVolume 0.6",
                                                 "setEffectsVolume 0.6"};
    // Compares the whole record, so an extra call or a different order fails too. 0.6 is the
    // volume of the default level 3.
    EXPECT_EQ(CocosDenshion::SimpleAudioEngine::sharedEngine()->recordedCalls(), audioCalls);
    for (const char* name : {"achievements", "highscores", "missionunlock"}) {
        EXPECT_TRUE(fs::exists(name)) << name;
    }
    ASSERT_EQ(achievementRecords().size(), 13u);
    EXPECT_TRUE(achievementRecords()[12]->locked);
    // Without the store client there is no bridge.
    EXPECT_EQ(steamAchievements, nullptr);
    EXPECT_DOUBLE_EQ(CCDirector::sharedDirector()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(cursor, std::vector<std::string>{"hide"});
}

TEST_F(SplashTest, WithoutASettingsFileTheMenuKeysStillGetTheirCodes)
{
    // "Quillmere" in the Documents folder is a file: the settings file cannot
    // be created, and the values of this run are kept in memory only.
    qmtest::TempDir home;
    fs::create_directories(home / "Documents");
    qmdata::writeFile(home / "Documents" / "Quillmere", qmdata::Bytes{'x'});
    qmtest::ScopedEnv homeVariable("HOME", home.path().c_str());
    // Comes after the change of HOME, so that the next access opens the store under the new
    // folder.
    CCUserDefault::purgeSharedUserDefault();
    pictures({512, 512, 512}, 256);
    launch();
    runUntil(7.55f);
    ASSERT_TRUE(mainMenuRuns());
    KeyHandlerTable& keys = keyHandlerTable();
    for (int code : {38, 40, 17}) {
        EXPECT_TRUE(keys.hasHandler(code)) << code;
    }
    // Code 0 is what a binding would read as if its value had been lost; no handler may end up
    // there.
    EXPECT_FALSE(keys.hasHandler(0));
    EXPECT_TRUE(fs::is_regular_file(home / "Documents" / "Quillmere"));
    // Drops the store that was opened under the temporary folder, so that nothing later keeps
    // using it.
    CCUserDefault::purgeSharedUserDefault();
}

TEST_F(SplashTest, StoredLanguageIsLoadedWithoutTheStoreClient)
{
    settings.setLanguage(4);
    pictures({512, 512, 512}, 256);
    launch();
    EXPECT_EQ(StringsLoader::instance()->language(), 4);
}

TEST_F(SplashTest, ThreePicturesInTurnThenTheMainMenu)
{
    // The scale comes from the first picture only: 1024/512 beats 768/256.
    pictures({512, 300, 2048}, 256);
    launch();
    const std::vector<CCSprite*> sprites = splashSprites();
    ASSERT_EQ(sprites.size(), 3u);
    for (CCSprite* sprite : sprites) {
        EXPECT_FLOAT_EQ(sprite->getScale(), 2.0f);
        EXPECT_FLOAT_EQ(sprite->getPosition().x, 512.0f);
        EXPECT_FLOAT_EQ(sprite->getPosition().y, 384.0f);
    }

    // Each picture has 2.5 seconds to fade in, stay and fade out, so at most one is visible at
    // each of these times.
    const struct {
        float time;
        std::vector<int> opacity; // 1: between 0 and 255
    } steps[] = {
        {0.25f, {1, 0, 0}}, {1.0f, {255, 0, 0}}, {2.25f, {1, 0, 0}}, {2.75f, {0, 1, 0}}, {4.0f, {0, 255, 0}},
        {5.25f, {0, 0, 1}}, {6.5f, {0, 0, 255}}, {7.25f, {0, 0, 1}}, {7.45f, {0, 0, 1}},
    };
    for (const auto& step : steps) {
        runUntil(step.time);
        std::vector<int> seen = opacities();
        for (int& value : seen) {
            value = value == 0 || value == 255 ? value : 1;
        }
        EXPECT_EQ(seen, step.opacity) << "at " << step.time << " s";
        EXPECT_EQ(gamesMade, 0) << "at " << step.time << " s";
        EXPECT_FALSE(mainMenuRuns()) << "at " << step.time << " s";
    }
    // The last step, at 7.45 s, was still the splash. The change comes at 7.5 s, three frames away
    // from either check.
    runUntil(7.55f);
    EXPECT_EQ(gamesMade, 1);
    EXPECT_EQ(EmulatorHost::instance().game(), &countingGame());
    EXPECT_GE(countingGame().starts, 1);
    EXPECT_TRUE(mainMenuRuns());
    EXPECT_EQ(cursor, (std::vector<std::string>{"hide", "show"}));
}

// For {0, 256, 512} the first loaded picture is 256x256: 768 / 256 = 3 is smaller than 1024 / 256
// = 4, so the scale is 3. A missing picture shortens nothing, and even with none the menu comes at
// 7.5 s.
TEST_F(SplashTest, MissingPicturesAreSkippedAndTheMainMenuFollowsOnTime)
{
    const struct {
        std::initializer_list<int> widths;
        size_t shown;
        float scale;
    } cases[] = {
        {{0, 256, 512}, 2, 3.0f}, // the scale of the first picture that loaded
        {{512, 256, 0}, 2, 2.0f},
        {{0, 0, 0}, 0, 1.0f},
    };
    for (const auto& c : cases) {
        // Both the files and the cached textures of the last case must go, or a picture meant to
        // be missing would still be found.
        fs::remove_all(resources / "ressources");
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        pictures(c.widths, 256);
        gamesMade = 0;
        launch();
        const std::vector<CCSprite*> sprites = splashSprites();
        ASSERT_EQ(sprites.size(), c.shown);
        for (CCSprite* sprite : sprites) {
            EXPECT_FLOAT_EQ(sprite->getScale(), c.scale);
        }
        runUntil(7.45f);
        EXPECT_FALSE(mainMenuRuns());
        runUntil(7.55f);
        EXPECT_TRUE(mainMenuRuns()) << c.shown << " pictures";
        EXPECT_EQ(gamesMade, 1);
        // Takes down the app before the director, as TearDown() does. The purged director then
        // needs the view again for the next launch.
        app.reset();
        CCDirector::sharedDirector()->purgeDirector();
        CCDirector::sharedDirector()->setOpenGLView(&view);
    }
}

} // namespace
