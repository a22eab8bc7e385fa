/*
 * Checks which callable a key code reaches and when it may fire, first on a table of its own and
 * then through the joystick's menu calls on the process's table. A setting's name gives a key
 * code, and the callable is stored under that code. Key messages fire once per press, whereas
 * fireKey, the joystick's way in, waits 100 milliseconds after the last fire of the key, and both
 * note that time. The fixture's clock is moved by hand, so no test really waits.
 */
#include "KeyHandlerTable.h"
#include "MenuInputFixture.h"
#include "MenuJoystick.h"

namespace menutest {
namespace {

using Calls = std::vector<std::string>;

class KeyHandlerTableTest : public MenuInputFixture {
protected:
    // The binding is read at the moment of the call, so a test must set it first. Changing it
    // later does not move a callable already stored.
    void put(const char* key, void (Screen::*member)()) { table.putHandler(key, Vostra::method(&screen, member)); }

    Screen screen;
    KeyHandlerTable table;
};

struct MessageStep {
    UINT message;
    WPARAM key;
    bool gameMode;
    // The total since the start of the test, not the calls made by this step.
    int callsAfter;
};

TEST_F(KeyHandlerTableTest, AKeyFiresOnItsFirstKeyDownInMenuModeUntilReleased)
{
    setBinding("pad_up_keyboard", VK_UP);
    put("pad_up_keyboard", &Screen::up);
    // The table tracks whether a key is down. The release is noted even during play, and a press
    // in game mode is not recorded as down, which is why the same key fires again once back in
    // menu mode.
    const MessageStep steps[] = {
        {WM_KEYDOWN, VK_UP, false, 1},                                                                 // pressed
        {WM_KEYDOWN, VK_UP, false, 1},                                                                 // auto-repeat
        {WM_CHAR, VK_UP, false, 1},    {WM_KEYUP, VK_UP, false, 1},     {WM_KEYDOWN, VK_UP, false, 2}, // pressed again
        {WM_KEYUP, VK_UP, true, 2},                                     // released during play
        {WM_KEYDOWN, VK_UP, true, 2},                                   // game mode: ignored, and the key stays up
        {WM_KEYDOWN, VK_UP, false, 3}, {WM_KEYDOWN, VK_DOWN, false, 3}, // no handler
    };
    int index = 0;
    for (const MessageStep& step : steps) {
        table.handleMessage(message(step.message, step.key), step.gameMode);
        EXPECT_EQ(screen.calls.size(), size_t(step.callsAfter)) << "step " << index;
        ++index;
    }
}

TEST_F(KeyHandlerTableTest, CodesOutsideTheTableAreNeverUsed)
{
    int deleted = 0;
    // 256 + VK_UP would land on VK_UP if the code were cut to 8 bits, so it tells a range check
    // from a wrap.
    for (int code : {-1, 256, 256 + VK_UP, 100000}) {
        setBinding("pad_up_keyboard", code);
        // The table takes ownership even when it has no place for the callable, so each of the
        // four must be deleted.
        table.putHandler("pad_up_keyboard", std::make_unique<CountedMethod>(&screen, &Screen::up, &deleted));
        table.removeHandler("pad_up_keyboard");
    }
    EXPECT_EQ(deleted, 4) << "each offered callable is deleted";
    for (int code = 0; code < KeyHandlerTable::kKeyCount; ++code) {
        EXPECT_FALSE(table.hasHandler(code)) << code;
    }

    setBinding("pad_up_keyboard", VK_UP);
    put("pad_up_keyboard", &Screen::up);
    // removeHandler reads the binding anew and gets a code outside the table, while the callable
    // still sits at VK_UP.
    setBinding("pad_up_keyboard", 256 + VK_UP);
    table.removeHandler("pad_up_keyboard");
    EXPECT_TRUE(table.hasHandler(VK_UP)) << "removing at an outside code leaves the table alone";
    for (WPARAM key : {WPARAM(256 + VK_UP), WPARAM(-1)}) {
        table.handleMessage(message(WM_KEYDOWN, key), false);
        // fireKey gets the same two codes, 256 + VK_UP and -1, and must refuse them as
        // handleMessage does.
        table.fireKey(static_cast<int>(key));
    }
    EXPECT_TRUE(screen.calls.empty());
}

TEST_F(KeyHandlerTableTest, TheLastCallablePutAtACodeWinsAndEitherBindingRemovesIt)
{
    int deleted = 0;
    setBinding("pad_up_keyboard", 'W');
    setBinding("btn_a_keyboard", 'W');
    table.putHandler("pad_up_keyboard", std::make_unique<CountedMethod>(&screen, &Screen::up, &deleted));
    table.putHandler("btn_a_keyboard", std::make_unique<CountedMethod>(&screen, &Screen::select, &deleted));
    // Both names are bound to W, so the second put replaces the first callable and deletes it.
    EXPECT_EQ(deleted, 1);
    table.handleMessage(message(WM_KEYDOWN, 'W'), false);
    EXPECT_EQ(screen.calls, Calls{"select"});
    // Removal goes by code and not by name, so this takes out the callable that was put under the
    // other name.
    table.removeHandler("pad_up_keyboard");
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(table.hasHandler('W'));
}

TEST_F(KeyHandlerTableTest, MissingBindingsShareEntryZero)
{
    put("pad_up_keyboard", &Screen::up);
    // A name without a binding reads as code 0, so this replaces the callable put just before it.
    put("pad_down_keyboard", &Screen::down);
    EXPECT_TRUE(table.hasHandler(0));
    table.fireKey(0);
    EXPECT_EQ(screen.calls, Calls{"down"});
}

TEST_F(KeyHandlerTableTest, ACallableMayRemoveItselfWhileItRuns)
{
    // Its method removes the very callable that is calling it, so the table must not rely on that
    // callable's entry once the call is under way.
    struct SelfRemoving {
        KeyHandlerTable* table = nullptr;
        int calls = 0;
        void select()
        {
            ++calls;
            table->removeHandler("btn_a_keyboard");
        }
    } owner{&table};
    setBinding("btn_a_keyboard", VK_CONTROL);
    table.putHandler("btn_a_keyboard", Vostra::method(&owner, &SelfRemoving::select));
    table.handleMessage(message(WM_KEYDOWN, VK_CONTROL), false);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_FALSE(table.hasHandler(VK_CONTROL));
}

TEST_F(KeyHandlerTableTest, FireKeyWaitsTheRepeatDelayAcrossTheTickCounterWrap)
{
    setBinding("pad_up_keyboard", VK_UP);
    put("pad_up_keyboard", &Screen::up);
    // First fires just before and just after the counter wraps to 0.
    const int64_t wrap = int64_t(1) << 32;
    // The first start is 40 ms before a 32-bit millisecond counter returns to 0. At 100 ms the
    // counter shows 60, and 60 - (2^32 - 40) in unsigned 32-bit arithmetic is 100 again, so the
    // delay is measured correctly.
    for (int64_t first : {wrap - 40, wrap + 10}) {
        screen.calls.clear();
        nowMs = first;
        table.fireKey(VK_UP);
        // {milliseconds after the first fire, calls so far}
        const std::pair<int64_t, size_t> steps[] = {{0, 1}, {39, 1}, {40, 1}, {99, 1}, {100, 2}, {150, 2}, {200, 3}};
        for (const auto& [after, calls] : steps) {
            nowMs = first + after;
            table.fireKey(VK_UP);
            EXPECT_EQ(screen.calls.size(), calls) << after << " ms after a first fire at " << first;
        }
        // Moves past the delay so that the second start is not held off by the last fire of the
        // first.
        nowMs += 1000;
    }
}

TEST_F(KeyHandlerTableTest, AKeyDownHoldsOffTheJoystickPathForTheRepeatDelay)
{
    setBinding("pad_up_keyboard", VK_UP);
    put("pad_up_keyboard", &Screen::up);
    // The key message fires once and notes the time, from which fireKey measures: 99 ms is too
    // soon, 100 is enough.
    table.handleMessage(message(WM_KEYDOWN, VK_UP), false);
    nowMs += 99;
    table.fireKey(VK_UP);
    EXPECT_EQ(screen.calls.size(), 1u);
    nowMs += 1;
    table.fireKey(VK_UP);
    EXPECT_EQ(screen.calls.size(), 2u) << "the held key-down bit does not matter here";
}

// The joystick's menu path over the table of the process, with the keyboard
// bindings at the arrows and Ctrl.
class MenuJoystickTest : public MenuInputFixture {
protected:
    void SetUp() override
    {
        MenuInputFixture::SetUp();
        // The table of the process keeps its last fire times from test to
        // test: the clock only moves on.
        static int64_t start = nowMs;
        start += 1000000;
        nowMs = start;
        for (const auto& [key, code, member] : kMenuKeys) {
            setBinding(key, code);
            keyHandlerTable().putHandler(key, Vostra::method(&screen, member));
        }
    }
    // The callables point at this fixture's screen, so they leave the process's table before the
    // screen is destroyed.
    void TearDown() override
    {
        for (const auto& entry : kMenuKeys) {
            keyHandlerTable().removeHandler(std::get<0>(entry));
        }
        MenuInputFixture::TearDown();
    }
    // What one call fires, well clear of the repeat delay.
    template <class F> Calls firedBy(F&& call)
    {
        nowMs += 1000;
        screen.calls.clear();
        call();
        return screen.calls;
    }

