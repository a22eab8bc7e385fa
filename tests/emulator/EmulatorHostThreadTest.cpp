// The host with its real worker thread, the main thread's side played by the
// test: frames taken while the worker writes, and pauses, resumes and game
// ends racing each other.
#include "CCApplication.h"
#include "HostFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <pthread.h>

namespace {

using hosttest::FakeGame;
using hosttest::FakeScene;
using hosttest::presentRunNumber;
using Clock = std::chrono::steady_clock;

// The test body plays the main thread: it asks for sessions, pauses and frames while the host's
// worker drives FakeGame. Both tests that count stops during a step rely on FakeGame marking
// itself as stepping from its port 1 input until its frame copy.
class HostWorker : public ::testing::Test {
protected:
    HostWorker()
    {
        host.attachGame(&game);
        currentEmulatorHandler = &scene;
        host.requestStart();
    }
    ~HostWorker() override
    {
        // The worker has to stop before the members go. They are destroyed in reverse order, so
        // scene and game would vanish while the host could still call them.
        host.stopThread();
        currentEmulatorHandler = nullptr;
    }

    CCApplication application;
    EmulatorHost host;
    FakeGame game{host};
    FakeScene scene{host};
};

// Frame sizes change every 7 runs, as a resolution toggle would.
int widthOfRun(int run)
{
    // Runs 1 to 6 are 64 wide, runs 7 to 13 are 16 wide, and run 14 is back at 64.
    return (run / 7) % 2 == 0 ? FakeGame::kLargestWidth : 16;
}

TEST_F(HostWorker, PresentedFramesAreWholeAtTheirOwnSizeAndStrictlyNewer)
{
    // This runs inside runFrame(), before copyFrame() reads the size, so a frame's run number and
    // its size belong together.
    game.onRun = [this](int run) {
        game.width = widthOfRun(run);
        game.height = widthOfRun(run) / 2;
    };
    ASSERT_TRUE(host.resetSession());
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    int64_t last = 0;
    int presented = 0;
    while (Clock::now() < deadline) {
        int32_t width = 0;
        int32_t height = 0;
        const std::optional<int64_t> run = presentRunNumber(host, &width, &height);
        if (!run) {
            continue;
        }
        // Since last starts at 0, this also rejects a black frame, which reads as 0, and a torn
        // one, which reads as -1.
        ASSERT_GT(*run, last);
        ASSERT_EQ(width, widthOfRun(static_cast<int>(*run)));
        ASSERT_EQ(height, width / 2);
        last = *run;
        ++presented;
    }
    EXPECT_GT(presented, 10);
}

// Tools that watch the program (the end-to-end tour's CPU figures, top)
// tell the worker from the main thread by its name.
TEST_F(HostWorker, TheWorkerThreadIsNamedQmEmulation)
{
    std::mutex lock;
    std::string name;
    game.onRun = [&](int) {
        // Linux thread names take at most 16 bytes with the terminating zero, so the expected 12
        // characters fit.
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        std::lock_guard<std::mutex> guard(lock);
        name = buffer;
    };
    ASSERT_TRUE(host.resetSession());
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!name.empty() || Clock::now() > deadline) {
                break;
            }
        }
        std::this_thread::yield();
    }
    // The callback holds references to lock and name, which die with this body, before the
    // fixture's destructor would stop the worker.
    host.stopThread();
    EXPECT_EQ(name, "qm-emulation");
}

TEST_F(HostWorker, PauseResumeAndGameEndRacesEndInExactlyOneOutcomeEach)
{
    constexpr int kRounds = 2000;
    game.width = 8;
    game.height = 4;
    std::mt19937 random(16);
    int pauseWins = 0;
    int endWins = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int firstRun = game.runs + 1;
        const int endAt = firstRun + static_cast<int>(random() % 8);
        // With >= instead of ==, a session resumed after endAt has passed still asks for its end
        // on the next run.
        game.onRun = [this, endAt](int run) {
            if (run >= endAt) {
                host.scheduleSessionEnd();
            }
        };
        host.pause();
        host.restartRequested = true;
        ASSERT_TRUE(host.resetSession());

        // Lets the worker get a random distance into the run, up to past its end.
        const int pauseAt = firstRun + static_cast<int>(random() % 20);
        // The end comes 0 to 7 runs after firstRun and the pause 0 to 19, so the session may be
        // over before pauseAt; the stopped check then ends the wait.
        while (game.runs < pauseAt && !host.stopped) {
            std::this_thread::yield();
        }
        const int pausesBefore = scene.pauses;
        const int gameOversBefore = scene.gameOvers;
        host.requestPause();
        host.takePostedWork();
        if (scene.pauses > pausesBefore) {
            ++pauseWins;
            ASSERT_EQ(scene.gameOvers, gameOversBefore) << "round " << round;
            ASSERT_TRUE(host.startThread()) << "round " << round;
        } else {
            ++endWins;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (scene.gameOvers == gameOversBefore && Clock::now() < deadline) {
            host.takePostedWork();
        }
        // One more round of posted work, so that a second game over queued behind the first would
        // be counted.
        host.takePostedWork();
        ASSERT_EQ(scene.gameOvers, gameOversBefore + 1) << "round " << round;
        ASSERT_LE(scene.pauses, pausesBefore + 1) << "round " << round;
    }
    EXPECT_GT(pauseWins, 0);
    EXPECT_GT(endWins, 0);
    EXPECT_EQ(game.stopsDuringStep, 0);
}

TEST_F(HostWorker, APauseClearsTheGameInputOnlyOnceTheWorkerHasStopped)
{
    std::mt19937 random(16);
    for (int round = 0; round < 500; ++round) {
        host.restartRequested = true;
        ASSERT_TRUE(host.resetSession());
        // A draw of 0 pauses without waiting for a run, which also covers a worker that has barely
        // started.
        const int pauseAt = game.runs + static_cast<int>(random() % 4);
        while (game.runs < pauseAt && !host.stopped) {
            std::this_thread::yield();
        }
        host.pause();
        ASSERT_TRUE(host.stopped);
    }
    EXPECT_EQ(game.stopsDuringStep, 0);
}

} // namespace
