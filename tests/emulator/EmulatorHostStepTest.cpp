// The host's protocols with the worker's step driven from the test thread: the
// launcher creates no thread, so each `stepEmulation` call is one turn of the
// worker's loop.
#include "CCApplication.h"
#include "HostFakes.h"
#include "QmLog.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

namespace {

using hosttest::FakeGame;
using hosttest::FakeScene;
using hosttest::presentRunNumber;

// Joins a real host to a fake game and a fake scene, with the worker's launch replaced, so that a
// test decides when each step is taken.
class HostStep : public ::testing::Test {
protected:
    HostStep()
    {
        // Counts the launch and drops the worker's function. The returned thread object stands for
        // no thread, so there is nothing to join.
        host.launchWorker = [this](std::function<void()>) {
            ++launches;
            return std::thread();
        };
        host.attachGame(&game);
        currentEmulatorHandler = &scene;
    }
    // The global pointer is cleared before the scene it points to is destroyed with the other
    // members.
    ~HostStep() override { currentEmulatorHandler = nullptr; }

    // The level select's request, then the presentation turn's reset, which
    // the scene answers by starting play.
    void beginRun(int blankFrames = 0)
    {
        game.blankFramesAtStart = blankFrames;
        // The start request has to come before the reset, which is refused without it.
        host.requestStart();
        host.restartRequested = true;
        ASSERT_TRUE(host.resetSession());
    }

    // Steps as the worker's loop does: until the host is stopped.
    int stepWhileRunning(int most)
    {
        int taken = 0;
        // The bound makes a host that fails to stop show up as a wrong count instead of an endless
        // loop.
        while (taken < most && !host.stopped) {
            host.stepEmulation();
            ++taken;
        }
        return taken;
    }

    CCApplication application;
    // Declared before the game and the scene, which both take a reference to it, so it is built
    // first and destroyed last.
    EmulatorHost host;
    FakeGame game{host};
    FakeScene scene{host};
    int launches = 0;
};

TEST_F(HostStep, AChapterStartsWithFourBlackFramesThatNeitherRunNorPoll)
{
    beginRun(4);
    for (FrameBuffer& buffer : host.buffers) {
        // A filling that is not black, so a black frame has to be really written and cannot be
        // what was in the buffer already.
        std::fill(buffer.pixels.begin(), buffer.pixels.end(), 0xEE);
    }
    // Held down from the start, so the four black steps have a button to ignore.
    host.liveButtons = BtnA;
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(host.stepEmulation());
        EXPECT_EQ(presentRunNumber(host), 0);
        EXPECT_EQ(game.runs, 0);
        EXPECT_FALSE(host.inputSeen);
        EXPECT_EQ(game.port1Buttons, 0u);
    }
    // The fifth step is the first to run the game and read the button. The recorder counts 5 by
    // then, so the black steps are recorded as well.
    EXPECT_TRUE(host.stepEmulation());
    EXPECT_EQ(presentRunNumber(host), 1);
    EXPECT_TRUE(host.inputSeen);
    EXPECT_EQ(game.port1Buttons, uint32_t{BtnA});
    EXPECT_EQ(host.recorder->count, 5);
    EXPECT_EQ(game.lastAllocationWidth, FakeGame::kLargestWidth);
}

TEST_F(HostStep, NoStepIsTakenBeforeTheStartRequest)
{
    EXPECT_FALSE(host.resetSession());
    EXPECT_EQ(scene.starts, 0);
    // The refused reset leaves the request standing and does not reach the scene.
    EXPECT_TRUE(host.restartRequested);

    host.configureAndStart(0, -1, -1, 1);
    EXPECT_FALSE(host.stepEmulation());
    EXPECT_EQ(game.runs, 0);
    EXPECT_EQ(host.frame, 0);
}

// The parameter tells whether the game reports the end once or again on each later step.
class HostSessionEnd : public HostStep, public ::testing::WithParamInterface<bool> {};

