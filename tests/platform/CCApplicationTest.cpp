// The application shell's loop on the fake window system with a clock the
// test sets: message and joystick routing, one message per turn, mode
// switches, the zero mouse move, menu pacing, the shutdown, and the ways the
// program ends (the director's end and purge, SIGTERM, SIGINT, SDL's quit).
#include "CCApplication.h"
#include "CCAutoreleasePool.h"
#include "CCDirector.h"
#include "CCKeypadDispatcher.h"
#include "CCLayer.h"
#include "CCScheduler.h"
#include "CCUserDefault.h"
#include "QmMainThreadQueue.h"
#include "ShellFixture.h"

#include <SDL.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

namespace {

using cocos2d::CCEGLView;
using shelltest::ShellFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The clock counts in nanoseconds.
constexpr int64_t kSecond = 1000000000;
constexpr int64_t kMillisecond = 1000000;

// Kept apart from the clock because installClock takes the TestClock over; the fixture moves the
// time through its own shared pointer to this state.
struct ClockState {
    int64_t now = 0;
    int64_t step = 0; // added after each read
    // Borrowed from the fixture's parts, so a sleep appears in order among the other logged steps.
    // It must be set before the first sleep.
    std::vector<std::string>* log = nullptr;
};

// Time moves only when a test sets it or by the step after a read. A sleep is logged and neither
// waits nor moves the time.
class TestClock : public win32::Clock {
public:
    explicit TestClock(std::shared_ptr<ClockState> state) : state_(std::move(state)) {}
    int64_t nanoseconds() override
    {
        // The caller gets the time before the step: with a step of one second, successive reads
        // from 0 give 0 s, 1 s and 2 s.
        int64_t now = state_->now;
        state_->now += state_->step;
        return now;
    }
    void sleep(uint32_t milliseconds) override { state_->log->push_back("sleep " + std::to_string(milliseconds)); }

private:
    std::shared_ptr<ClockState> state_;
};

// The two start-up results are plain fields, so that a test can make either stage fail before it
// calls run().
class TestApplication : public CCApplication {
public:
    TestApplication() { setAnimationInterval(1.0 / 60); }
    bool initInstance() override { return initResult; }
    bool applicationDidFinishLaunching() override { return launchResult; }
    bool initResult = true;
    bool launchResult = true;
};

// Runs the real loop of CCApplication while the fixture's parts log what it calls. Tests act from
// the parts.onTurn hook, which gets the turn's number counted from 1, and one of the hooks,
// handlers or messages has to end the loop or run() would not return.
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
        // The queue is shared by the whole process; a callback left in it could run during a later
        // test.
        QmMainThreadQueue::instance().clear();
        ShellFixture::TearDown();
    }

    // A second passes per turn (so every idle menu turn draws); the
    // application quits in turn `last`, after `each` ran.
    void quitAt(CCApplication& application, int last, std::function<void(int)> each = nullptr)
    {
        // The application is captured by reference and must outlive the run. The other two are
        // copied, since the parameters are gone when the loop calls the hook.
        parts.onTurn = [this, &application, last, each](int turn) {
            clock->now += kSecond;
            if (each) {
                each(turn);
            }
            // Asks again in any turn after the last one, so a loop that goes on is told again.
            if (turn >= last) {
                application.requestQuit();
            }
        };
    }

    // Counts exact matches since the script began recording, so a test that runs several cases has
    // to take the difference.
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
        int32_t padCapture = 0;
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
        {"menu, a pad capture's key path takes it", false, 0, true, false, {"work", "key-capture 102"}, 0, 0x100},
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
        application.padCapture = c.padCapture;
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
    // The quit request made in this turn also marks a mode change. The first turn without a
    // message carries it out, hence "leave" ahead of the director.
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
    // In game mode a joystick event ends the turn before anything is drawn. In the menus the
    // director draws in the same turn, whether or not the capture took the event.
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
    // Both times are cut to whole seconds before they are compared. From 100.9 to 151.0 only 50.1
    // s pass, but 151 - 100 = 51 is enough. From there 201.9 gives 201 - 151 = 50, which is not,
    // and 202.0 gives 51, which is.
    const bool moved[] = {false, false, true, false, false, true, false, true};
    TestApplication application;
    std::vector<bool> seen;
    int resets = 0;
    clock->now = static_cast<int64_t>(times[0] * kSecond);
    // Turn numbers start at 1 and the array at 0, so the hook sets the time for the following
    // turn: what turn 3 sees was caused by times[2].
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
    // Turn 100 is only a bound: the close message in turn 3 ends the loop long before it.
    quitAt(application, 100, [&](int turn) {
        if (turn == 1) {
            application.enterGameMode();
        } else if (turn == 3) {
            PostMessageW(view->getHWnd(), WM_CLOSE, 0, 0);
        }
    });
    // As the game input handler does with the close message.
    parts.onGameMessage = [&](const MSG& message) {
        // WM_CLOSE reaches the game twice, as the two "game 10" entries show: once from the loop
        // and once from the window procedure when the message is dispatched.
        if (message.message == WM_CLOSE) {
            application.requestQuit();
        }
    };
    // The worker posts a settings write just before it is joined.
    parts.onLeave = [] {
        // Posted during "leave" and run during "core-requests", so the value reaches the file only
        // if the settings are written after both.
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
    // The extra parentheses keep this from being parsed as the declaration of a function.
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
    // A failed start logs nothing, so the joysticks are neither opened nor closed, and run()
    // returns 0. The quit message makes no mode change, which is why "leave" is absent from the
    // last case.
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
            // Posted before run(), it waits in the queue for the first turn. No turn hook is set
            // here, so this message alone ends the loop.
            PostQuitMessage(3);
        }
        size_t before = script->calls.size();
        EXPECT_EQ(application.run(), c.quitMessage ? 3 : 0);
        EXPECT_EQ(parts.log, c.log);
        bool shown = false;
        for (const std::string& call : callsSince(before)) {
            shown = shown || call == "show 1";
        }
        // The window may appear only when both start-up stages have succeeded.
        EXPECT_EQ(shown, c.init && c.launch);
    }
}

