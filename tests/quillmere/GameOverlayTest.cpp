// The game state's key flags, the tips and continue caption after a death and
// the controls overlay's fade, against a host that records what it is asked to
// draw.
#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmHostServices.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using cocos2d::CCUserDefault;

// Time moves only when a test changes `now`, and sleeping returns at once, so times can be
// compared exactly.
class FixedClock : public QmClock {
public:
    double nowSeconds() override { return now; }
    void sleepMilliseconds(int64_t) override {}

    // Well away from zero, so a notice time taken from the clock cannot be confused with the 0.0
    // that stands for no input block.
    double now = 500.0;
};

// Carries the path or the caption text, so that a draw can be logged by what it shows.
struct Picture : QmHudPicture {
    explicit Picture(std::string what) : what(std::move(what)) {}
    std::string what;
};

class DrawingHost : public QmNullHostServices {
public:
    WinSize getWinSize() override { return winSize; }
    Viewport viewport() override { return view; }
    void setHudOpacity(float opacity) override { opacities.push_back(opacity); }
    std::unique_ptr<QmHudPicture> loadPicture(const std::string& path) override
    {
        // Noted before the outcome is decided, so a load that fails for `missingFiles` is listed
        // too.
        loads.push_back(path);
        return missingFiles ? nullptr : std::make_unique<Picture>(path);
    }
    void drawPicture(const QmHudPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        // The cast relies on the state holding no other kind of picture: they come from
        // loadPicture, from makeCaption or from a test that makes a Picture itself.
        draws.push_back(static_cast<const Picture&>(picture).what + " at " + std::to_string(x) + "," +
                        std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h));
    }
    std::unique_ptr<QmHudPicture> makeCaption(const std::string& text, const std::string& font, int32_t size) override
    {
        captions.push_back(text + "|" + font + "|" + std::to_string(size));
        auto caption = std::make_unique<Picture>(text);
        // A fixed size makes the centred position predictable: in a width of 1280 the caption
        // starts at 540.
        caption->width = 200.0f;
        caption->height = 30.0f;
        return caption;
    }
    void drawCaption(const QmHudPicture& caption, float x, float y) override
    {
        // The cast drops the fraction, so a position of 540.9 would be logged as 540.
        draws.push_back(static_cast<const Picture&>(caption).what + " at " + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
    }
    int32_t titleFontSize() override { return 40; }
    // Any other key gives "?", so a wrong lookup shows up in the caption.
    std::string menuText(const std::string& key) override { return key == "continue_text" ? "Continue" : "?"; }

    // The window is 80 taller than the viewport, which leaves 40 above and below the game picture.
    // The expected positions in the tests rest on these two sizes.
    WinSize winSize{1280.0f, 800.0f};
    Viewport view{1280, 720};
    bool missingFiles = false;
    std::vector<float> opacities;
    std::vector<std::string> loads;
    std::vector<std::string> draws;
    std::vector<std::string> captions;
};

// Watcher per-play words of the tip triggers.
constexpr size_t kFirstTrapWord = 92 / 4;
// The division turns an offset in bytes into an index of the session array: 112 / 4 is word 28,
// and 92 / 4 above is word 23.
constexpr size_t kArmedWord = 112 / 4;

class GameOverlay : public ::testing::Test {
protected:
    GameOverlay() : chdir_(dir.path()), state(QmGameState::instance()) {}

    void SetUp() override
    {
        // The path is fetched while the settings object exists. The object is then dropped before
        // its file is removed, so the next use starts without stored values and the tests see the
        // defaults.
        settings();
        const std::string path = CCUserDefault::getXMLFilePath();
        CCUserDefault::purgeSharedUserDefault();
        std::filesystem::remove(path);
        setHostServices(&host);
        setGameClock(&clock);
        // The game state is one object for the whole process, so what an earlier test left in it
        // has to be reset by hand: session words, shown tips, pictures, notice time and window
        // size.
        state.watcher.clearSession();
        for (auto& flag : state.watcher.tipShown) {
            flag = 0;
        }
        state.tipPicture.reset();
        state.continueCaption.reset();
        state.deathNoticeTime = 0.0;
        state.windowWidth = 1280.0f;
        state.windowHeight = 800.0f;
    }
    void TearDown() override
    {
        // The state outlives this fixture. It must not keep pictures made by the host, nor may the
        // global pointers go on naming the host and clock that are about to be destroyed.
        state.tipPicture.reset();
        state.continueCaption.reset();
        state.watcher.clearSession();
        setGameClock(nullptr);
        setHostServices(nullptr);
    }