TEST_P(HostSessionEnd, EndsOnceAtTheEndOfTheTenthStepFromTheReport)
{
    const bool reportEveryStep = GetParam();
    beginRun();
    game.onRun = [&](int run) {
        if (run == 3 || (reportEveryStep && run > 3)) {
            host.scheduleSessionEnd();
        }
    };
    // The report comes in step 3, which counts as the first of ten, so the last is step 12.
    // Reports repeated from step 4 on must not move that end.
    EXPECT_EQ(stepWhileRunning(100), 12);
    EXPECT_EQ(game.runs, 12);
    EXPECT_TRUE(host.paused);
    EXPECT_EQ(scene.gameOvers, 0);

    host.takePostedWork();
    // Taken twice to show that the end was posted once.
    host.takePostedWork();
    EXPECT_EQ(scene.gameOvers, 1);
    EXPECT_FALSE(application.gameMode);
    EXPECT_TRUE(application.modeChanged);

    // The reports still waiting are dropped with the next run's reset.
    game.onRun = nullptr;
    beginRun();
    // Forty steps go well past ten, so a countdown left from the first run would have stopped the
    // host on the way.
    EXPECT_EQ(stepWhileRunning(40), 40);
    host.takePostedWork();
    EXPECT_EQ(scene.gameOvers, 1);
}

INSTANTIATE_TEST_SUITE_P(ReportedOnceOrEveryStep, HostSessionEnd, ::testing::Bool());

TEST_F(HostStep, PauseKeepsTheRunResumeContinuesItRestartBeginsAnew)
{
    beginRun();
    stepWhileRunning(5);
    // Kept only to compare addresses: a resume must go on with the same recorder.
    const InputRecorder* recorder = host.recorder.get();

    // A button held while pausing must not still count as pressed after the resume.
    host.liveButtons = BtnB;
    host.requestPause();
    EXPECT_EQ(scene.pauses, 1);
    EXPECT_TRUE(host.stopped);
    EXPECT_FALSE(host.paused);
    EXPECT_EQ(host.liveButtons, 0u);
    EXPECT_EQ(game.stops, 1);
    EXPECT_FALSE(application.gameMode);
    EXPECT_TRUE(application.modeChanged);

    ASSERT_TRUE(host.startThread());
    // The first launch was that of beginRun, the second is the resume.
    EXPECT_EQ(launches, 2);
    host.stepEmulation();
    EXPECT_EQ(host.frame, 6);
    EXPECT_EQ(host.recorder.get(), recorder);
    EXPECT_EQ(host.recorder->count, 6);

    // A restart: the scene pauses the host before the next reset.
    host.pause();
    EXPECT_TRUE(host.paused);
    EXPECT_TRUE(host.stopped);
    // The sixth step's frame was not presented yet, and the pause drops it.
    EXPECT_EQ(presentRunNumber(host), std::nullopt);
    beginRun();
    EXPECT_EQ(host.frame, 0);
    EXPECT_EQ(host.recorder->count, 0);
    host.stepEmulation();
    EXPECT_EQ(host.frame, 1);
    EXPECT_EQ(host.recorder->count, 1);
}

TEST_F(HostStep, StartThreadIsRefusedWhilePaused)
{
    // A new host counts as paused until a reset, so this call launches nothing and the one launch
    // below is that of beginRun.
    EXPECT_FALSE(host.startThread());
    beginRun();
    host.pause();
    EXPECT_FALSE(host.startThread());
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(host.stopped);
}

TEST_F(HostStep, PauseRequestsWhileStoppedCallNothing)
{
    // Of the three requests only the second meets a running host. The flag is cleared before the
    // third to show that it stays untouched.
    host.requestPause();
    beginRun();
    host.requestPause();
    application.modeChanged = false;
    host.requestPause();
    EXPECT_EQ(scene.pauses, 1);
    EXPECT_EQ(game.stops, 1);
    EXPECT_FALSE(application.modeChanged);

    // A full pause after a requested one still stops the game once more, which makes 2; the
    // repeated one adds nothing.
    host.pause();
    host.pause();
    EXPECT_EQ(game.stops, 2);
}