TEST_F(LoopTest, CapturesKeepTheFirstButtonUntilCleared)
{
    TestApplication application;
    EXPECT_FALSE(application.isCapturing());
    application.setKeyCapture(0x100);
    // Ignored while 0x100 is held. Zero means no capture, and the key and the pad each keep their
    // own value.
    application.setKeyCapture(0x200);
    EXPECT_EQ(application.keyCapture, 0x100);
    EXPECT_EQ(application.padCapture, 0);
    application.setPadCapture(0x400);
    application.setPadCapture(0x800);
    EXPECT_EQ(application.padCapture, 0x400);
    EXPECT_TRUE(application.isCapturing());
    application.clearCapture();
    EXPECT_FALSE(application.isCapturing());
    // Once cleared, the next button is taken again.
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
        // The quit request also marks a mode change, which the loop carries out in a turn without
        // a message or after its end.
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
        // Equality makes the request once, even if later frames still call this.
        if (++frames == 3) {
            CCApplication::sharedApplication()->requestQuit();
        }
    }
    int frames = 0;
};

std::string settingsFileText()
{
    std::ifstream file(cocos2d::CCUserDefault::getXMLFilePath());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program's own parts without the emulator host's work and the screen
// renderer, SDL started or not: the mode switches are logged, the quit message seen by the key
// table is logged, `onTurn` acts at the start of each turn, and the loop is
// made to end after `turnLimit` turns (so a way out that fails shows as
// turns used up rather than a test that never ends).
class ProgramPartsProbe : public ProgramShellParts {
public:
    void takePostedWork() override
    {
        ++turn;
        if (onTurn) {
            onTurn(turn);
        }
        if (turn >= turnLimit) {
            CCApplication::sharedApplication()->requestQuit();
        }
    }
    void runGameCoreRequests() override {}
    void initJoysticks() override
    {
        if (startSdl) {
            ProgramShellParts::initJoysticks();
        }
    }
    void shutdownJoysticks() override
    {
        if (startSdl) {
            ProgramShellParts::shutdownJoysticks();
        }
    }
    void onEnterGameMode() override { log.push_back("enter"); }
    void onLeaveGameMode() override { log.push_back("leave"); }
    bool drawEmulatorFrame() override { return false; }
    void directorEnd() override
    {
        log.push_back("director-end");
        ProgramShellParts::directorEnd();
    }
    void handleKeyMessage(const MSG& message, bool gameMode) override
    {
        if (message.message == WM_QUIT) {
            log.push_back("quit message");
        }
        ProgramShellParts::handleKeyMessage(message, gameMode);
    }

    std::vector<std::string> log;
    std::function<void(int)> onTurn;
    int turn = 0;
    int turnLimit = 200;
    // SDL starts with the joysticks (and would turn the signals into its quit
    // event itself, were the loop's handlers not there first).
    bool startSdl = true;
};

class ProgramEndTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        setShellParts(&probe);
        clock->step = kSecond; // every idle menu turn runs a director frame
    }
    void TearDown() override
    {
        // The loop's end leaves the director ended; its successor goes too.
        cocos2d::CCDirector::sharedDirector()->purgeDirector();
        LoopTest::TearDown();
    }

    ProgramPartsProbe probe;
};

