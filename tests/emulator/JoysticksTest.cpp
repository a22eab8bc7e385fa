/*
 * Sends made-up joystick events through SDL's real queue and checks what they do in play and in
 * the menus. In game mode the state of joystick 0 becomes the pad's part of the host's live word,
 * where it joins the keyboard's part; in menu mode the same events fire callables in the process's
 * key table instead. The host, the joystick map, the settings and the key table are shared by the
 * process, so the fixture puts the host into a running state first and undoes it afterwards.
 */
#include "Joysticks.h"
#include "EmulatorHandler.h"
#include "EmulatorHost.h"
#include "GameInput.h"
#include "KeyHandlerTable.h"
#include "MenuInputFixture.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace menutest {
namespace {

// Stands in for the running scene and counts the pauses that the start button asks for.
class PausingScene : public EmulatorHandler {
public:
    const char* name() override { return "scene"; }
    void pause() override { ++pauses; }
    int pauses = 0;
};

// SDL started as the program starts it (no joystick is plugged in here), with
// made-up joysticks put in the map; events go through SDL's own queue.
class JoysticksTest : public MenuInputFixture {
protected:
    void SetUp() override
    {
        MenuInputFixture::SetUp();
        initJoysticks();
        // Joystick 0 has to be the made-up one below; a real device in the map could mix its own
        // state into the word.
        ASSERT_TRUE(joystickMap().empty()) << "no joystick is expected on a test machine";
        // 12 buttons, 3 axes and 1 hat, so the valid indices end at 11, 2 and 0. The tests for
        // indices beyond the counts rely on these numbers.
        joystickMap()[0] = pad(12, 3, 1);
        // Together with stopped = false this makes the host count as running a game, which the
        // start button needs before it pauses.
        host().runMode = RunSession;
        host().stopped = false;
        currentEmulatorHandler = &scene;
    }
    void TearDown() override
    {
        // Cleared while the scene still exists, since the pointer is global and the scene is a
        // member.
        currentEmulatorHandler = nullptr;
        host().stopped = true;
        // The host outlives the test, so both sources and the word made from them are zeroed; a
        // held bit would otherwise show up in the next test.
        host().keyboardButtons = 0;
        host().padButtons = 0;
        host().liveButtons = 0;
        shutdownJoysticks();
        MenuInputFixture::TearDown();
    }

    static EmulatorHost& host() { return EmulatorHost::instance(); }
    static uint32_t live() { return host().liveButtons.load(); }

    // A joystick at rest: every button up, every axis at 0 and every hat centred.
    static std::unique_ptr<JoystickState> pad(size_t buttons, size_t axes, size_t hats)
    {
        auto state = std::make_unique<JoystickState>();
        state->buttons.assign(buttons, 0);
        state->axes.assign(axes, 0);
        state->hats.assign(hats, 0);
        return state;
    }

    // The value is a set of bits, 1 up, 2 right, 4 down and 8 left, so 9 means left and up.
    static SDL_Event hat(int which, int index, int value)
    {
        SDL_Event event{};
        event.type = SDL_JOYHATMOTION;
        event.jhat.which = static_cast<Uint8>(which);
        event.jhat.hat = static_cast<Uint8>(index);
        event.jhat.value = static_cast<Uint8>(value);
        return event;
    }
    // The value is cut to SDL's signed 16 bits, so the tests stay within -32768 to 32767.
    static SDL_Event axis(int which, int index, int value)
    {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.which = static_cast<Uint8>(which);
        event.jaxis.axis = static_cast<Uint8>(index);
        event.jaxis.value = static_cast<Sint16>(value);
        return event;
    }
    // Both the event type and the state field tell whether the button is down, and they are kept
    // in agreement.
    static SDL_Event button(int which, int index, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = static_cast<Uint8>(which);
        event.jbutton.button = static_cast<Uint8>(index);
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        return event;
    }

    // Pushes the events into SDL's queue, then polls and dispatches each, as
    // the loop does.
    static void deliver(const std::vector<SDL_Event>& events, bool gameMode = true)
    {
        // Each event is copied because SDL_PushEvent takes a pointer to an event that is not
        // const.
        for (SDL_Event event : events) {
            ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
        }
        SDL_Event event{};
        size_t taken = 0;
        while (pollSdlEvent(event)) {
            dispatchJoystickEvent(event, gameMode);
            ++taken;
        }
        // Catches events that were lost on the way as well as stray ones that SDL put in the queue
        // itself.
        EXPECT_EQ(taken, events.size());
    }