TEST_F(HostStep, TheNewerOfTwoFramesIsPresentedOnceAtTheSizeItWasCopiedAt)
{
    beginRun();
    host.stepEmulation();
    game.width = 16;
    game.height = 8;
    host.stepEmulation();
    // Changed after the second step, so the frame waiting for presentation must still report the
    // 16 by 8 it was copied at.
    game.width = 32;
    game.height = 16;
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(presentRunNumber(host, &width, &height), 2);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // The first frame was overtaken by the second and is not presented late.
    EXPECT_EQ(presentRunNumber(host), std::nullopt);
    host.stepEmulation();
    EXPECT_EQ(presentRunNumber(host), 3);
}

TEST_F(HostStep, EveryWrittenFrameSetsTheEventTheMainLoopWaitsFor)
{
    HANDLE frameReady = host.frameReadyEvent();
    ASSERT_NE(frameReady, nullptr);
    beginRun(1);
    // A timeout of 0 looks at the event without waiting. The reset alone has written no frame, so
    // it is not set yet.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &frameReady, FALSE, 0, 0), WAIT_TIMEOUT);
    for (int step = 0; step < 2; ++step) { // a black frame, then a game frame
        host.stepEmulation();
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &frameReady, FALSE, 0, 0), WAIT_OBJECT_0);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &frameReady, FALSE, 0, 0), WAIT_TIMEOUT) << "taken by the wait";
    }
}

TEST_F(HostStep, APauseLandingInTheEndingStepWinsAndTheEndFollowsTheResume)
{
    beginRun();
    game.onRun = [&](int run) {
        if (run == 1) {
            host.scheduleSessionEnd();
        }
        if (run == 10) {
            // Reported in run 1, the end falls due with step 10, which is the step this pause
            // lands in.
            host.requestPause(); // the player's pause, during the step that ends the run
        }
    };
    EXPECT_EQ(stepWhileRunning(100), 10);
    host.takePostedWork();
    EXPECT_EQ(scene.pauses, 1);
    EXPECT_EQ(scene.gameOvers, 0);

    ASSERT_TRUE(host.startThread());
    // The end was put off, not lost: one step after the resume completes it.
    EXPECT_EQ(stepWhileRunning(100), 1);
    host.takePostedWork();
    EXPECT_EQ(scene.pauses, 1);
    EXPECT_EQ(scene.gameOvers, 1);
}

TEST_F(HostStep, APauseAfterTheEndDoesNothingAndTheEndStillArrives)
{
    beginRun();
    game.onRun = [&](int run) {
        if (run == 1) {
            host.scheduleSessionEnd();
        }
    };
    EXPECT_EQ(stepWhileRunning(100), 10);
    // The host has stopped by itself after step 10, so the request finds nothing to pause. The end
    // is already posted and arrives when the posted work is taken.
    host.requestPause();
    host.takePostedWork();
    EXPECT_EQ(scene.pauses, 0);
    EXPECT_EQ(scene.gameOvers, 1);
}

TEST_F(HostStep, AFailedThreadCreationLeavesTheHostStoppedWithOneLogLine)
{
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Throws the kind of exception that std::thread gives when the system can create no more
    // threads.
    host.launchWorker = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    // beginRun asserts that the reset succeeds, so the failed launch must be caught inside the
    // host and not reach the caller.
    beginRun();
    // The sink refers to a local vector, so it is taken away before the test returns.
    setLogSink({});
    EXPECT_TRUE(host.stopped);
    EXPECT_EQ(lines.size(), 1u);
    host.requestPause();
    EXPECT_EQ(scene.pauses, 0);
}

} // namespace
