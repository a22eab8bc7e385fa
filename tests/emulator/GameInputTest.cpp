/*
 * Tests how window messages in game mode become held buttons, save and load requests, pauses, a
 * quit and touch events. Messages go to handleGameWindowMessage() either directly through send()
 * or, through keys(), as GLFW events that the fake window system turns into messages. The results
 * are read from the host's liveButtons, the call log of InputGame, the counters of CountingScene
 * and the stored lastUsedController setting. The touch slots are tested on a TouchTable of their
 * own. The host is one instance for the process, so the fixture sets up its state before each test
 * and clears it afterwards.
 */
#include "GameInput.h"
#include "CCApplication.h"
#include "EmulatorHandler.h"
#include "EmulatorHost.h"
#include "MenuInputFixture.h"
#include "StubGame.h"
#include "Win32FakeBackend.h"

#include <GLFW/glfw3.h>

#include <string>
#include <vector>

namespace menutest {
namespace {

// The game object's input side: save and load requests and touch events, as
// lines of text.
class InputGame : public qmtest::StubGame {
public:
    InputGame() : StubGame(8, 8) {}
    bool saveState(const uint8_t* slot, void* buffer, int) override
    {
        // The suffix appears only for a non-null buffer, so an expected "save 3" also checks that
        // no buffer was passed. The flag of loadState() is treated the same way.
        calls.push_back("save " + std::to_string(*slot) + (buffer ? " buffer" : ""));
        return true;
    }
    bool loadState(const uint8_t* slot, int flag, int) override
    {
        calls.push_back("load " + std::to_string(*slot) + (flag ? " flag" : ""));
        return false;
    }
    void touchEvent(int kind, int slot) override
    {
        calls.push_back("touch " + std::to_string(kind) + " " + std::to_string(slot));
    }

    std::vector<std::string> calls;
};

class CountingScene : public EmulatorHandler {
public:
    const char* name() override { return "scene"; }
    // Only counts: the host's stopped flag stays as the test set it, so further messages in the
    // same test still meet a running host.
    void pause() override { ++pauses; }
    void quit() override { ++quits; }
    int pauses = 0;
    int quits = 0;
};

// The host of the process with a game attached and running, the window system
// faked, and one window whose key messages reach the game input handler as
// the loop hands them on in game mode.
class GameInputTest : public MenuInputFixture {
protected:
    void SetUp() override
    {
        MenuInputFixture::SetUp();
        script = std::make_shared<win32::FakeBackend::Script>();
        // The backend has to be in place before the class is registered and the window created, as
        // both belong to the window system it fakes. The fixture keeps the script to feed it
        // events later.
        win32::installBackend(std::make_unique<win32::FakeBackend>(script));
        // Static because the host outlives each fixture and keeps the game attached by the first
        // test; a member would leave it with a dangling pointer.
        static InputGame game;
        if (host().game() == nullptr) {
            host().attachGame(&game);
        }
        this->game = &game;
        // The log lives as long as the static game, so calls from the previous test are dropped
        // here.
        game.calls.clear();
        host().controlMode = 0;
        host().runMode = RunSession;
        setRunning(true);
        currentEmulatorHandler = &scene;
        // A new window system knows no class yet.
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = L"GameInputTest";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"GameInputTest", L"game", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The window goes while the backend it was created under is still installed; that backend
        // is replaced only further down.
        DestroyWindow(window);
        // The scene is a member of this fixture, so the global pointer must not outlast it.
        currentEmulatorHandler = nullptr;
        setRunning(false);
        host().keyboardButtons = 0;
        host().padButtons = 0;
        // The published word is cleared along with the two it is made from, since publishButtons()
        // is not called here.
        host().liveButtons = 0;
        host().controlMode = 0;
        win32::installBackend(std::make_unique<win32::FakeBackend>(std::make_shared<win32::FakeBackend::Script>()));
        MenuInputFixture::TearDown();
    }

