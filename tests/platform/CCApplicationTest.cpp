// The application shell's loop on the fake window system with a clock the
// test sets: message and joystick routing, one message per turn, mode
// switches, the zero mouse move, menu pacing and the shutdown.
#include "CCApplication.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCUserDefault.h"
#include "QmMainThreadQueue.h"
#include "ShellFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using cocos2d::CCEGLView;
using shelltest::ShellFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kMillisecond = 1000000;

struct ClockState {
    int64_t now = 0;
    int64_t step = 0; // added after each read
    std::vector<std::string>* log = nullptr;
};

class TestClock : public win32::Clock {
public:
    explicit TestClock(std::shared_ptr<ClockState> state) : state_(std::move(state)) {}
    int64_t nanoseconds() override
    {
        int64_t now = state_->now;
        state_->now += state_->step;
        return now;
    }
    void sleep(uint32_t milliseconds) override { state_->log->push_back("sleep " + std::to_string(milliseconds)); }

private:
    std::shared_ptr<ClockState> state_;
};

class TestApplication : public CCApplication {
public:
    TestApplication() { setAnimationInterval(1.0 / 60); }
    bool initInstance() override { return initResult; }
    bool applicationDidFinishLaunching() override { return launchResult; }
    bool initResult = true;
    bool launchResult = true;
};

class LoopTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        clock->log = &parts.log;
        win32::installClock(std::make_unique<TestClock>(clock));
        view = makeView(640, 480);
    }

    void TearDown() override
    {
        win32::installClock(nullptr);
        QmMainThreadQueue::instance().clear();
        ShellFixture::TearDown();
    }

    // A second passes per turn (so every idle menu turn draws); the
    // application quits in turn `last`, after `each` ran.
    void quitAt(CCApplication& application, int last, std::function<void(int)> each = nullptr)
    {
        parts.onTurn = [this, &application, last, each](int turn) {
            clock->now += kSecond;
            if (each) {
                each(turn);
            }
            if (turn >= last) {
                application.requestQuit();
            }
        };
    }

    int countCalls(const std::string& call) const
    {
        return static_cast<int>(std::count(script->calls.begin(), script->calls.end(), call));
    }

    std::shared_ptr<ClockState> clock = std::make_shared<ClockState>();
    CCEGLView* view = nullptr;
};

