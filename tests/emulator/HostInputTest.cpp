// The host's input path: the snapshot of the live word, the two-player frame,
// its recording, the ports it is fed to, and the touch map's pointer and d-pad.
#include "CCApplication.h"
#include "HostFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using hosttest::FakeGame;
using hosttest::FakeScene;

// Logs every port call in order: "b<port>:<word>" and "p<port>:<x>,<y>".
class PortLogGame : public FakeGame {
public:
    using FakeGame::FakeGame;

    // Logs before it forwards, so the entry keeps its place in the call order and the fake still
    // receives the word.
    int setButtons(int port, uint32_t buttons) override
    {
        calls.push_back("b" + std::to_string(port) + ":" + std::to_string(buttons));
        return FakeGame::setButtons(port, buttons);
    }
    // Only logs; unlike setButtons it passes nothing to FakeGame.
    void setPointer(int port, uint16_t x, uint16_t y) override
    {
        calls.push_back("p" + std::to_string(port) + ":" + std::to_string(x) + "," + std::to_string(y));
    }
    // The range that pointer coordinates are scaled to. The pointer test raises it to 1000 so that
    // fractions of the window become whole numbers that can be told apart.
    int pointerScale() override { return scale; }

    std::vector<std::string> calls;
    int scale = 1;
};

// Keeps a host with a logging game and a scene, and moves it forward by hand, one step at a time.
class HostInput : public ::testing::Test {
protected:
    HostInput()
    {
        // Returns a thread object that runs nothing, so the host moves on only when a test calls
        // stepEmulation, and the logged calls cannot race with the checks.
        host.launchWorker = [](std::function<void()>) { return std::thread(); };
        host.attachGame(&game);
        currentEmulatorHandler = &scene;
    }
    // The handler pointer is global and scene is a member, so it is cleared before the scene is
    // destroyed.
    ~HostInput() override { currentEmulatorHandler = nullptr; }

    // Starts a new session. The blank frame count must be in the game before resetSession runs,
    // and the log is cleared last so that calls made during the reset don't count towards the
    // first step.
    void beginRun(int blankFrames = 0)
    {
        game.blankFramesAtStart = blankFrames;
        host.requestStart();
        ASSERT_TRUE(host.resetSession());
        game.calls.clear();
    }

    // One step; the port calls it made.
    std::vector<std::string> step()
    {
        game.calls.clear();
        host.stepEmulation();
        return game.calls;
    }

    // The order of these members matters: game and scene take a reference to host when they are
    // built, so host has to come before them, and it is destroyed after them.
    CCApplication application;
    EmulatorHost host;
    PortLogGame game{host};
    FakeScene scene{host};
};

using Calls = std::vector<std::string>;

TEST_F(HostInput, EachStepFeedsBothPortsButtonsThenPointerAndIdleInputIsUnseen)
{
    beginRun();
    EXPECT_EQ(step(), (Calls{"b1:0", "p1:0,0", "b2:0", "p2:0,0"}));
    EXPECT_FALSE(host.inputSeen);

    host.liveButtons = BtnA | PadRight;
    // BtnA is 256 and PadRight is 8, hence 264 on port 1; port 2 is still fed its zeros.
    EXPECT_EQ(step(), (Calls{"b1:264", "p1:0,0", "b2:0", "p2:0,0"}));
    EXPECT_TRUE(host.inputSeen);
    host.liveButtons = 0;
    step();
    // The flag stays set after the buttons are released; a later idle step does not clear it.
    EXPECT_TRUE(host.inputSeen);

    // The recording holds exactly what was fed.
    const uint8_t* second = host.recorder->frameAt(1);
    // Frames are indexed from 0, so index 1 is the step that had the buttons down.
    ASSERT_NE(second, nullptr);
    InputRecord records[2];
    std::memcpy(records, second, sizeof records);
    EXPECT_EQ(records[0].buttons, uint32_t{BtnA | PadRight});
    EXPECT_EQ(records[1].buttons, 0u);
    EXPECT_EQ(host.recorder->count, 3);
}