// Ends the director from its third frame, as the main menu's back key does.
class EndOnThirdFrame : public cocos2d::CCObject {
public:
    void tick(cocos2d::ccTime)
    {
        if (++frames == 3) {
            cocos2d::CCDirector::sharedDirector()->end();
        }
    }
    int frames = 0;
};

TEST_F(ProgramEndTest, TheDirectorsEndAndPurgeReleaseTheViewWhoseWindowsEndEndsTheLoop)
{
    cocos2d::CCDirector::sharedDirector()->setOpenGLView(view);
    TestApplication application;
    // A keypad delegate in the dispatcher, as the main menu's layer is.
    cocos2d::CCLayer* layer = cocos2d::CCLayer::node();
    layer->retain();
    cocos2d::CCKeypadDispatcher::sharedDispatcher()->addDelegate(layer);
    cocos2d::CCPoolManager::getInstance()->finalize();
    EXPECT_EQ(layer->retainCount(), 2u) << "held by the test and the dispatcher";
    EndOnThirdFrame ender;
    cocos2d::CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(EndOnThirdFrame::tick), &ender, 0,
                                                              false, true);
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("writtenAtTheEnd", 44);
    HWND window = view->getHWnd();

    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(ender.frames, 3);
    EXPECT_LT(probe.turn, probe.turnLimit) << "the loop did not end by itself";
    EXPECT_THAT(probe.log, ElementsAre("quit message", "director-end"));
    // The purge released the view: its window is gone (the context first),
    // and the view with it.
    EXPECT_EQ(CCEGLView::existingView(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_THAT(script->calls, ::testing::IsSupersetOf({"current 0", "destroy 1"}));
    // ...and the keypad dispatcher, with every delegate in it.
    EXPECT_EQ(layer->retainCount(), 1u);
    layer->release();
    EXPECT_THAT(settingsFileText(), HasSubstr("<writtenAtTheEnd>44</writtenAtTheEnd>"));
}

// SIGTERM and SIGINT end the loop as closing the window does, in the menus and
// in a game, and so does SDL's own quit event: the director's end writes the
// settings, a game is left after the loop, run returns 0. A signal the process
// was started to ignore stays ignored.
TEST_F(ProgramEndTest, SigtermSigintAndSdlsQuitEventEndTheLoopInBothModes)
{
    struct Case {
        const char* name;
        std::function<void()> ask;
        bool startSdl;
        bool ignoreSigint;
        bool ends;
    };
    const Case asks[] = {
        {"SIGTERM", [] { raise(SIGTERM); }, true, false, true},
        {"SIGINT", [] { raise(SIGINT); }, true, false, true},
        {"SIGTERM without SDL", [] { raise(SIGTERM); }, false, false, true},
        {"SIGINT without SDL", [] { raise(SIGINT); }, false, false, true},
        {"SDL's quit event",
         [] {
             SDL_Event event{};
             event.type = SDL_QUIT;
             ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
         },
         true, false, true},
        {"SIGINT started ignored", [] { raise(SIGINT); }, true, true, false},
    };
    for (const Case& c : asks) {
        for (bool gameMode : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (gameMode ? " in a game" : " in the menus"));
            probe.log.clear();
            probe.turn = 0;
            probe.startSdl = c.startSdl;
            struct sigaction before {};
            if (c.ignoreSigint) {
                signal(SIGINT, SIG_IGN);
            }
            sigaction(SIGINT, nullptr, &before);
            TestApplication application;
            probe.onTurn = [&](int turn) {
                if (turn == 1 && gameMode) {
                    application.enterGameMode();
                } else if (turn == 3) {
                    c.ask();
                }
            };
            cocos2d::CCUserDefault::sharedUserDefault()->setStringForKey("askedBy", c.name);
            EXPECT_EQ(application.run(), 0);
            if (c.ends) {
                // The request is taken in the turn that asked or the next.
                EXPECT_LE(probe.turn, 4);
            } else {
                EXPECT_EQ(probe.turn, probe.turnLimit);
            }
            // In the menus the quitting turn goes on (and applies the switch
            // that the quit requests); in a game SDL's event ends the turn, and
            // the game is left after the loop.
            std::vector<std::string> expected = {"leave", "director-end"};
            if (gameMode) {
                expected = c.ends ? std::vector<std::string>{"enter", "director-end", "leave"}
                                  : std::vector<std::string>{"enter", "leave", "director-end"};
            }
            EXPECT_EQ(probe.log, expected);
            EXPECT_FALSE(application.gameMode);
            EXPECT_THAT(settingsFileText(), HasSubstr(std::string("<askedBy>") + c.name + "</askedBy>"));
            // The handlers were the loop's alone.
            struct sigaction after {};
            sigaction(SIGINT, nullptr, &after);
            EXPECT_EQ(after.sa_handler, before.sa_handler);
            signal(SIGINT, SIG_DFL);
        }
    }
}