    static EmulatorHost& host() { return EmulatorHost::instance(); }
    // Flips the flag that the input handler looks at, without starting or stopping a worker.
    static void setRunning(bool running) { host().stopped = !running; }
    static uint32_t live() { return host().liveButtons.load(); }
    static std::string lastController()
    {
        // The "unset" fallback lets a test tell that the handler stored no controller at all.
        return cocos2d::CCUserDefault::sharedUserDefault()->getStringForKey("lastUsedController", "unset");
    }
    // Skips the message queue and the window system, so the fake window system does not learn of a
    // key sent this way. Tests that need Shift to be held press it through keys().
    static void send(UINT kind, WPARAM key) { handleGameWindowMessage(message(kind, key)); }

    // Queues GLFW key events for the window and hands every message they give
    // to the game input handler.
    void keys(const std::vector<std::pair<int, int>>& events)
    {
        for (const auto& [key, action] : events) {
            win32::Event event;
            event.kind = win32::Event::Kind::Key;
            event.window = 1;
            event.key = key;
            event.action = action;
            // The installed backend shares this script, so the event is waiting for it when
            // PeekMessageW() is called below.
            script->events.push_back(event);
        }
        MSG msg{};
        // Runs until the queue is empty, so nothing is left over for a later call, however many
        // messages an event gives.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            handleGameWindowMessage(msg);
        }
    }

    std::shared_ptr<win32::FakeBackend::Script> script;
    InputGame* game = nullptr;
    CountingScene scene;
    HWND window = nullptr;
};

constexpr int kAbsent = INT32_MIN;

TEST_F(GameInputTest, AKeyGivesTheBitOfTheFirstBindingThatHoldsItWithThisReadersDefaults)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> bindings;
        bool expoAccess;
        int key;
        uint32_t bit;
    };
    // The cases fix the search order left, down, right, hd, a, b, c, then the coin key and Escape.
    // A binding that is not stored takes part with its default: with b stored as Shift, c still
    // defaults to Shift, but b is searched first and wins. With expo access hd is passed over, so
    // a Shift stored for hd reaches c's default and gives BtnC.
    const Case cases[] = {
        {"nothing stored: up", {}, false, 'Z', PadUp},
        {"nothing stored: left", {}, false, 'Q', PadLeft},
        {"nothing stored: down", {}, false, 'S', PadDown},
        {"nothing stored: right", {}, false, 'D', PadRight},
        {"nothing stored: hd", {}, false, 'P', BtnHd},
        {"nothing stored: a", {}, false, VK_CONTROL, BtnA},
        {"nothing stored: b", {}, false, VK_SPACE, BtnB},
        {"nothing stored: c", {}, false, VK_SHIFT, BtnC},
        {"the coin key", {}, false, 'C', BtnCoin},
        {"an unbound key", {}, false, 'A', 0},
        {"first-run bindings: Shift is b's", {{"btn_b_keyboard", VK_SHIFT}}, false, VK_SHIFT, BtnB},
        {"first-run bindings: up arrow", {{"pad_up_keyboard", VK_UP}}, false, VK_UP, PadUp},
        {"a moved binding leaves its default", {{"pad_up_keyboard", VK_UP}}, false, 'Z', 0},
        {"left before down", {{"pad_down_keyboard", 'X'}, {"pad_left_keyboard", 'X'}}, false, 'X', PadLeft},
        {"down before right", {{"pad_right_keyboard", 'X'}, {"pad_down_keyboard", 'X'}}, false, 'X', PadDown},
        {"right before hd", {{"btn_hd_keyboard", 'X'}, {"pad_right_keyboard", 'X'}}, false, 'X', PadRight},
        {"hd before a", {{"btn_a_keyboard", 'X'}, {"btn_hd_keyboard", 'X'}}, false, 'X', BtnHd},
        {"expo access skips hd", {{"btn_a_keyboard", 'X'}, {"btn_hd_keyboard", 'X'}}, true, 'X', BtnA},
        {"expo access: hd's key falls to c", {{"btn_hd_keyboard", VK_SHIFT}}, true, VK_SHIFT, BtnC},
        {"a before b", {{"btn_b_keyboard", 'X'}, {"btn_a_keyboard", 'X'}}, false, 'X', BtnA},
        {"b before c", {{"btn_c_keyboard", 'X'}, {"btn_b_keyboard", 'X'}}, false, 'X', BtnB},
        {"bindings before the coin key", {{"btn_b_keyboard", 'C'}}, false, 'C', BtnB},
        {"bindings before Escape", {{"pad_up_keyboard", VK_ESCAPE}}, false, VK_ESCAPE, PadUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the bindings and the noted controller of the one before;
        // otherwise the "unset" expectation would fail after the first bound key.
        resetSettings();
        for (const auto& [key, code] : c.bindings) {
            setBinding(key, code);
        }
        cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey("expoAccess", c.expoAccess);
        send(WM_KEYDOWN, c.key);
        EXPECT_EQ(live(), c.bit);
        // Only a key that gives a bit counts as use of the keyboard; the unbound 'A' leaves the
        // setting alone.
        EXPECT_EQ(lastController(), c.bit != 0 ? "keyboard" : "unset");
        // Sent while the case's bindings are still stored, so that the key-up finds the same bit
        // as the key-down.
        send(WM_KEYUP, c.key);
        EXPECT_EQ(live(), 0u);
    }
    // The last case sends Escape down and up while it is bound to up. Unbound, either message
    // would ask for a pause, so zero shows that the binding takes the key first.
    EXPECT_EQ(scene.pauses, 0);
    (void)kAbsent;
}

