/*
 * Checks how an awaited key press or pad button becomes a stored binding, and which binding is
 * reported as the holder of a code. Both capture tests are tables: a row stores the first-run
 * bindings with some changes, passes one event and a button bit to the capture function, then
 * compares the return value, the bit and the stored settings. The expected map is built by laying
 * changes over the defaults. It also names bindings that must stay missing, so a stray write shows
 * as a difference.
 */
#include "BindingCapture.h"
#include "HostInput.h"
#include "MenuInputFixture.h"
#include "ScopedEnv.h"

#include <SDL.h>

#include <map>
#include <optional>

namespace menutest {
namespace {

using Bindings = std::map<std::string, int>;

// A value that leaves the binding out of the settings.
constexpr int kAbsent = INT32_MIN;

const Bindings kKeyboardDefaults = {
    {"pad_up_keyboard", VK_UP},       {"pad_down_keyboard", VK_DOWN}, {"pad_left_keyboard", VK_LEFT},
    {"pad_right_keyboard", VK_RIGHT}, {"btn_a_keyboard", VK_CONTROL}, {"btn_b_keyboard", VK_SHIFT},
    {"btn_hd_keyboard", 'P'},
};
const Bindings kPadDefaults = {{"btn_a_pad", 0}, {"btn_b_pad", 1}, {"btn_hd_pad", 3}, {"btn_start_pad", 7}};

class BindingCaptureTest : public MenuInputFixture {
protected:
    // Stores `base` with `changes` applied (kAbsent: not stored).
    static void store(Bindings base, const Bindings& changes)
    {
        for (const auto& [key, value] : changes) {
            base[key] = value;
        }
        // Skips kAbsent but does not erase a value stored earlier, so a row that wants a binding
        // missing needs the settings reset first.
        for (const auto& [key, value] : base) {
            if (value != kAbsent) {
                setBinding(key.c_str(), value);
            }
        }
    }
    // Every binding of `keys` as stored now (kAbsent when missing).
    static Bindings stored(const Bindings& keys)
    {
        Bindings now;
        for (const auto& entry : keys) {
            now[entry.first] = binding(entry.first.c_str(), kAbsent);
        }
        return now;
    }
    // `base` is a copy, so the shared defaults stay as they are. A change wins over the entry of
    // the same name, and a kAbsent change stays in the result as an expected gap.
    static Bindings with(Bindings base, const Bindings& changes)
    {
        for (const auto& [key, value] : changes) {
            base[key] = value;
        }
        return base;
    }
};

struct KeyboardCase {
    const char* what;
    Bindings before; // changes to the first-run bindings
    // The awaited button's bit; expected to become 0 when the event is consumed and to keep its
    // value otherwise.
    int32_t slot;
    UINT message;
    WPARAM key;
    bool consumed;
    Bindings after; // changes to `before`
};

// A taken key leaves its old holder with that holder's default if that is free, else with the key
// the awaited button had. With pad_up on 'W', giving 'W' to BtnA sends pad_up back to VK_UP. With
// pad_up on VK_UP, giving it VK_CONTROL sends btn_a to VK_UP, as btn_a's default is the key just
// taken.
TEST_F(BindingCaptureTest, KeyboardCaptureTakesTheNextKeyDownWithTheSwapRule)
{
    const KeyboardCase cases[] = {
        {"a key nothing holds", {}, PadUp, WM_KEYDOWN, 'A', true, {{"pad_up_keyboard", 'A'}}},
        {"the key of another binding: swapped",
         {},
         PadUp,
         WM_KEYDOWN,
         VK_CONTROL,
         true,
         {{"pad_up_keyboard", VK_CONTROL}, {"btn_a_keyboard", VK_UP}}},
        {"its own key", {}, PadUp, WM_KEYDOWN, VK_UP, true, {}},
        {"the other binding's default is free: it goes back to it",
         {{"pad_up_keyboard", 'W'}},
         BtnA,
         WM_KEYDOWN,
         'W',
         true,
         {{"btn_a_keyboard", 'W'}, {"pad_up_keyboard", VK_UP}}},
        {"a button without a holder binding takes a held key",
         {},
         BtnC,
         WM_KEYDOWN,
         VK_CONTROL,
         true,
         {{"btn_c_keyboard", VK_CONTROL}}},
        {"a bit without a name ends the capture", {}, 0x10, WM_KEYDOWN, 'A', true, {}},
        {"Escape", {}, PadUp, WM_KEYDOWN, VK_ESCAPE, false, {}},
        {"a key-up", {}, PadUp, WM_KEYUP, 'A', false, {}},
        {"a character", {}, PadUp, WM_CHAR, 'A', false, {}},
    };
    // Also where a button without a name would store its binding.
    const Bindings keys = with(kKeyboardDefaults, {{"btn_c_keyboard", kAbsent}, {"_keyboard", kAbsent}});
    for (const KeyboardCase& c : cases) {
        resetSettings();
        store(kKeyboardDefaults, c.before);
        int32_t slot = c.slot;
        EXPECT_EQ(captureKeyboardBinding(message(c.message, c.key), slot), c.consumed) << c.what;
        EXPECT_EQ(slot, c.consumed ? 0 : c.slot) << c.what;
        // Three layers, later ones winning: the gaps in `keys`, the bindings as stored before the
        // event, then the row's changes. An empty `after` thus demands that none of these bindings
        // changed.
        EXPECT_EQ(stored(keys), with(with(keys, with(kKeyboardDefaults, c.before)), c.after)) << c.what;
    }
}

// SDL's event queue, with no window and no joystick.
class PadCaptureTest : public BindingCaptureTest {
protected:
    void SetUp() override
    {
        BindingCaptureTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_Quit();
        BindingCaptureTest::TearDown();
    }

