// The game object over the game state: the key table and the toggle guard,
// the frame queries and copy, the save and load requests, the achievement
// reports and the pause on leaving a stop.
#include "QuillmereGame.h"
#include "CCUserDefault.h"
#include "CQmInterface.h"
#include "EmulatorHandler.h"
#include "QmClock.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmMainThreadQueue.h"
#include "TempDir.h"
#include "fmod_standin.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"
#include "qmdata/TextFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using G = QuillmereGame;

// Time moves only when a test assigns now, and sleeping returns at once, so timing checks are
// exact and never wait.
class ManualClock : public QmClock {
public:
    double nowSeconds() override { return now; }
    void sleepMilliseconds(int64_t) override {}

    double now = 100.0;
};

// Keeps every report in order, repeats included, so a test can count calls as well as see which
// indexes came.
class RecordingHandler : public EmulatorHandler {
public:
    const char* name() override { return "recording"; }
    void achievementUnlocked(int32_t index) override { reported.push_back(index); }

    std::vector<int32_t> reported;
};

// The six VM key flags as a bit set, bit n for key n.
unsigned heldKeys()
{
    unsigned bits = 0;
    for (int key = 0; key < kEngineKeyCount; ++key) {
        bits |= engineKeys[static_cast<size_t>(key)].held.load() != 0 ? 1u << key : 0u;
    }
    return bits;
}

// Starts a whole game in a temporary folder for each test and leaves it paused in part 16002.
class QuillmereGameTest : public ::testing::Test {
protected:
    QuillmereGameTest() : chdir_(dir.path()), state(QmGameState::instance()) {}

    void SetUp() override
    {
        ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
        qmdata::writeTextFile(dir.path(), "EN", {"hello"});
        // Both the settings file and the shared object in memory go, so that stored settings from
        // an earlier test cannot reach this one.
        std::filesystem::remove(cocos2d::CCUserDefault::getXMLFilePath());
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        QmMainThreadQueue::instance().clear();
        // Installed before the game starts, so that the start already runs on the manual time.
        setGameClock(&clock);

        // Part 16002 counts its frames in var 0x10 and shows one a VM frame.
        qmdata::BytecodeBuilder b;
        auto loop = b.here();
        b.addImmediate(0x10, 1);
        b.updateDisplay(0xFF);
        b.yield();
        b.jump(loop);
        qmdata::writePart(dir.path(), 16002, qmdata::PaletteBank{}, b.finish(), qmdata::Bytes(16, 0));
        game.start("quilme", 44100);
        state.startAt(16002, 0, 1);
        state.pause();
    }

    void TearDown() override
    {
        // The handler may be a local of the test that has just ended, so the pointer must not
        // outlive it.
        currentEmulatorHandler = nullptr;
        state.resetGame();
        QmMainThreadQueue::instance().clear();
        // The clock is a member of this fixture and has to be unhooked before it is destroyed.
        setGameClock(nullptr);
    }

    // The game state offers a toggle and not a setter, so this toggles only when the mode differs
    // from the one wanted.
    void setClassic(bool classic)
    {
        if (state.originalGraphics != classic) {
            state.toggleHighResolution();
        }
    }

    qmtest::TempDir dir;
    qmtest::ScopedChdir chdir_;
    QmGameState& state;
    ManualClock clock;
    QuillmereGame game;
};

TEST_F(QuillmereGameTest, EachButtonOfPortOneHoldsItsKeyAndOnlyWhileItIsDown)
{
    struct Case {
        uint32_t buttons;
        unsigned keys; // bit n: VM key n
    };
    const Case kCases[] = {
        {PadLeft, 1u << kKeyLeft},
        {PadRight, 1u << kKeyRight},
        {PadUp, 1u << kKeyUp},
        {PadDown, 1u << kKeyDown},
        {BtnA, 1u << kKeyAction},
        {BtnB, 1u << kKeyJump},
        {BtnPause, 0},
        {BtnA | PadRight, 1u << kKeyAction | 1u << kKeyRight},
        {0x400, 0}, // a button the game does not read
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.buttons);
        // The call returns 1 for either port, even for a word with no known button, so the return
        // value does not tell whether a key changed.
        EXPECT_EQ(game.setButtons(1, c.buttons), 1);
        EXPECT_EQ(heldKeys(), c.keys);
        // Port 2 changes nothing.
        EXPECT_EQ(game.setButtons(2, BtnB | PadLeft), 1);
        EXPECT_EQ(heldKeys(), c.keys);
        game.setButtons(1, 0);
        EXPECT_EQ(heldKeys(), 0u);
    }
}