    PausingScene scene;
};

TEST_F(JoysticksTest, HatsAxesAndBoundButtonsOfJoystickZeroMakeThePadsWord)
{
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        uint32_t word;
    };
    // The axis threshold is exclusive: 10000 gives nothing and 10001 gives right. Opposite hat
    // bits cancel out, so 5, up and down together, gives 0, while a hat and a stick add up.
    const Case cases[] = {
        {"hat up", {hat(0, 0, 1)}, PadUp},
        {"hat right", {hat(0, 0, 2)}, PadRight},
        {"hat right-up", {hat(0, 0, 3)}, PadUp | PadRight},
        {"hat down", {hat(0, 0, 4)}, PadDown},
        {"hat right-down", {hat(0, 0, 6)}, PadDown | PadRight},
        {"hat left", {hat(0, 0, 8)}, PadLeft},
        {"hat left-up", {hat(0, 0, 9)}, PadUp | PadLeft},
        {"hat left-down", {hat(0, 0, 12)}, PadDown | PadLeft},
        {"hat up and down at once", {hat(0, 0, 5)}, 0},
        {"hat centred again", {hat(0, 0, 1), hat(0, 0, 0)}, 0},
        {"axis 0 at the threshold", {axis(0, 0, 10000)}, 0},
        {"axis 0 past it", {axis(0, 0, 10001)}, PadRight},
        {"axis 0 at minus the threshold", {axis(0, 0, -10000)}, 0},
        {"axis 0 past it, left", {axis(0, 0, -10001)}, PadLeft},
        {"axis 1 down", {axis(0, 1, 10001)}, PadDown},
        {"axis 1 up", {axis(0, 1, -32768)}, PadUp},
        {"axis 2 is no direction", {axis(0, 2, 32767)}, 0},
        {"hat up-left and the stick right", {hat(0, 0, 9), axis(0, 0, 20000)}, PadUp | PadLeft | PadRight},
        {"bound a", {button(0, 2, true)}, BtnA},
        {"bound b", {button(0, 4, true)}, BtnB},
        {"bound c", {button(0, 0, true)}, BtnC},
        {"bound hd", {button(0, 11, true)}, BtnHd},
        {"bound pause", {button(0, 6, true)}, BtnPause},
        {"an unbound button", {button(0, 1, true)}, 0},
        {"a button released", {button(0, 2, true), button(0, 2, false)}, 0},
        {"a stick and a button", {axis(0, 1, 15000), button(0, 2, true)}, PadDown | BtnA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker that no pad would write, so the check below can tell whether the setting was
        // touched.
        cocos2d::CCUserDefault::sharedUserDefault()->setStringForKey("lastUsedController", "unset");
        setBinding("btn_a_pad", 2);
        setBinding("btn_b_pad", 4);
        setBinding("btn_c_pad", 0);
        setBinding("btn_hd_pad", 11);
        setBinding("btn_pause_pad", 6);
        setBinding("btn_start_pad", 12); // one past the last button: never held
        // A fresh joystick for each case, as the state would otherwise keep hats and buttons held
        // from the case before.
        joystickMap()[0] = pad(12, 3, 1);
        deliver(c.events);
        EXPECT_EQ(live(), c.word);
        // A word with bits notes the pad; an event that gives none notes nothing.
        const std::string noted =
            cocos2d::CCUserDefault::sharedUserDefault()->getStringForKey("lastUsedController", "unset");
        if (c.word != 0) {
            // The literal "pad" is what gets stored, not the name or number of the device.
            EXPECT_EQ(noted, "pad");
        } else if (c.events.size() == 1) {
            EXPECT_EQ(noted, "unset");
        }
    }
    EXPECT_EQ(scene.pauses, 0);
}

TEST_F(JoysticksTest, TheStartButtonPausesARunningGameAndEntersNoWord)
{
    setBinding("btn_start_pad", 7);
    deliver({hat(0, 0, 1), button(0, 7, true)});
    EXPECT_EQ(scene.pauses, 1);
    // The hat is still held up, yet the word is 0: while start is down, the other inputs are kept
    // out too.
    EXPECT_EQ(live(), 0u);

    host().stopped = true;
    // The button is released first so that the second event is a new press, and only the stopped
    // host can be the reason for no pause.
    deliver({button(0, 7, false), button(0, 7, true)});
    EXPECT_EQ(scene.pauses, 1) << "no pause while the host is stopped";
    EXPECT_EQ(live(), 0u) << "a held start button enters no word, and nothing with it";
}

TEST_F(JoysticksTest, KeysHeldOnTheKeyboardSurviveJoystickEvents)
{
    handleGameWindowMessage(message(WM_KEYDOWN, 'Z'));
    deliver({hat(0, 0, 2)});
    // Z gives up and the hat gives right. The two sources are kept apart and joined in the live
    // word, so centring the hat below removes only its own bit.
    EXPECT_EQ(live(), PadUp | PadRight);
    deliver({hat(0, 0, 0)});
    EXPECT_EQ(live(), static_cast<uint32_t>(PadUp));
    deliver({hat(0, 0, 4)});
    // The hat has moved to down in the meantime; releasing Z takes away up and leaves the pad's
    // bit.
    handleGameWindowMessage(message(WM_KEYUP, 'Z'));
    EXPECT_EQ(live(), static_cast<uint32_t>(PadDown));
}

TEST_F(JoysticksTest, EventsOfOtherOrMissingJoysticksAndIndicesBeyondTheCountsChangeNothing)
{
    joystickMap()[1] = pad(2, 2, 0);
    joystickMap()[2] = std::make_unique<JoystickState>(); // did not open: no arrays
    deliver({hat(0, 0, 1)});
    ASSERT_EQ(live(), static_cast<uint32_t>(PadUp));

    // Each event misses in its own way: axis 3 of 3, hat 1 of 1 and button 12 of 12 are one past
    // the end, joystick 2 has empty arrays, and joysticks 5 and 200 are not in the map.
    deliver({axis(0, 3, 20000), hat(0, 1, 2), button(0, 12, true), hat(2, 0, 2), button(2, 0, true), hat(5, 0, 8),
             axis(200, 0, 20000)});
    EXPECT_EQ(live(), static_cast<uint32_t>(PadUp));
    // Looking up an unknown joystick must not add it to the map, as indexing with operator[]
    // would.
    EXPECT_EQ(joystickMap().count(5), 0u);

    // Joystick 1's event refreshes the word from joystick 0's state.
    host().padButtons = 0;
    // The live word is now 0 although joystick 0's hat is still up in its state, so PadUp can
    // return only if the next event works the word out again.
    host().publishButtons();
    deliver({button(1, 0, true)});
    EXPECT_EQ(live(), static_cast<uint32_t>(PadUp));

    joystickMap().erase(0);
    deliver({button(1, 1, true)});
    EXPECT_EQ(live(), 0u) << "without joystick 0 the pads give nothing";
}

TEST_F(JoysticksTest, InTheMenusEventsFireTheKeyTableAndLeaveTheWordAlone)
{
    Screen screen;
    setBinding("pad_right_keyboard", VK_RIGHT);
    setBinding("pad_up_keyboard", VK_UP);
    setBinding("btn_a_keyboard", VK_RETURN);
    keyHandlerTable().putHandler("pad_right_keyboard", Vostra::method(&screen, &Screen::right));
    keyHandlerTable().putHandler("pad_up_keyboard", Vostra::method(&screen, &Screen::up));
    keyHandlerTable().putHandler("btn_a_keyboard", Vostra::method(&screen, &Screen::select));
    setBinding("btn_a_pad", 3);

    // The stick crosses into the right once: the state keeps the previous value.
    // (The process's key table remembers its last fire of each key: every run
    // of this test fires at later ticks than the run before, a second apart,
    // clear of the table's repeat guard.)
    static int64_t runs = 0;
    nowMs += 1000000 * ++runs;
    deliver({axis(0, 0, 20000)}, false);
    // A second passes between events, so the repeat guard cannot be what holds back a second
    // "right"; the stick simply has not crossed the threshold again.
    nowMs += 1000;
    deliver({axis(0, 0, 25000)}, false);
    nowMs += 1000;
    deliver({hat(0, 0, 1)}, false);
    nowMs += 1000;
    // Press and release arrive together and give a single "select".
    deliver({button(0, 3, true), button(0, 3, false)}, false);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"right", "up", "select"}));
    EXPECT_EQ(live(), 0u);

    // The table outlives this test while screen is a local, so no callable bound to it may stay
    // behind.
    for (const char* key : {"pad_right_keyboard", "pad_up_keyboard", "btn_a_keyboard"}) {
        keyHandlerTable().removeHandler(key);
    }
}

} // namespace
} // namespace menutest