TEST_F(GameInputTest, HeldKeysAddUpAndOnlyTheRunningHostNotesTheKeyboard)
{
    send(WM_KEYDOWN, 'Z');
    send(WM_KEYDOWN, VK_CONTROL);
    send(WM_KEYDOWN, 'Z'); // auto-repeat
    EXPECT_EQ(live(), PadUp | BtnA);
    // One key-up is enough after two key-downs: bits are set and cleared, not counted.
    send(WM_KEYUP, 'Z');
    EXPECT_EQ(live(), BtnA);

    // The presses above have stored "keyboard", so the setting is cleared before checking that a
    // stopped host does not write it.
    resetSettings();
    setRunning(false);
    send(WM_KEYDOWN, 'D');
    // A stopped host still takes the bit, and Control, never released, still holds BtnA.
    EXPECT_EQ(live(), BtnA | PadRight);
    EXPECT_EQ(lastController(), "unset");
}

TEST_F(GameInputTest, DigitKeyUpsSaveOrLoadBySaveStatesAndShift)
{
    struct Case {
        int saveStates;
        bool shift;
        const char* onUp; // what a digit's key-up asks for; key-downs ask for nothing
    };
    // With saveStates 0 the digits do nothing, with 1 they load whether or not Shift is held, and
    // with 2 they load without Shift and save with it.
    const Case cases[] = {
        {0, false, nullptr}, {0, true, nullptr},   {1, false, "load 3"},
        {1, true, "load 3"}, {2, false, "load 3"}, {2, true, "save 3"},
    };
    for (const Case& c : cases) {
        for (int key : {GLFW_KEY_3, GLFW_KEY_KP_3}) {
            SCOPED_TRACE(testing::Message() << "saveStates " << c.saveStates << (c.shift ? " Shift+" : " ") << key);
            cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("saveStates", c.saveStates);
            game->calls.clear();
            if (c.shift) {
                keys({{GLFW_KEY_LEFT_SHIFT, GLFW_PRESS}});
            }
            keys({{key, GLFW_PRESS}});
            EXPECT_EQ(game->calls, std::vector<std::string>{});
            keys({{key, GLFW_RELEASE}});
            EXPECT_EQ(game->calls, c.onUp ? std::vector<std::string>{c.onUp} : std::vector<std::string>{});
            if (c.shift) {
                // Shift is released again, or the next case without Shift would still find it
                // held.
                keys({{GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE}});
            }
        }
    }
    // The setting is still 2 from the last case and Shift is up, so each digit loads. Every slot
    // is asked for twice, by the top row and by the keypad.
    for (int slot = 0; slot <= 9; ++slot) {
        game->calls.clear();
        send(WM_KEYUP, '0' + slot);
        send(WM_KEYUP, VK_NUMPAD0 + slot);
        const std::string load = "load " + std::to_string(slot);
        EXPECT_EQ(game->calls, (std::vector<std::string>{load, load}));
    }
    EXPECT_EQ(scene.pauses, 0);
}