TEST_F(HostInput, BlankFramesFeedThePreviousSnapshotAgain)
{
    beginRun();
    host.liveButtons = BtnB;
    step();
    host.setBlankFrames(2);
    host.liveButtons = BtnA;
    // The word is already BtnA (256), but each of the two blank frames feeds BtnB (512) from the
    // step before them. The third step takes a new snapshot and feeds 256.
    EXPECT_EQ(step(), (Calls{"b1:512", "p1:0,0", "b2:0", "p2:0,0"}));
    EXPECT_EQ(step(), (Calls{"b1:512", "p1:0,0", "b2:0", "p2:0,0"}));
    EXPECT_EQ(step(), (Calls{"b1:256", "p1:0,0", "b2:0", "p2:0,0"}));
}

TEST_F(HostInput, ASecondLocalPlayerFillsTheSecondRecord)
{
    host.inputSource.localPlayer = 2;
    host.inputSource.local = InputRecord{BtnStart, 7, 9};
    uint8_t frame[16];
    // Filled with a pattern that is not zero, so the zeros expected in the first record must have
    // been written by composeInputFrame and not merely left there.
    std::memset(frame, 0xAA, sizeof frame);
    host.composeInputFrame(frame);
    InputRecord records[2];
    std::memcpy(records, frame, sizeof records);
    EXPECT_EQ(records[0].buttons, 0u);
    EXPECT_EQ(records[0].x + records[0].y, 0);
    EXPECT_EQ(records[1].buttons, uint32_t{BtnStart});
    EXPECT_EQ(records[1].x, 7);
    EXPECT_EQ(records[1].y, 9);
}

TEST(InputRecorderTest, The513thFrameDoublesTheCapacityAndKeepsTheFramesBefore)
{
    InputRecorder recorder(3, 1, 16, false);
    EXPECT_EQ(recorder.capacity(), 0);
    // Makes a 16-byte frame from its index: byte i is index * 7 + i, cut to 8 bits. Frame 1 starts
    // 7, 8, 9, so neighbouring frames differ in every byte and a shifted copy would show.
    auto frameOf = [](int32_t index) {
        std::vector<uint8_t> frame(16);
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<uint8_t>(index * 7 + static_cast<int32_t>(i));
        }
        return frame;
    };
    for (int32_t i = 0; i < 512; ++i) {
        recorder.append(i, frameOf(i).data());
    }
    EXPECT_EQ(recorder.capacity(), 512);
    // Index 512 is the 513th frame and the first that does not fit in 512, so the capacity doubles
    // to 1024.
    recorder.append(512, frameOf(512).data());
    EXPECT_EQ(recorder.capacity(), 1024);
    EXPECT_EQ(recorder.count, 513);
    for (int32_t i = 0; i <= 512; ++i) {
        ASSERT_EQ(std::memcmp(recorder.frameAt(i), frameOf(i).data(), 16), 0) << i;
    }
    // Asking for the index just past the last frame gives null, although the capacity has room for
    // it.
    EXPECT_EQ(recorder.frameAt(513), nullptr);

    // An index far ahead grows until it fits, in one append.
    recorder.append(5000, frameOf(5000).data());
    // The capacity doubles from 1024 through 2048 and 4096 to 8192, the first that holds index
    // 5000. The count becomes the index plus one, 5001, even though the frames from 513 to 4999
    // were never appended.
    EXPECT_EQ(recorder.capacity(), 8192);
    EXPECT_EQ(recorder.count, 5001);
    EXPECT_EQ(std::memcmp(recorder.frameAt(5000), frameOf(5000).data(), 16), 0);
    EXPECT_EQ(std::memcmp(recorder.frameAt(100), frameOf(100).data(), 16), 0);
}