// A full-screen window shows in the loop, where the display-mode guard may
// install its own handlers over the loop's, or find them first: either way
// SIGTERM ends the loop, and the desktop gets its mode back with the window.
TEST_F(ProgramEndTest, SigtermInFullScreenEndsTheLoopAndTheWindowsEndRestoresTheDesktopsMode)
{
    view->release();
    MSG quitOfTheFirstWindow{};
    while (PeekMessageW(&quitOfTheFirstWindow, nullptr, 0, 0, PM_REMOVE)) {
    }
    view = makeView(1024, 768, true);
    ASSERT_TRUE(view->isFullScreen());
    TestApplication application;
    probe.onTurn = [](int turn) {
        if (turn == 3) {
            raise(SIGTERM);
        }
    };
    EXPECT_EQ(application.run(), 0);
    EXPECT_LE(probe.turn, 4);
    EXPECT_THAT(probe.log, ElementsAre("leave", "director-end"));
    // The entry point releases the view after the loop.
    view->release();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 1024u);
}

TEST_F(LoopTest, TheProgramsOwnPartsRunTheDirectorWhoseEndWritesTheSettings)
{
    // From here the loop uses the program's own parts, so frames come from the real director and
    // parts.log no longer tells what happened.
    setShellParts(nullptr);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(view);
    TestApplication application;
    QuitOnThirdFrame quitter;
    cocos2d::CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(QuitOnThirdFrame::tick), &quitter, 0,
                                                              false, true);
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("writtenAtTheEnd", 42);
    // With no turn hook left, only the quitter's third frame ends the run.
    parts.onTurn = nullptr;
    clock->step = kSecond; // every idle turn draws
    // The director is shared and may have drawn before, so only the difference counts.
    unsigned framesBefore = director->getTotalFrames();
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(director->getTotalFrames() - framesBefore, 3u);
    EXPECT_EQ(countCalls("swap 1"), 3);
    director->setAnimationInterval(0.5);
    // 0.5 s becomes 500000000 ns in the application's interval.
    EXPECT_EQ(application.animationInterval, kSecond / 2) << "the director's interval paces the menus";
    // The quitter is a local object, so the shared scheduler must let go of it before the test
    // returns.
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
    // The purge can end the old director, so the shared one is asked for again. It must not keep
    // the view, which belongs to the fixture.
    director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(nullptr);
}

} // namespace