    static CCUserDefault& settings() { return *CCUserDefault::sharedUserDefault(); }
    // Puts the session into the state that drawOverlay treats as a death. A `triggerWord` of 0
    // means a death without a cause and leaves the trigger words alone.
    void die(size_t triggerWord, int32_t value)
    {
        state.watcher.session[QmProgressWatcher::kDeathState] = 2;
        if (triggerWord != 0) {
            state.watcher.session[triggerWord] = value;
        }
    }

    // The order matters: `chdir_` is built from this folder's path and, being declared later, is
    // destroyed before the folder is.
    qmtest::TempDir dir;
    qmtest::ScopedChdir chdir_;
    QmGameState& state;
    FixedClock clock;
    DrawingHost host;
};

TEST_F(GameOverlay, WithoutADeathNothingIsDrawnAndTheTipPictureGoes)
{
    state.tipPicture = std::make_unique<Picture>("old");
    EXPECT_FALSE(state.drawOverlay());
    EXPECT_EQ(state.tipPicture, nullptr);
    EXPECT_TRUE(host.draws.empty());
}

TEST_F(GameOverlay, AKeyboardPlayerGetsTheCaptionCentredAndTheFirstTipStillCounts)
{
    die(kFirstTrapWord, 1);
    ASSERT_TRUE(state.drawOverlay());
    EXPECT_TRUE(host.loads.empty());
    // x = 1280 / 2 - 200 / 2; y = 720 + (800 - 720) / 2 - 30 - 20.
    EXPECT_EQ(host.draws, (std::vector<std::string>{"Continue at 540,710"}));
    EXPECT_EQ(host.captions, (std::vector<std::string>{"Continue|ressources/fonts/Pixel Arial 11.ttf|38"}));
    EXPECT_EQ(host.opacities.back(), 1.0f);
    // The tip is marked as shown although a keyboard player gets no picture, and the notice time
    // is taken from the clock because it was the first showing.
    EXPECT_EQ(state.watcher.tipShown[0], 1);
    EXPECT_EQ(state.deathNoticeTime, clock.now);

    // Later frames of the death: the same caption, no new input block.
    clock.now += 0.5;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(state.drawOverlay());
    }
    // From the second frame on the tip counts as already shown, so the notice time falls back to
    // 0.0. One frame before the loop and three in it make four draws of a single caption.
    EXPECT_EQ(state.deathNoticeTime, 0.0);
    EXPECT_EQ(host.draws.size(), 4u);
    EXPECT_EQ(host.captions.size(), 1u);
    EXPECT_TRUE(host.loads.empty());
}

TEST_F(GameOverlay, ATouchPlayerSeesThePictureOfTheCauseOverTheGamePicture)
{
    settings().setStringForKey("lastUsedController", "touch");
    state.watcher.tipShown[4] = 1; // shown to an earlier player
    die(kArmedWord, 1);
    ASSERT_TRUE(state.drawOverlay());
    ASSERT_TRUE(state.drawOverlay());
    EXPECT_EQ(host.loads, (std::vector<std::string>{"./game/PNG/tips_touch_shield.png"}));
    // The picture fills the viewport and is centred in the window: (800 - 720) / 2 = 40 from the
    // edge. Two frames draw it twice but load it once.
    const std::string draw = "./game/PNG/tips_touch_shield.png at 0,40 1280x720";
    EXPECT_EQ(host.draws, (std::vector<std::string>{draw, draw}));
    // Tip 4 was marked as shown before this death, so no input block starts, not even on the first
    // frame.
    EXPECT_EQ(state.deathNoticeTime, 0.0);
    EXPECT_TRUE(host.captions.empty());

    // The next death by another cause loads its own picture.
    state.watcher.session[QmProgressWatcher::kDeathState] = 0;
    // A frame without a death lets the shield picture go before the second death begins.
    EXPECT_FALSE(state.drawOverlay());
    // Cleared so that the trap word is the only trigger set when the next picture is chosen.
    state.watcher.session[kArmedWord] = 0;
    die(kFirstTrapWord, 1);
    ASSERT_TRUE(state.drawOverlay());
    EXPECT_EQ(host.loads.back(), "./game/PNG/tips_touch_walk.png");
    // Tip 0 had not been shown yet, so this time the notice time is set.
    EXPECT_EQ(state.deathNoticeTime, clock.now);
}