// Touch positions around the centre (100, 100) of the rectangle (50, 50, 100,
// 100), whose mean size is 100.
struct DpadCase {
    double angle; // degrees, 0 right of the centre, 90 below it
    double ratio; // distance over the mean size
    bool accepted;
    uint32_t bits;
};

class DpadTest : public ::testing::TestWithParam<DpadCase> {};

TEST_P(DpadTest, AngleAndDistanceGiveTheDirections)
{
    const DpadCase& c = GetParam();
    const double radians = c.angle * 3.14159265358979323846 / 180.0;
    // Screen y grows downwards, so the sine is added and 90 degrees lies below the centre. For 45
    // degrees at ratio 0.5 the offset is 35.36 each way, which rounds to the touch (135, 135).
    const TouchPoint touch{static_cast<int32_t>(std::lround(100 + c.ratio * 100 * std::cos(radians))),
                           static_cast<int32_t>(std::lround(100 + c.ratio * 100 * std::sin(radians)))};
    uint32_t bits = 0;
    EXPECT_EQ(dpadDirections(ScreenRect{50, 50, 100, 100}, touch, bits), c.accepted);
    // Checked for refused touches too: bits started at 0 and must still be 0.
    EXPECT_EQ(bits, c.bits);
}

// Distances of 0.2 to 1.4 mean sizes are accepted here, while 0.05 and 1.5 are refused as too near
// and too far. 30 degrees is still plain right and 45 is a diagonal; 350 shows that the right
// sector continues across 0.
INSTANTIATE_TEST_SUITE_P(Sectors, DpadTest,
                         ::testing::Values(DpadCase{0, 0.5, true, PadRight}, DpadCase{30, 0.5, true, PadRight},
                                           DpadCase{45, 0.5, true, PadRight | PadDown},
                                           DpadCase{90, 0.5, true, PadDown},
                                           DpadCase{135, 0.5, true, PadDown | PadLeft},
                                           DpadCase{180, 1.4, true, PadLeft}, DpadCase{225, 0.5, true, PadLeft | PadUp},
                                           DpadCase{270, 0.2, true, PadUp}, DpadCase{315, 0.5, true, PadUp | PadRight},
                                           DpadCase{350, 0.5, true, PadRight}, DpadCase{0, 0.0, false, 0},
                                           DpadCase{0, 0.05, false, 0}, DpadCase{0, 1.5, false, 0},
                                           DpadCase{90, 3.0, false, 0}));

TEST(DpadSizeTest, ARectangleWithoutSizeAcceptsNoTouch)
{
    uint32_t bits = 0;
    EXPECT_FALSE(dpadDirections(ScreenRect{10, 10, 0, 0}, TouchPoint{12, 10}, bits));
    // One side alone is not enough: sizes 1 and 0 have a mean of one half, and this touch is 2
    // away from the corner.
    EXPECT_FALSE(dpadDirections(ScreenRect{10, 10, 1, 0}, TouchPoint{12, 10}, bits));
    EXPECT_EQ(bits, 0u);
}

TEST_F(HostInput, TheDpadModeAddsDirectionsAndTouchesOutsideItPressStart)
{
    beginRun();
    host.controlMode = 1;
    host.activeLayout.items["dpad"].destination = LayoutRect{50, 50, 100, 100};
    host.liveButtons = BtnB;
    host.touches[4] = TouchPoint{150, 100}; // right of the centre
    host.touches[7] = TouchPoint{100, 100}; // the centre itself
    // Touch 4 lies 50 right of the centre, a ratio of 0.5 at angle 0, and gives PadRight. Touch 7
    // has distance 0, so it gives no direction and counts as a press of start. Both are added to
    // the BtnB already in the live word.
    EXPECT_EQ(step().front(), "b1:" + std::to_string(BtnB | PadRight | BtnStart));
    host.touches.erase(7);
    EXPECT_EQ(step().front(), "b1:" + std::to_string(BtnB | PadRight));
}