    static constexpr std::tuple<const char*, int, void (Screen::*)()> kMenuKeys[] = {
        {"pad_up_keyboard", VK_UP, &Screen::up},         {"pad_down_keyboard", VK_DOWN, &Screen::down},
        {"pad_left_keyboard", VK_LEFT, &Screen::left},   {"pad_right_keyboard", VK_RIGHT, &Screen::right},
        {"btn_a_keyboard", VK_CONTROL, &Screen::select},
    };
    Screen screen;
};

TEST_F(MenuJoystickTest, HatDirectionsFireTheirKeysAndOtherValuesNothing)
{
    // Only a hat value with a single direction fires. The diagonals 3, 6, 9 and 12 do nothing,
    // unlike in play, where they give two directions.
    const std::pair<int, Calls> cases[] = {
        {1, {"up"}}, {2, {"right"}}, {4, {"down"}}, {8, {"left"}}, {0, {}}, {3, {}}, {6, {}}, {9, {}}, {12, {}},
    };
    for (const auto& [hat, fired] : cases) {
        // The capture makes a copy under the same name because C++17 lambdas cannot capture a
        // structured binding directly.
        EXPECT_EQ(firedBy([hat = hat] { menuJoystickHat(hat); }), fired) << "hat " << hat;
    }
}

TEST_F(MenuJoystickTest, AxesFireWhenTheyCrossTheThreshold)
{
    struct AxisCase {
        int axis;
        int value;
        int previous;
        Calls fired;
    };
    // A fire needs the new value at 15000 or beyond with the previous one short of it on that
    // side. So 14999 to 15000 fires, 15000 to 20000 does not, and a jump from 20000 to -15000
    // fires left.
    const AxisCase cases[] = {
        {0, 15000, 14999, {"right"}},
        {0, 20000, 15000, {}},
        {0, 14999, 0, {}},
        {0, -15000, -14999, {"left"}},
        {0, -32768, -15000, {}},
        {0, -15000, 20000, {"left"}},
        {1, 15000, 0, {"down"}},
        {1, -15000, 0, {"up"}},
        {1, 0, 20000, {}},
        {2, 32767, 0, {}},
        {3, -32768, 0, {}},
    };
    for (const AxisCase& c : cases) {
        // The function takes value, previous and axis in that order, which differs from the order
        // of the fields in AxisCase.
        EXPECT_EQ(firedBy([&c] { menuJoystickAxis(c.value, c.previous, c.axis); }), c.fired)
            << "axis " << c.axis << " from " << c.previous << " to " << c.value;
    }
}

TEST_F(MenuJoystickTest, TheRepeatDelayHoldsAHatWigglingWithin100Ms)
{
    // The hat goes up at 0, 50 and 100 ms. The second comes within the delay and is dropped
    // without restarting it, so the third fires and the result is two calls.
    Calls fired = firedBy([this] {
        menuJoystickHat(1);
        nowMs += 50;
        menuJoystickHat(0);
        menuJoystickHat(1);
        nowMs += 50;
        menuJoystickHat(1);
    });
    EXPECT_EQ(fired, (Calls{"up", "up"}));
}

TEST_F(MenuJoystickTest, AnyButtonSelects)
{
    EXPECT_EQ(firedBy([] { menuJoystickButton(); }), Calls{"select"});
    // The second press comes 10 ms after the first, inside the repeat delay, and is dropped.
    EXPECT_EQ(firedBy([this] {
                  menuJoystickButton();
                  nowMs += 10;
                  menuJoystickButton();
              }),
              Calls{"select"});
}

} // namespace
} // namespace menutest