TEST_F(LoopTest, WindowMessageRoutingByModeAndCapture)
{
    struct Case {
        const char* name;
        bool gameMode;
        int32_t keyCapture;
        bool consumes;
        bool quit;
        std::vector<std::string> firstTurn;
        int exitCode;
    };
    const Case cases[] = {
        {"menu", false, 0, false, false, {"work", "key-table 102 menu", "text x"}, 0},
        {"menu, capture takes it", false, 0x100, true, false, {"work", "key-capture 102"}, 0},
        {"menu, capture leaves it",
         false,
         0x100,
         false,
         false,
         {"work", "key-capture 102", "key-table 102 menu", "text x"},
         0},
        {"game: no capture", true, 0x100, true, false, {"work", "game 102", "key-table 102 game", "text x"}, 0},
        {"menu, quit", false, 0, false, true, {"work", "key-table 12 menu"}, 7},
        {"game, quit", true, 0, false, true, {"work", "game 12", "key-table 12 game"}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.log.clear();
        parts.turn = 0;
        parts.keyCaptureConsumes = c.consumes;
        TestApplication application;
        application.gameMode = c.gameMode;
        application.keyCapture = c.keyCapture;
        if (c.quit) {
            PostQuitMessage(7);
        } else {
            PostMessageW(view->getHWnd(), WM_CHAR, 'x', 1);
        }
        quitAt(application, 2);
        EXPECT_EQ(application.run(), c.exitCode);
        EXPECT_EQ(parts.turnLog(1), c.firstTurn);
    }
}

TEST_F(LoopTest, ATurnHandlesOneMessageAndOnlyATurnWithoutOneDraws)
{
    TestApplication application;
    PostMessageW(view->getHWnd(), WM_CHAR, 'a', 1);
    PostMessageW(view->getHWnd(), WM_CHAR, 'b', 1);
    quitAt(application, 3);
    application.run();
    EXPECT_THAT(parts.turnLog(1), ElementsAre("work", "key-table 102 menu", "text a"));
    EXPECT_THAT(parts.turnLog(2), ElementsAre("work", "key-table 102 menu", "text b"));
    EXPECT_THAT(parts.turnLog(3), ElementsAre("work", "leave", "director"));
}

TEST_F(LoopTest, JoystickEventRoutingByModeAndCapture)
{
    struct Case {
        const char* name;
        bool gameMode;
        int32_t padCapture;
        bool consumes;
        int events;
        std::vector<std::string> firstTurn;
    };
    const Case cases[] = {
        {"game: the event ends the turn", true, 0x100, true, 1, {"work", "sdl", "joystick game"}},
        {"menu", false, 0, true, 1, {"work", "sdl", "joystick menu", "director"}},
        {"menu, capture takes it", false, 0x100, true, 1, {"work", "sdl", "pad-capture", "director"}},
        {"menu, capture leaves it",
         false,
         0x100,
         false,
         1,
         {"work", "sdl", "pad-capture", "joystick menu", "director"}},
        {"game, no event", true, 0, false, 0, {"work", "draw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.log.clear();
        parts.turn = 0;
        parts.sdlEvents = c.events;
        parts.padCaptureConsumes = c.consumes;
        TestApplication application;
        application.gameMode = c.gameMode;
        application.padCapture = c.padCapture;
        quitAt(application, 2);
        int swaps = countCalls("swap 1");
        application.run();
        EXPECT_EQ(parts.turnLog(1), c.firstTurn);
        EXPECT_EQ(countCalls("swap 1") - swaps, c.firstTurn.back() == "draw" ? 1 : 0);
    }
}

TEST_F(LoopTest, AModeSwitchTakesEffectAtTheNextTurnWithoutAMessage)
{
    TestApplication application;
    quitAt(application, 5, [&](int turn) {
        if (turn == 1) {
            application.enterGameMode();
            PostMessageW(view->getHWnd(), WM_CHAR, 'a', 1);
        } else if (turn == 3) {
            application.leaveGameMode();
            parts.sdlEvents = 1;
        } else if (turn == 4) {
            application.enterGameMode();
        }
    });
    parts.frameReady = false;
    application.run();
    // The routing follows the mode at once; the renderer's switch waits.
    EXPECT_THAT(parts.turnLog(1), ElementsAre("work", "game 102", "key-table 102 game", "text a"));
    EXPECT_THAT(parts.turnLog(2), ElementsAre("work", "enter", "draw", "sleep 4"));
    EXPECT_THAT(parts.turnLog(3), ElementsAre("work", "sdl", "joystick menu", "leave", "director"));
    EXPECT_THAT(parts.turnLog(4), ElementsAre("work", "enter", "draw", "sleep 4"));
    EXPECT_EQ(countCalls("swap 1"), 0) << "no frame drawn, nothing swapped";
}

TEST_F(LoopTest, AZeroMouseMoveEveryFiftyOneWholeSeconds)
{
    // Seconds on the clock at each turn's start; the first sets the stamp.
    const double times[] = {100.9, 150.0, 151.0, 201.5, 201.9, 202.0, 202.9, 1000.0};
    const bool moved[] = {false, false, true, false, false, true, false, true};
    TestApplication application;
    std::vector<bool> seen;
    int resets = 0;
    clock->now = static_cast<int64_t>(times[0] * kSecond);
    parts.onTurn = [&](int turn) {
        int now = countCalls("screensaver-reset");
        seen.push_back(now > resets);
        resets = now;
        if (turn < static_cast<int>(std::size(times))) {
            clock->now = static_cast<int64_t>(times[turn] * kSecond);
        } else {
            application.requestQuit();
        }
    };
    application.run();
    EXPECT_THAT(seen, ElementsAre(moved[0], moved[1], moved[2], moved[3], moved[4], moved[5], moved[6], moved[7]));
}

TEST_F(LoopTest, MenuFramesAreAtLeastTheIntervalApartAndTheLoopWaitsForTheNextAtMostFourMilliseconds)
{
    // The clock at each turn's drawing step; the loop started at 0. A frame is
    // due once more than 16666666 ns passed since the last one began: the wait
    // lasts the whole milliseconds until then, never over 4; less than one
    // left is yielded.
    const int64_t times[] = {10 * kMillisecond, 16666666, 16666667, 32 * kMillisecond, 33333334, 40 * kMillisecond};
    const char* drawn[] = {"sleep 4", "sleep 0", "director", "sleep 1", "director", "sleep 4"};
    TestApplication application;
    EXPECT_EQ(application.animationInterval, 16666666);
    parts.onTurn = [&](int turn) {
        if (turn <= static_cast<int>(std::size(times))) {
            clock->now = times[turn - 1];
        } else {
            application.requestQuit();
        }
    };
    application.run();
    for (size_t turn = 0; turn < std::size(times); ++turn) {
        SCOPED_TRACE(turn + 1);
        EXPECT_THAT(parts.turnLog(static_cast<int>(turn) + 1), ElementsAre("work", drawn[turn]));
    }
}

TEST_F(LoopTest, ATurnWithNothingToDoWaitsForTheWorkersFrameAtMostFourMilliseconds)
{
    HANDLE frameEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    parts.frameEvent = frameEvent;
    parts.frameReady = false;
    TestApplication application;
    application.gameMode = true;
    quitAt(application, 7, [&](int turn) {
        if (turn == 2) {
            SetEvent(frameEvent); // the worker wrote a frame
        } else if (turn == 3) {
            parts.frameReady = true;
        } else if (turn == 4) {
            parts.frameReady = false;
            application.leaveGameMode();
        } else if (turn >= 5) {
            clock->now -= kSecond; // no director frame due
            parts.sdlEvents = turn == 5 ? 1 : 0;
        }
    });
    application.run();
    EXPECT_THAT(parts.turnLog(1), ElementsAre("work", "draw", "sleep 4")) << "no frame: the wait is capped";
    EXPECT_THAT(parts.turnLog(2), ElementsAre("work", "draw")) << "the frame's event ends the wait at once";
    EXPECT_THAT(parts.turnLog(3), ElementsAre("work", "draw")) << "a drawn frame: no wait";
    EXPECT_THAT(parts.turnLog(4), ElementsAre("work", "leave", "director"));
    EXPECT_THAT(parts.turnLog(5), ElementsAre("work", "sdl", "joystick menu")) << "a joystick event: no wait";
    EXPECT_THAT(parts.turnLog(6), ElementsAre("work", "sleep 4"));
    CloseHandle(frameEvent);
}

TEST_F(LoopTest, ClosingTheWindowInGameModeLeavesItAfterTheLoopAndFlushesWhatTheWorkerPosted)
{
    TestApplication application;
    quitAt(application, 100, [&](int turn) {
        if (turn == 1) {
            application.enterGameMode();
        } else if (turn == 3) {
            PostMessageW(view->getHWnd(), WM_CLOSE, 0, 0);
        }
    });
    // As the game input handler does with the close message.
    parts.onGameMessage = [&](const MSG& message) {
        if (message.message == WM_CLOSE) {
            application.requestQuit();
        }
    };
    // The worker posts a settings write just before it is joined.
    parts.onLeave = [] {
        QmMainThreadQueue::instance().post(
            [] { cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey("postedByWorker", true); });
    };
    parts.onCoreRequests = [] { QmMainThreadQueue::instance().runPending(); };
    EXPECT_EQ(application.run(), 0);
    // The handler quit (leaving game mode) before the key table saw the
    // message; the window's end released the GL context.
    EXPECT_THAT(parts.log, ElementsAre("joysticks-open", "work", "enter", "draw", "work", "draw", "work", "game 10",
                                       "key-table 10 menu", "game 10", "gl-lost", "director-end", "leave",
                                       "core-requests", "joysticks-close"));
    EXPECT_FALSE(application.gameMode);
    std::ifstream file(cocos2d::CCUserDefault::getXMLFilePath());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("<postedByWorker>true</postedByWorker>"));
}

TEST_F(LoopTest, StartUpAndEnd)
{
    struct Case {
        const char* name;
        bool init;
        bool launch;
        bool quitMessage;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"init fails", false, true, false, {}},
        {"launch fails", true, false, false, {}},
        {"quit message in menu mode: no switch pending",
         true,
         true,
         true,
         {"joysticks-open", "work", "key-table 12 menu", "director-end", "core-requests", "joysticks-close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.log.clear();
        TestApplication application;
        application.initResult = c.init;
        application.launchResult = c.launch;
        if (c.quitMessage) {
            PostQuitMessage(3);
        }
        size_t before = script->calls.size();
        EXPECT_EQ(application.run(), c.quitMessage ? 3 : 0);
        EXPECT_EQ(parts.log, c.log);
        bool shown = false;
        for (const std::string& call : callsSince(before)) {
            shown = shown || call == "show 1";
        }
        EXPECT_EQ(shown, c.init && c.launch);
    }
}

TEST_F(LoopTest, CapturesKeepTheFirstButtonUntilCleared)
{
    TestApplication application;
    EXPECT_FALSE(application.isCapturing());
    application.setKeyCapture(0x100);
    application.setKeyCapture(0x200);
    EXPECT_EQ(application.keyCapture, 0x100);
    EXPECT_EQ(application.padCapture, 0);
    application.setPadCapture(0x400);
    application.setPadCapture(0x800);
    EXPECT_EQ(application.padCapture, 0x400);
    EXPECT_TRUE(application.isCapturing());
    application.clearCapture();
    EXPECT_FALSE(application.isCapturing());
    application.setKeyCapture(0x200);
    EXPECT_EQ(application.keyCapture, 0x200);
}

TEST_F(LoopTest, TheApplicationIsSharedWhileItLives)
{
    {
        TestApplication application;
        EXPECT_EQ(CCApplication::sharedApplication(), &application);
        application.requestQuit();
        EXPECT_FALSE(application.running);
        EXPECT_TRUE(application.modeChanged);
    }
    EXPECT_EQ(CCApplication::sharedApplication(), nullptr);
}

} // namespace

namespace {

// Quits the application from its third director frame.
class QuitOnThirdFrame : public cocos2d::CCObject {
public:
    void tick(cocos2d::ccTime)
    {
        if (++frames == 3) {
            CCApplication::sharedApplication()->requestQuit();
        }
    }
    int frames = 0;
};

TEST_F(LoopTest, TheProgramsOwnPartsRunTheDirectorWhoseEndWritesTheSettings)
{
    setShellParts(nullptr);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(view);
    TestApplication application;
    QuitOnThirdFrame quitter;
    cocos2d::CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(QuitOnThirdFrame::tick), &quitter, 0,
                                                              false, true);
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("writtenAtTheEnd", 42);
    parts.onTurn = nullptr;
    clock->step = kSecond; // every idle turn draws
    unsigned framesBefore = director->getTotalFrames();
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(director->getTotalFrames() - framesBefore, 3u);
    EXPECT_EQ(countCalls("swap 1"), 3);
    director->setAnimationInterval(0.5);
    EXPECT_EQ(application.animationInterval, kSecond / 2) << "the director's interval paces the menus";
    cocos2d::CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(QuitOnThirdFrame::tick), &quitter);
    std::ifstream file(cocos2d::CCUserDefault::getXMLFilePath());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("<writtenAtTheEnd>42</writtenAtTheEnd>"));
    // The director's end writes the settings whoever calls it (the main menu's
    // back key does).
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("writtenAtTheEnd", 43);
    director->end();
    std::ifstream again(cocos2d::CCUserDefault::getXMLFilePath());
    text.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("<writtenAtTheEnd>43</writtenAtTheEnd>"));
    // The end purges the director at its next frame.
    director->mainLoop();
    director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(nullptr);
}

} // namespace