TEST_F(GameOverlay, DeathsWithoutAPictureDrawTheCaption)
{
    struct Case {
        const char* name;
        size_t triggerWord;
        int32_t value;
        bool missingFile;
    };
    const Case cases[] = {
        {"no trigger holds", 0, 0, false},
        {"pool trigger short of 3", 96 / 4, 2, false},
        {"picture file missing", kFirstTrapWord, 1, true},
    };
    settings().setStringForKey("lastUsedController", "touch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.watcher.clearSession();
        host.draws.clear();
        host.missingFiles = c.missingFile;
        // Neither of the two expected results, so whichever value is found afterwards was written
        // by drawOverlay.
        state.deathNoticeTime = 1.0;
        die(c.triggerWord, c.value);
        ASSERT_TRUE(state.drawOverlay());
        EXPECT_EQ(host.draws, (std::vector<std::string>{"Continue at 540,710"}));
        // In the last case a tip was chosen for the first time and only its file was missing, so
        // the notice time is set all the same. The first two cases choose no tip: there is no
        // trigger, or its word holds 2 where 3 is needed.
        EXPECT_EQ(state.deathNoticeTime, c.missingFile ? clock.now : 0.0);
    }
}

TEST_F(GameOverlay, WithExpoAccessThePictureIsChosenOncePerDeath)
{
    settings().setStringForKey("lastUsedController", "touch");
    settings().setBoolForKey("expoAccess", true);
    die(kFirstTrapWord, 1);
    ASSERT_TRUE(state.drawOverlay());
    const double shownAt = clock.now;
    clock.now += 1.0;
    ASSERT_TRUE(state.drawOverlay());
    // Without the setting the second frame would put this back to 0.0, as in the keyboard test;
    // here the time of the first frame, 500, still stands at 501.
    EXPECT_EQ(state.deathNoticeTime, shownAt);
    EXPECT_EQ(host.loads.size(), 1u);
}

TEST_F(GameOverlay, TheCaptionSizeFollowsTheViewportAndTheFontTheLanguage)
{
    struct Case {
        int32_t viewportWidth;
        int32_t language;
        const char* caption;
    };
    // The size changes between 799 and 800: 32 below, 38 from there on. Languages 3 and 4 take
    // Thonburi-Bold, 0 and 2 the pixel font. Each row differs from the one before in font or size,
    // so each needs a new caption.
    const Case cases[] = {
        {800, 0, "Continue|ressources/fonts/Pixel Arial 11.ttf|38"},
        {799, 0, "Continue|ressources/fonts/Pixel Arial 11.ttf|32"},
        {1280, 3, "Continue|Thonburi-Bold|38"},
        {640, 4, "Continue|Thonburi-Bold|32"},
        {1280, 2, "Continue|ressources/fonts/Pixel Arial 11.ttf|38"},
    };
    die(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        host.view.width = c.viewportWidth;
        settings().setIntegerForKey("language", c.language);
        host.captions.clear();
        // Called twice on purpose: the first call makes the caption for the new settings, the
        // second has to reuse it, which leaves one entry in the list.
        state.drawContinueText();
        state.drawContinueText();
        EXPECT_EQ(host.captions, (std::vector<std::string>{c.caption}));
    }
}

TEST_F(GameOverlay, TheControlsOverlayFadesTo035InSteps)
{
    state.overlayOpacity = 1.0f;
    // Follows the fade with the same float steps, because the comparison below is exact; 1 - 0.02
    // * n could round differently.
    float expected = 1.0f;
    for (int frame = 0; frame < 40; ++frame) {
        host.opacities.clear();
        state.drawControlsOverlay();
        // Tested before the step, so the last step goes below the limit: about 0.36 after 32
        // frames, 0.34 after 33, and no change in the remaining seven.
        if (expected > 0.35f) {
            expected -= 0.02f;
        }
        // The second entry is the return to full opacity, without which later drawing would be
        // faded as well.
        ASSERT_EQ(host.opacities, (std::vector<float>{expected, 1.0f})) << frame;
    }
    EXPECT_LT(state.overlayOpacity, 0.35f);
    EXPECT_GT(state.overlayOpacity, 0.33f);
}

TEST_F(GameOverlay, TheControlsOverlayFollowsTheWindowsCurrentSize)
{
    // Set-up gave the state 1280 by 800, so the new numbers can only have come from asking the
    // host while drawing.
    host.winSize = {1024.0f, 600.0f};
    state.drawControlsOverlay();
    EXPECT_EQ(state.windowWidth, 1024.0f);
    EXPECT_EQ(state.windowHeight, 600.0f);
}

class GameKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        interface = std::make_unique<CQmInterfaceEx>(800, 16002, 0, false, QmGameState::instance().gamePath);
        // The global pointer is borrowed: tear-down clears the input while this interface is still
        // current, then puts the old pointer back before the interface is destroyed.
        saved = currentInterface;
        currentInterface = interface.get();
        state.clearInput();
    }
    void TearDown() override
    {
        state.clearInput();
        currentInterface = saved;
    }

    // Lists keys in ascending order, whatever the order of pressing: 4 and then 1 gives {1, 4}.
    std::vector<int> held() const
    {
        std::vector<int> keys;
        for (int key = 0; key < kEngineKeyCount; ++key) {
            if (engineKeys[static_cast<size_t>(key)].held != 0) {
                keys.push_back(key);
            }
        }
        return keys;
    }

    QmGameState& state = QmGameState::instance();
    std::unique_ptr<CQmInterfaceEx> interface;
    CQmInterface* saved = nullptr;
};