TEST_F(HostInput, TheFirstTouchBecomesThePointerFromTheNextStepOn)
{
    beginRun();
    host.controlMode = 2;
    host.screenWidth = 100;
    host.screenHeight = 50;
    game.scale = 1000;
    host.touchBegan(30, 20);
    // This step only starts tracking the touch; the pointer it feeds is still the old one.
    EXPECT_EQ(step()[1], "p1:0,0");
    EXPECT_EQ(host.trackedTouch, 1);
    // Position over window size times scale: 30 / 100 * 1000 = 300 and 20 / 50 * 1000 = 400.
    EXPECT_EQ(step()[1], "p1:300,400");
    host.touchMoved(60, 5);
    EXPECT_EQ(step()[1], "p1:600,100");
    // Moving the pointer does not count as input seen; no button was down in these steps.
    EXPECT_FALSE(host.inputSeen);

    host.touchEnded();
    EXPECT_EQ(host.trackedTouch, 0);
    EXPECT_EQ(step()[1], "p1:0,0");

    // A window without size gives no pointer and no tracked touch.
    host.screenWidth = 0;
    host.touchBegan(30, 20);
    // The pointer lags one step behind the touch, so this step is let pass and the next one is
    // checked.
    step();
    EXPECT_EQ(step()[1], "p1:0,0");
    EXPECT_EQ(host.trackedTouch, 0);
}

TEST_F(HostInput, InTheRunModesThatEndAtInputATouchOrAButtonEndsTheRunTenFramesOn)
{
    for (const bool byTouch : {false, true}) {
        SCOPED_TRACE(byTouch);
        beginRun();
        host.runMode = RunLiveInterrupt;
        // Set beforehand so that the reset to false made by touchBegan can be observed.
        host.inputSeen = true;
        if (byTouch) {
            host.touchBegan(1, 1);
            EXPECT_FALSE(host.inputSeen);
        } else {
            host.liveButtons = BtnC;
        }
        int steps = 0;
        // The limit of 30 makes a run that never stops fail the count below instead of looping
        // forever.
        while (!host.stopped && steps < 30) {
            host.stepEmulation();
            ++steps;
        }
        EXPECT_EQ(steps, 10);
        EXPECT_TRUE(host.interruptPending);
        // The same host is used for both passes, so the touch, the pending interrupt and the run
        // are cleared before the next beginRun.
        host.touchEnded();
        host.interruptPending = false;
        host.pause();
    }
}

TEST(ButtonNameTest, EachBitHasItsSettingsNameAndOtherValuesNone)
{
    const std::pair<uint32_t, const char*> named[] = {
        {PadUp, "pad_up"},       {PadDown, "pad_down"}, {PadLeft, "pad_left"},   {PadRight, "pad_right"},
        {BtnA, "btn_a"},         {BtnB, "btn_b"},       {BtnC, "btn_c"},         {BtnD, "btn_d"},
        {BtnStart, "btn_start"}, {BtnCoin, "btn_coin"}, {BtnPause, "btn_pause"}, {BtnHd, "btn_hd"},
    };
    uint32_t namedBits = 0;
    for (const auto& [bit, name] : named) {
        EXPECT_STREQ(buttonName(bit), name) << std::hex << bit;
        namedBits |= bit;
    }
    // Walks all 32 single bits and expects an empty name, not null, for those outside the table.
    for (int shift = 0; shift < 32; ++shift) {
        const uint32_t bit = uint32_t(1) << shift;
        if ((namedBits & bit) == 0) {
            EXPECT_STREQ(buttonName(bit), "") << std::hex << bit;
        }
    }
    // A name belongs to exactly one bit, so zero and combinations of named bits get the empty
    // string as well.
    for (uint32_t other : {0u, uint32_t(BtnA | BtnB), uint32_t(PadUp | PadRight), 0xFFFFFFFFu}) {
        EXPECT_STREQ(buttonName(other), "") << std::hex << other;
    }
}

} // namespace