TEST_F(QuillmereGameTest, AWordWithButtonsClearsTheTouchStateAndAnEmptyOneKeepsIt)
{
    game.setButtons(1, 0);
    // One touch under an arbitrary id; the empty word must leave it and the word with PadUp must
    // remove it.
    state.touches[7] = QmTouchPoint{};
    game.setButtons(1, 0);
    EXPECT_EQ(state.touches.size(), 1u);
    game.setButtons(1, PadUp);
    EXPECT_TRUE(state.touches.empty());
}

TEST_F(QuillmereGameTest, HeldToggleTogglesOncePerGuardTimeAndTheTogglingCallDropsDownAndLeft)
{
    setClassic(true);
    // The toggle button is held together with three directions in every call, so only the guard
    // time decides which calls toggle.
    const uint32_t held = BtnHd | PadDown | PadLeft | PadRight;
    struct Step {
        double after; // seconds since the first toggle
        bool toggles;
    };
    // The guard runs from the last toggle, not from the last call. The call at 0.21 toggles
    // although another came at 0.19; the one at 0.3 is only 0.09 after that toggle and does not,
    // and 0.5 is 0.29 after it and does.
    const Step kSteps[] = {{0.0, true}, {0.1, false}, {0.19, false}, {0.21, true}, {0.3, false}, {0.5, true}};
    // Early in the clock's life: the first toggle is allowed all the same.
    clock.now = 0.05;
    const double start = clock.now;
    bool classic = true;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.after);
        clock.now = start + step.after;
        game.setButtons(1, held);
        classic = step.toggles ? !classic : classic;
        EXPECT_EQ(state.originalGraphics, classic);
        // Right is expected in every call. Down and left are missing from the calls that toggle
        // and return in the next one that does not.
        unsigned directions = 1u << kKeyRight | (step.toggles ? 0u : 1u << kKeyDown | 1u << kKeyLeft);
        EXPECT_EQ(heldKeys(), directions);
    }
}

TEST_F(QuillmereGameTest, CurrentFrameSizeFollowsTheToggleAndTheLargestStaysHighResolution)
{
    EXPECT_EQ(game.bytesPerPixel(), 4);
    for (bool classic : {true, false, true}) {
        setClassic(classic);
        // Argument 1 asks for the current size, while 0 and 2 below give the largest in either
        // mode.
        EXPECT_EQ(game.frameWidth(1), classic ? 320 : 1280);
        EXPECT_EQ(game.frameHeight(1), classic ? 200 : 800);
        EXPECT_EQ(game.frameWidth(0), 1280);
        EXPECT_EQ(game.frameHeight(2), 800);
    }
}

TEST_F(QuillmereGameTest, FrameCopyPacksTheRowsAtTheCurrentFrameWidth)
{
    setClassic(true);
    CQmInterface& shown = *currentInterface;
    // At 4 bytes a pixel and 320 pixels a row, byte 1280 is the first of row 1. The numbers end at
    // 199, so they fit in a byte.
    for (size_t i = 0; i < shown.classicFrame.size(); ++i) {
        shown.classicFrame[i] = static_cast<uint8_t>(i / 4 / 320); // the row number
    }
    // Large enough for the high-resolution frame. The fill value 0xEE is 238, which no row number
    // reaches, so untouched bytes can be told from copied ones.
    std::vector<uint8_t> buffer(1280u * 800u * 4u, 0xEE);
    // The width passed is 1280, yet row 1 must start at pixel 320: rows follow each other without
    // gaps, and nothing is written after row 199.
    game.copyFrame(buffer.data(), 1280);
    EXPECT_EQ(buffer[320u * 4u], 1);
    EXPECT_EQ(buffer[(320u * 199u + 319u) * 4u], 199);
    EXPECT_EQ(buffer[320u * 200u * 4u], 0xEE);
}