TEST_F(GameInputTest, ABoundDigitHoldsItsBitUntilItsKeyUpAsksForTheSlot)
{
    cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey("saveStates", 1);
    setBinding("btn_a_keyboard", '5');
    send(WM_KEYDOWN, '5');
    EXPECT_EQ(live(), BtnA);
    // This key-up has two jobs, to ask for the slot and to release the bit. Returning right after
    // the slot request would leave BtnA held.
    send(WM_KEYUP, '5');
    EXPECT_EQ(game->calls, std::vector<std::string>{"load 5"});
    EXPECT_EQ(live(), 0u) << "the key is up: its bit must not stay held";
}

TEST_F(GameInputTest, EnterAndEscapeAskForThePause)
{
    struct Case {
        const char* what;
        bool expoAccess;
        bool running;
        UINT kind;
        int key;
        int pauses;
    };
    // Escape asks for a pause on its key-down and on its key-up, Enter only on its key-down. Expo
    // access turns Escape off, and a stopped host ignores both.
    const Case cases[] = {
        {"Enter down", false, true, WM_KEYDOWN, VK_RETURN, 1},
        {"Enter up", false, true, WM_KEYUP, VK_RETURN, 0},
        {"Escape down", false, true, WM_KEYDOWN, VK_ESCAPE, 1},
        {"Escape up", false, true, WM_KEYUP, VK_ESCAPE, 1},
        {"Escape with expo access", true, true, WM_KEYDOWN, VK_ESCAPE, 0},
        {"Escape while stopped", false, false, WM_KEYDOWN, VK_ESCAPE, 0},
        {"Enter while stopped", false, false, WM_KEYDOWN, VK_RETURN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetSettings();
        cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey("expoAccess", c.expoAccess);
        setRunning(c.running);
        host().keyboardButtons = BtnStart; // as if Enter were held, to see the key-up clear it
        host().publishButtons();
        scene.pauses = 0;
        send(c.kind, c.key);
        EXPECT_EQ(scene.pauses, c.pauses);
        // The bit goes in two ways: by Enter's key-up, or because a pause releases the held
        // buttons. In the other cases, such as Escape while stopped, it has to survive.
        EXPECT_EQ(live() & BtnStart, c.kind == WM_KEYUP && c.key == VK_RETURN ? 0u
                                     : c.pauses                               ? 0u
                                                                              : BtnStart)
            << "btn_start is never set by Enter, and its key-up clears it";
    }
}

TEST_F(GameInputTest, LosingTheFocusReleasesEveryHeldKeyAndPausesARunningGame)
{
    send(WM_KEYDOWN, 'Z');
    send(WM_KEYDOWN, VK_SPACE);
    // The pad has its own word beside the keyboard's, so the test can tell releasing the keys from
    // clearing everything.
    host().padButtons = PadLeft;
    host().publishButtons();
    setRunning(false);
    send(WM_KILLFOCUS, 0);
    EXPECT_EQ(live(), static_cast<uint32_t>(PadLeft)) << "keys released, the pad's word kept";
    EXPECT_EQ(scene.pauses, 0);

    setRunning(true);
    send(WM_KILLFOCUS, 0);
    EXPECT_EQ(scene.pauses, 1);
    // Here the pad's bit goes as well: the pause of a running game clears the whole live word,
    // while losing the focus when stopped clears only the keys.
    EXPECT_EQ(live(), 0u);
}

TEST_F(GameInputTest, ClosingTheWindowQuitsTheApplicationAndTellsTheScene)
{
    CCApplication application;
    // Set to true first, so that the false below can only come from the close message.
    application.running = true;
    send(WM_CLOSE, 0);
    EXPECT_FALSE(application.running);
    EXPECT_EQ(scene.quits, 1);
}

TEST_F(GameInputTest, MouseButtonsHoldButtonsInControlModeOne)
{
    // The fixture starts each test in control mode 0, so the mode is chosen here.
    host().controlMode = 1;
    const struct {
        UINT down;
        UINT up;
        uint32_t bit;
    } buttons[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, BtnA},
                   {WM_RBUTTONDOWN, WM_RBUTTONUP, BtnB},
                   {WM_MBUTTONDOWN, WM_MBUTTONUP, BtnC}};
    for (const auto& button : buttons) {
        send(button.down, 0);
        EXPECT_EQ(live(), button.bit);
        send(button.up, 0);
        EXPECT_EQ(live(), 0u);
    }
}