    // The event as it comes back from SDL's queue.
    static SDL_Event roundTrip(SDL_Event event)
    {
        EXPECT_EQ(SDL_PushEvent(&event), 0);
        SDL_Event polled{};
        EXPECT_EQ(SDL_PollEvent(&polled), 1);
        return polled;
    }

    // A member, so it is set before SetUp calls SDL_Init and still in force when TearDown calls
    // SDL_Quit.
    qmtest::ScopedEnv videoDriver{"SDL_VIDEODRIVER", "dummy"};
};

// The axis and hat events carry a deflection rather than a rest value, so a refusal to capture
// them comes from their type and not from a neutral position.
SDL_Event joystickEvent(Uint8 type, Uint8 index)
{
    SDL_Event event{};
    event.type = type;
    switch (type) {
    case SDL_JOYAXISMOTION:
        event.jaxis.axis = index;
        event.jaxis.value = 20000;
        break;
    case SDL_JOYHATMOTION:
        event.jhat.hat = index;
        event.jhat.value = SDL_HAT_UP;
        break;
    default:
        event.jbutton.button = index;
        event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        break;
    }
    return event;
}

struct PadCase {
    const char* what;
    Bindings before; // changes to the first-run bindings
    int32_t slot;
    Uint8 type;
    Uint8 index;
    bool consumed;
    Bindings after; // changes to `before`
};

// Follows the keyboard's swap rule. When btn_hd_pad is missing, its old place counts as -1 and not
// as button 0, so btn_b_pad, whose default 1 was just taken, ends up with -1.
TEST_F(PadCaptureTest, PadCaptureTakesTheNextButtonDownOnly)
{
    const PadCase cases[] = {
        {"a free button", {}, BtnStart, SDL_JOYBUTTONDOWN, 5, true, {{"btn_start_pad", 5}}},
        {"another binding's button: swapped",
         {},
         BtnA,
         SDL_JOYBUTTONDOWN,
         1,
         true,
         {{"btn_a_pad", 1}, {"btn_b_pad", 0}}},
        {"a binding never stored gives its place as -1",
         {{"btn_hd_pad", kAbsent}},
         BtnHd,
         SDL_JOYBUTTONDOWN,
         1,
         true,
         {{"btn_hd_pad", 1}, {"btn_b_pad", -1}}},
        {"a bit without a name", {}, 0x20, SDL_JOYBUTTONDOWN, 2, true, {}},
        {"a button-up", {}, BtnA, SDL_JOYBUTTONUP, 2, false, {}},
        {"an axis", {}, BtnA, SDL_JOYAXISMOTION, 0, false, {}},
        {"a hat", {}, BtnA, SDL_JOYHATMOTION, 0, false, {}},
    };
    for (const PadCase& c : cases) {
        resetSettings();
        store(kPadDefaults, c.before);
        int32_t slot = c.slot;
        EXPECT_EQ(capturePadBinding(roundTrip(joystickEvent(c.type, c.index)), slot), c.consumed) << c.what;
        EXPECT_EQ(slot, c.consumed ? 0 : c.slot) << c.what;
        const Bindings keys = with(kPadDefaults, {{"_pad", kAbsent}});
        EXPECT_EQ(stored(keys), with(with(keys, with(kPadDefaults, c.before)), c.after)) << c.what;
    }
}

// After the stores two codes have two holders: VK_DOWN is on pad_down and btn_hd, button 3 on
// btn_hd and btn_start, and the first listed is expected. 'P' and 7 lost their holders in the same
// move. Key 0 finds a holder while nothing is stored, because missing bindings read 0, and "none"
// afterwards.
TEST_F(BindingCaptureTest, HolderLookupsTakeTheFirstListedBindingAndMissingOnesReadZero)
{
    EXPECT_STREQ(keyboardBindingForKey(0), "pad_up_keyboard") << "nothing stored";
    EXPECT_STREQ(padBindingForButton(0), "btn_a_pad") << "nothing stored";
    store(with(kKeyboardDefaults, {{"btn_hd_keyboard", VK_DOWN}}), {});
    store(with(kPadDefaults, {{"btn_start_pad", 3}}), {});
    const std::pair<int, const char*> keyboard[] = {
        {VK_UP, "pad_up_keyboard"},
        {VK_DOWN, "pad_down_keyboard"},
        {VK_LEFT, "pad_left_keyboard"},
        {VK_RIGHT, "pad_right_keyboard"},
        {VK_CONTROL, "btn_a_keyboard"},
        {VK_SHIFT, "btn_b_keyboard"},
        {'P', "none"},
        {0, "none"},
        {-1, "none"},
    };
    for (const auto& [code, holder] : keyboard) {
        EXPECT_STREQ(keyboardBindingForKey(code), holder) << code;
    }
    const std::pair<int, const char*> pad[] = {
        {0, "btn_a_pad"}, {1, "btn_b_pad"}, {3, "btn_hd_pad"}, {7, "none"}, {-1, "none"},
    };
    for (const auto& [button, holder] : pad) {
        EXPECT_STREQ(padBindingForButton(button), holder) << button;
    }
}

// Ties the tables above to the real defaults, on which the expected swap results depend.
// btn_c_keyboard has no first-run key, hence 0.
TEST(BindingDefaults, EveryHolderBindingHasItsFirstRunCode)
{
    for (const Bindings* defaults : {&kKeyboardDefaults, &kPadDefaults}) {
        for (const auto& [key, code] : *defaults) {
            EXPECT_EQ(defaultBindingCode(key.c_str()), code) << key;
        }
    }
    EXPECT_EQ(defaultBindingCode("btn_c_keyboard"), 0);
}

} // namespace
} // namespace menutest