TEST_F(QuillmereGameTest, SaveAndLoadQueueARequestOnlyForSlotFiles)
{
    struct Case {
        const char* name;
        bool save;
        // For a save this passes a buffer, for a load a nonzero flag. Neither may queue a request,
        // but the save still returns true and the load false.
        bool withBufferOrFlag;
        bool result;
        SaveRequest queued;
    };
    const Case kCases[] = {
        {"save", true, false, true, {4, kSaveWrite}},
        {"save into a buffer", true, true, true, {}},
        {"load", false, false, false, {4, kSaveLoad}},
        {"load with a flag", false, true, false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Resets the request, so that one left by the previous case cannot pass for this one's.
        state.saveRequest.store(SaveRequest{});
        const uint8_t slot = 4;
        uint8_t snapshot[16] = {};
        bool result = c.save ? game.saveState(&slot, c.withBufferOrFlag ? snapshot : nullptr, 0)
                             : game.loadState(&slot, c.withBufferOrFlag ? 1 : 0, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state.saveRequest.load(), c.queued);
    }
}

TEST_F(QuillmereGameTest, EverySetAchievementIsReportedAfterEveryFrameAndNothingWithoutAHandler)
{
    state.watcher.achievements[2].store(1);
    state.watcher.achievements[12].store(1);
    game.postFrame(); // no handler: nothing to call

    RecordingHandler handler;
    currentEmulatorHandler = &handler;
    game.postFrame();
    game.postFrame();
    // Two frames give the same two indexes twice, in ascending order: reports are repeated and not
    // remembered as sent.
    EXPECT_EQ(handler.reported, (std::vector<int32_t>{2, 12, 2, 12}));
    // The watcher belongs to the shared game state, so the flags set here would otherwise stay for
    // later tests.
    state.watcher.clearPersistent();
}

TEST_F(QuillmereGameTest, ASkippedFrameLeavesThePauseAndARenderedOneRunsTheGame)
{
    ASSERT_TRUE(state.paused);
    // With rendering off, the call ends the pause and sets the frame clock to the current time,
    // but the VM does not run and var 0x10 stays 0.
    game.runFrame(false, 1, 1);
    EXPECT_FALSE(state.paused);
    EXPECT_EQ(state.frameClock, clock.now);
    EXPECT_EQ(currentInterface->engine->vars[0x10], 0);
    // The part adds 1 to var 0x10 each VM frame, so a value of 1 means that exactly one frame ran.
    game.runFrame(true, 1, 1);
    EXPECT_EQ(currentInterface->engine->vars[0x10], 1);

    game.pause();
    EXPECT_TRUE(state.paused);
}

TEST_F(QuillmereGameTest, StopClearsTheKeys)
{
    game.setButtons(1, BtnA | PadUp);
    game.stop();
    EXPECT_EQ(heldKeys(), 0u);
}

TEST_F(QuillmereGameTest, OverlaysHideTheHostsWhileDeadAndFadeTheControls)
{
    EXPECT_FALSE(game.drawOverlay());
    // Sets the session word directly, so no engine update is needed to put the game into a death.
    state.watcher.session[QmProgressWatcher::kDeathState] = 1;
    EXPECT_TRUE(game.drawOverlay());
    state.watcher.clearSession();

    state.overlayOpacity = 1.0f;
    game.drawGameOverlay();
    EXPECT_FLOAT_EQ(state.overlayOpacity, 0.98f);
    // A hundred more steps of 0.02 would take 0.98 far below 0. The fade must stop instead, with
    // its last step landing at or just under 0.35.
    for (int i = 0; i < 100; ++i) {
        game.drawGameOverlay();
    }
    EXPECT_LE(state.overlayOpacity, 0.35f);
    EXPECT_GT(state.overlayOpacity, 0.33f);
}

} // namespace