TOUCHINPUT touchRecord(DWORD id, DWORD flags, LONG x = 0, LONG y = 0)
{
    // Touch coordinates are in hundredths of a pixel, so x = 500 means pixel 5.
    TOUCHINPUT record{};
    record.dwID = id;
    record.dwFlags = flags;
    record.x = x;
    record.y = y;
    return record;
}

TEST_F(GameInputTest, TouchSlotsAreTakenByNewTouchesFreedOnReleaseAndA33rdIsDropped)
{
    TouchTable table;
    std::vector<TOUCHINPUT> records;
    // An id of 0 is skipped without using a slot. Of the 34 records, ids 1 to 32 fill slots 0 to
    // 31 and id 33 finds none left, which gives 32 calls.
    records.push_back(touchRecord(0, TOUCHEVENTF_DOWN)); // no touch
    for (DWORD id = 1; id <= 33; ++id) {
        records.push_back(touchRecord(id, TOUCHEVENTF_DOWN, 100 * static_cast<LONG>(id), 250));
    }
    EXPECT_TRUE(table.apply(records.data(), static_cast<UINT>(records.size()), nullptr, 7, game));
    ASSERT_EQ(game->calls.size(), 32u);
    EXPECT_EQ(game->calls.front(), "touch 2 0");
    EXPECT_EQ(game->calls.back(), "touch 2 31");
    // Id 5 sits in slot 4. Its x of 500 becomes 5 and its y of 250 becomes 2, the fraction being
    // dropped.
    EXPECT_EQ(table.slot(4).id, 5);
    EXPECT_EQ(table.slot(4).x, 5);
    EXPECT_EQ(table.slot(4).y, 2);

    game->calls.clear();
    // Id 5 moves from pixel 5 to 9. Id 6 is reported at 600, the pixel 6 it already had, so it
    // makes no call. Id 3 lifts and frees slot 2.
    const TOUCHINPUT moves[] = {touchRecord(5, TOUCHEVENTF_MOVE, 900, 250), touchRecord(6, TOUCHEVENTF_MOVE, 600, 250),
                                touchRecord(3, TOUCHEVENTF_UP)};
    table.apply(moves, 3, nullptr, 8, game);
    EXPECT_EQ(game->calls, (std::vector<std::string>{"touch 1 4", "touch 4 2"})) << "an unmoved touch sends nothing";
    EXPECT_EQ(table.slot(4).x, 9);
    EXPECT_EQ(table.slot(4).previousX, 5);
    EXPECT_EQ(table.slot(2).id, TouchTable::kFree);

    game->calls.clear();
    // The table is full but for slot 2, as the dropped id 33 was never stored, so id 40 has to
    // land there.
    const TOUCHINPUT late = touchRecord(40, TOUCHEVENTF_DOWN, 100, 100);
    table.apply(&late, 1, nullptr, 9, game);
    EXPECT_EQ(game->calls, std::vector<std::string>{"touch 2 2"}) << "the freed slot takes the next touch";
}

TEST_F(GameInputTest, TouchMessagesAreIgnoredWhereTheSystemHasNoTouchInput)
{
    MSG touch = message(WM_TOUCH, 1);
    handleGameWindowMessage(touch);
    EXPECT_TRUE(game->calls.empty());
    EXPECT_EQ(lastController(), "unset");
}

} // namespace
} // namespace menutest
