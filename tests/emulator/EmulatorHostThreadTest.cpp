// The host with its real worker thread, the main thread's side played by the
// test: frames taken while the worker writes, and pauses and game ends meeting
// at each point where the two threads can interleave.
#include "CCApplication.h"
#include "HostFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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

// Waits, yielding, until `done` holds; false (and a failure) when it still
// does not after a long while, so that a broken protocol fails instead of
// hanging.
bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "waited in vain";
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A point where the worker stops until the main thread has done its part.
struct Hold {
    // Worker: tells that it is here, then waits until `until` holds.
    void reach(const std::function<bool()>& until)
    {
        arrived.store(true);
        waitFor(until);
    }
    std::atomic<bool> arrived{false};
    std::atomic<bool> released{false};
};

// The player's pause and the game's end meet at every point where the two
// threads can interleave; the worker is held at that point while the main
// thread pauses, so each interleaving is taken on any machine. Each race ends
// in exactly one outcome: the pause menu, then the game's end after the
// resume, or the game's end alone.
TEST_F(HostWorker, PauseResumeAndGameEndRacesEndInExactlyOneOutcomeEach)
{
    // The game ends in its third run; the end takes effect 10 steps on, in
    // the step of run 12.
    constexpr int kEndRun = 3;
    constexpr int kEndStepRun = kEndRun + EmulatorHost::kSessionEndDelay - 1;
    enum class Where { InARun, InTheEndsNotice, AfterTheEnd };
    struct Race {
        const char* name;
        Where where;
        int run; // of the round, counted from 1, for Where::InARun
        bool pauseWins;
        int endsInRun; // the run whose step ends the game
    };
    const Race races[] = {
        {"before the end is scheduled", Where::InARun, 1, true, kEndStepRun},
        {"while the end is pending", Where::InARun, kEndRun + 2, true, kEndStepRun},
        {"in the end's own step, before it is taken: it moves to the next step", Where::InARun, kEndStepRun, true,
         kEndStepRun + 1},
        {"while the end's notice is being posted", Where::InTheEndsNotice, 0, false, kEndStepRun},
        {"after the end", Where::AfterTheEnd, 0, false, kEndStepRun},
    };
    game.width = 8;
    game.height = 4;
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        // Shared with the fake's hooks, which outlive a round that fails.
        auto hold = std::make_shared<Hold>();
        const int firstRun = game.runs + 1;
        const Where where = race.where;
        const int holdRun = race.run;
        game.onRun = [this, hold, firstRun, where, holdRun](int run) {
            const int roundRun = run - firstRun + 1;
            if (roundRun == kEndRun) { // once, so that only the host can move the end
                host.scheduleSessionEnd();
            }
            if (where == Where::InARun && roundRun == holdRun) {
                hold->reach([this] { return host.stopped.load(); }); // the pause has claimed the stop
            }
        };
        game.onStop = [hold, where, mainThread] {
            if (where == Where::InTheEndsNotice && std::this_thread::get_id() != mainThread) {
                hold->reach([hold] { return hold->released.load(); });
            }
        };
        host.pause();
        host.restartRequested = true;
        ASSERT_TRUE(host.resetSession());

        const int pausesBefore = scene.pauses;
        const int gameOversBefore = scene.gameOvers;
        auto takeWorkUntilTheEnd = [&] {
            return waitFor([&] {
                host.takePostedWork();
                return scene.gameOvers != gameOversBefore;
            });
        };
        if (race.where == Where::AfterTheEnd) {
            ASSERT_TRUE(takeWorkUntilTheEnd());
        } else {
            ASSERT_TRUE(waitFor([&] { return hold->arrived.load(); }));
        }
        host.requestPause();
        hold->released.store(true);
        host.takePostedWork();
        EXPECT_EQ(scene.pauses, pausesBefore + (race.pauseWins ? 1 : 0));
        if (race.pauseWins) {
            EXPECT_EQ(scene.gameOvers, gameOversBefore) << "the pause menu comes first";
            ASSERT_TRUE(host.startThread());
        }
        ASSERT_TRUE(takeWorkUntilTheEnd());
        host.takePostedWork();
        EXPECT_EQ(scene.gameOvers, gameOversBefore + 1);
        EXPECT_EQ(scene.pauses, pausesBefore + (race.pauseWins ? 1 : 0));
        EXPECT_EQ(game.runs - firstRun + 1, race.endsInRun);
    }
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