TEST_F(GameKeys, ActionAndRightSetTheirFlagsAndClearingReleasesAllSix)
{
    for (int key = 0; key < 8; ++key) {
        state.keyUp(key);
    }
    state.keyDown(4);
    state.keyDown(1);
    state.keyDown(6); // the toggle and pause keys have no flag
    state.keyDown(7);
    // A key below the range must be ignored, not used as an index into the flags.
    state.keyDown(-1);
    EXPECT_EQ(held(), (std::vector<int>{1, 4}));
    state.keyUp(4);
    EXPECT_EQ(held(), (std::vector<int>{1}));

    for (int key = 0; key < 6; ++key) {
        state.keyDown(key);
    }
    // Set to another value first, to show that clearInput brings the mode back to 1.
    state.touchMode = 8;
    state.clearInput();
    EXPECT_TRUE(held().empty());
    EXPECT_EQ(state.touchMode, 1u);

    // With no current interface a key press must leave the flags alone. Tear-down restores the
    // pointer.
    currentInterface = nullptr;
    state.keyDown(2);
    EXPECT_TRUE(held().empty());
}

// The intro part's first touch shows its tip: what was held is let go.
TEST_F(GameKeys, TheIntrosFirstTouchClearsTheInput)
{
    FixedClock clock;
    setGameClock(&clock);
    interface->engine->currentPart = 16001;
    // The tip appears once only, so the flag must be down for this touch to count as the first. It
    // is lowered again at the end because the state is shared.
    state.introTipShown = false;
    state.keyDown(1);
    state.keyDown(4);
    QmTouchPoint point;
    point.phase = 1;
    state.touches[3] = point;
    uint32_t bits = 0;
    state.touchToInput(bits);
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(state.touches.empty());
    EXPECT_TRUE(state.introTipShown);
    // The touch is used up by the tip: it leaves the list and presses no button.
    EXPECT_EQ(bits, 0u);
    state.introTipShown = false;
    setGameClock(nullptr);
}

class PauseCountingHost : public QmNullHostServices {
public:
    void requestPause() override { ++pauses; }
    int pauses = 0;
};

TEST_F(GameKeys, TheTouchMappingTurnsPointsIntoButtons)
{
    struct Case {
        const char* name;
        uint16_t part;
        int16_t zone; // var 0x67
        bool dying;   // long enough after the death notice
        int32_t code;
        uint32_t bits; // the word out
        int pauses;
    };
    // The code alone does not decide the result: 64 is action (0x100) during a death but down
    // (0x2) on the pad. Running left gives 0x104, which is left (0x4) together with action
    // (0x100), while the walking row for part 16005 comes without the action bit.
    const Case cases[] = {
        {"death: any point presses action", 16003, 0, true, 64, 0x100, 0},
        {"death: the pause code pauses", 16003, 0, true, 2048, 0, 1},
        {"zone 6 jumps", 16002, 6, false, 4, 0x200, 0},
        {"pad: down", 16003, 0, false, 64, 0x2, 0},
        {"pad: button a", 16003, 0, false, 1024, 0x100, 0},
        {"pad: running left", 16003, 0, false, 16, 0x104, 0},
        {"pad: part 16005 walks", 16005, 0, false, 32, 0x8, 0},
        {"pad: jump", 16003, 0, false, 128, 0x200, 0},
    };
    PauseCountingHost host;
    setHostServices(&host);
    FixedClock clock;
    setGameClock(&clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.clearInput();
        host.pauses = 0;
        interface->engine->currentPart = c.part;
        interface->engine->vars[0x67] = c.zone;
        state.watcher.session[QmProgressWatcher::kDeathState] = c.dying ? 2 : 0;
        // Three seconds back, so that the input block after a death is over. That matters to the
        // two death rows.
        state.deathNoticeTime = clock.now - 3.0;
        QmTouchPoint point;
        point.phase = 1;
        point.controlCode = c.code;
        point.startTime = clock.now;
        state.touches[7] = point;
        uint32_t bits = 0;
        state.touchToInput(bits);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(host.pauses, c.pauses);
    }
    state.watcher.clearSession();
    // Clock and host are locals of this test, so the global pointers must let go of them before it
    // returns.
    setGameClock(nullptr);
    setHostServices(nullptr);
}

} // namespace
