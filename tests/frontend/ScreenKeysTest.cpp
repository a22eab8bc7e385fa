/*
 * Drives two screens against the one shared key handler table and checks which of them owns a key
 * code after puts and removals in different orders. A put looks up each binding name's code in the
 * user defaults, so bindings must be stored before it. Fired keys reach a screen's methods, which
 * write to a common log that shows who answered.
 */
#include "CCUserDefault.h"
#include "ScreenKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kUp = 38, kDown = 40, kAction = 13;

struct Screen {
    std::vector<std::string>* calls;
    std::string name;
    ScreenKeys keys;
    void up() { calls->push_back(name + " up"); }
    void down() { calls->push_back(name + " down"); }
    void action() { calls->push_back(name + " action"); }
};

constexpr KeyCallback<Screen> kNavigation[] = {
    {"pad_up_keyboard", &Screen::up}, {"pad_down_keyboard", &Screen::down}, {"btn_a_keyboard", &Screen::action}};
constexpr KeyCallback<Screen> kActionOnly[] = {{"btn_a_keyboard", &Screen::action}};

class ScreenKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored again before each test, since one test moves the action key onto another code.
        setBinding("pad_up_keyboard", kUp);
        setBinding("pad_down_keyboard", kDown);
        setBinding("btn_a_keyboard", kAction);
    }
    // The table outlives the fixture, so entries that lead to these screens must go before the
    // screens do.
    void TearDown() override
    {
        first.keys.removeAll();
        second.keys.removeAll();
    }
    static void setBinding(const char* key, int code)
    {
        cocos2d::CCUserDefault::sharedUserDefault()->setIntegerForKey(key, code);
    }
    // A key press, through the key-down path that has no repeat guard.
    static void fire(int code)
    {
        for (UINT kind : {UINT(WM_KEYDOWN), UINT(WM_KEYUP)}) {
            MSG message{};
            message.message = kind;
            message.wParam = static_cast<WPARAM>(code);
            keyHandlerTable().handleMessage(message, false);
        }
    }
    static bool has(int code) { return keyHandlerTable().hasHandler(code); }

    std::vector<std::string> calls;
    Screen first{&calls, "first", {}};
    Screen second{&calls, "second", {}};
};

TEST_F(ScreenKeysTest, AScreenTakesOutOnlyTheEntriesItStillHolds)
{
    // A screen that leaves without having appeared, or leaves twice, leaves
    // the next screen's keys alone.
    second.keys.put(&second, kNavigation);
    first.keys.removeAll();
    first.keys.put(&first, kNavigation);
    first.keys.removeAll();
    // The first screen's put had taken over all three codes, so its removal empties them although
    // the second never removed its own.
    EXPECT_FALSE(has(kUp) || has(kDown) || has(kAction));
    second.keys.put(&second, kNavigation);
    first.keys.removeAll();
    EXPECT_TRUE(has(kUp) && has(kDown) && has(kAction));
    EXPECT_TRUE(second.keys.holdsAny());

    // Keys given up early are not taken out again when the rest go.
    second.keys.removeAll();
    first.keys.put(&first, kNavigation);
    first.keys.remove({"btn_a_keyboard"});
    // Code 13 now belongs to the second screen, so the first's removeAll clears just 38 and 40.
    second.keys.put(&second, kActionOnly);
    first.keys.removeAll();
    EXPECT_FALSE(has(kUp) || has(kDown));
    fire(kAction);
    EXPECT_EQ(calls, std::vector<std::string>{"second action"});
}

TEST_F(ScreenKeysTest, TwoBindingsOnOneCodeLeaveItToTheLaterOne)
{
    // Down and action now share code 40; action comes later in kNavigation, so it wins.
    setBinding("btn_a_keyboard", kDown);
    first.keys.put(&first, kNavigation);
    fire(kDown);
    EXPECT_EQ(calls, std::vector<std::string>{"first action"});
    // Putting the same table again holds each binding once.
    first.keys.put(&first, kNavigation);
    // One removal per name must be enough; a duplicate left by the second put would keep holdsAny
    // true.
    first.keys.remove({"pad_up_keyboard", "pad_down_keyboard", "btn_a_keyboard"});
    EXPECT_FALSE(first.keys.holdsAny());
    EXPECT_FALSE(has(kUp) || has(kDown));
}

} // namespace
