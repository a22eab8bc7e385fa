/*
 * Opens the joysticks through SDL, keeps the last reported axes, hats and buttons of each, and
 * turns them into input. An event goes from dispatchJoystickEvent, which finds its joystick, to
 * applyJoystickEvent, which stores the value and then either fires the menu keys or rebuilds the
 * game's button word. These steps share the joystick map, so initJoysticks must fill it before an
 * event can have an effect. The button word is computed from the whole stored state of joystick 0,
 * not from the single event.
 */
#include "Joysticks.h"

#include "CCUserDefault.h"
#include "EmulatorHost.h"
#include "GameInput.h"
#include "HostInput.h"
#include "MenuJoystick.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A pad binding: its settings key (a joystick button, -1 unbound) and bit.
struct PadBinding {
    const char* key;
    uint32_t bit;
};

// Directions have no entry here, as they come from the hats and the first two axes.
constexpr PadBinding kPadBindings[] = {
    {SettingsKey::kBtnAPad, BtnA},   {SettingsKey::kBtnBPad, BtnB},         {SettingsKey::kBtnCPad, BtnC},
    {SettingsKey::kBtnHdPad, BtnHd}, {SettingsKey::kBtnStartPad, BtnStart}, {SettingsKey::kBtnPausePad, BtnPause},
};
constexpr int kUnbound = -1;

constexpr int kHatUp = 1;
constexpr int kHatRight = 2;
constexpr int kHatDown = 4;
constexpr int kHatLeft = 8;

// Centred (0) and opposed directions, such as up with down (5), reach the default and give no
// bits.
uint32_t hatBits(int32_t hat)
{
    switch (hat) {
    case kHatUp:
        return PadUp;
    case kHatRight:
        return PadRight;
    case kHatUp | kHatRight:
        return PadUp | PadRight;
    case kHatDown:
        return PadDown;
    case kHatDown | kHatRight:
        return PadDown | PadRight;
    case kHatLeft:
        return PadLeft;
    case kHatUp | kHatLeft:
        return PadUp | PadLeft;
    case kHatDown | kHatLeft:
        return PadDown | PadLeft;
    default:
        return 0;
    }
}

// The axis scaled by a tenth in single precision against a thousand: a value
// beyond the threshold, not at it.
uint32_t axisBits(int32_t value, uint32_t positive, uint32_t negative)
{
    // An axis at 10000 scales to 1000 and gives nothing; 10001 scales to about 1000.1 and gives
    // the positive bit, -10001 the negative one.
    const float scaled = static_cast<float>(value) * 0.1f;
    const float limit = static_cast<float>(kGameAxisThreshold) * 0.1f;
    if (scaled > limit) {
        return positive;
    }
    if (scaled < -limit) {
        return negative;
    }
    return 0;
}

uint32_t joystickBits(const JoystickState& state)
{
    uint32_t bits = 0;
    for (int32_t hat : state.hats) {
        bits |= hatBits(hat);
    }
    bits |= axisBits(state.axis(0), PadRight, PadLeft);
    // SDL counts the vertical axis positive downwards, so positive values mean down.
    bits |= axisBits(state.axis(1), PadDown, PadUp);
    for (const PadBinding& binding : kPadBindings) {
        // The binding is read again at each rebuild, so a changed setting counts from the next
        // rebuild on.
        const int button = settingsStore().getIntegerForKey(binding.key, kUnbound);
        // A binding past this joystick's button count, such as 12 on a pad with 10 buttons, counts
        // as not pressed, just like an unbound one.
        if (button >= 0 && static_cast<size_t>(button) < state.buttons.size() && state.buttons[button] != 0) {
            bits |= binding.bit;
        }
    }
    return bits;
}

} // namespace

void JoystickState::open(int index)
{
    handle = SDL_JoystickOpen(index);
    if (handle == nullptr) {
        return;
    }
    deviceIndex = index;
    const char* sdlName = SDL_JoystickName(index);
    // SDL may give no name, and a null must not reach "%s"; a long name is cut to 255 characters
    // and still terminated.
    std::snprintf(name, sizeof name, "%s", sdlName != nullptr ? sdlName : "");
    // SDL reports failure as a negative count, which would turn into a huge size in the cast
    // without the max.
    buttons.assign(static_cast<size_t>(std::max(SDL_JoystickNumButtons(handle), 0)), 0);
    axes.assign(static_cast<size_t>(std::max(SDL_JoystickNumAxes(handle), 0)), 0);
    hats.assign(static_cast<size_t>(std::max(SDL_JoystickNumHats(handle), 0)), 0);
}

void JoystickState::close()
{
    // Covers a joystick that never opened as well as a second close.
    if (handle == nullptr) {
        return;
    }
    deviceIndex = 0;
    buttons.clear();
    axes.clear();
    hats.clear();
    SDL_JoystickClose(handle);
    handle = nullptr;
}

JoystickMap& joystickMap()
{
    static JoystickMap map;
    return map;
}

void initJoysticks()
{
    // SDL 1.2 keeps its event queue only with its video part running; the
    // dummy driver runs it without a window-system connection. No parachute:
    // SDL's signal handlers would stand in the way of the program's own.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE);
    SDL_JoystickEventState(SDL_ENABLE);
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        auto state = std::make_unique<JoystickState>();
        state->open(index);
        // The entry is stored even when the open failed; its empty arrays then make
        // applyJoystickEvent drop whatever arrives for it.
        joystickMap()[index] = std::move(state);
    }
}

void shutdownJoysticks()
{
    for (auto& entry : joystickMap()) {
        if (entry.second) {
            entry.second->close();
        }
    }
    // The devices are closed before SDL ends, and with the map empty later lookups give null.
    joystickMap().clear();
    SDL_Quit();
}

bool pollSdlEvent(SDL_Event& event)
{
    return SDL_PollEvent(&event) != 0;
}

JoystickState* joystickByIndex(int index)
{
    auto found = joystickMap().find(index);
    return found == joystickMap().end() ? nullptr : found->second.get();
}

void dispatchJoystickEvent(const SDL_Event& event, bool gameMode)
{
    int index = -1;
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        index = event.jaxis.which;
        break;
    case SDL_JOYHATMOTION:
        index = event.jhat.which;
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        index = event.jbutton.which;
        break;
    case SDL_QUIT:
        // The session asks the program to end (SDL makes the event of SIGTERM
        // and SIGINT): as closing the window, in a game and in the menus.
        handleCloseRequest();
        return;
    default:
        return;
    }
    if (JoystickState* state = joystickByIndex(index)) {
        applyJoystickEvent(gameMode, *state, event);
    }
}

void applyJoystickEvent(bool gameMode, JoystickState& state, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION: {
        const size_t axis = event.jaxis.axis;
        if (axis >= state.axes.size()) {
            return;
        }
        // The old value must be read before it is overwritten: the menu path compares the two to
        // see a threshold crossing.
        const int32_t previous = state.axes[axis];
        state.axes[axis] = event.jaxis.value;
        if (!gameMode) {
            menuJoystickAxis(event.jaxis.value, previous, static_cast<int>(axis));
        }
        break;
    }
    case SDL_JOYHATMOTION:
        if (event.jhat.hat >= state.hats.size()) {
            return;
        }
        // The state is stored in both modes, so a direction already held when a game begins is
        // part of the first rebuilt word.
        state.hats[event.jhat.hat] = event.jhat.value;
        if (!gameMode) {
            menuJoystickHat(event.jhat.value);
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.button >= state.buttons.size()) {
            return;
        }
        state.buttons[event.jbutton.button] = event.type == SDL_JOYBUTTONDOWN ? 1 : 0;
        if (!gameMode && event.type == SDL_JOYBUTTONDOWN) {
            menuJoystickButton();
        }
        break;
    default:
        return;
    }
    // Reached only when the event was stored; one with an index out of range has returned above
    // and leaves the word alone.
    if (gameMode) {
        updateJoystickButtons();
    }
}

void updateJoystickButtons()
{
    EmulatorHost& host = EmulatorHost::instance();
    const JoystickState* first = joystickByIndex(0);
    // Events of other joysticks lead here too but do not change the bits; without a joystick 0 the
    // word becomes 0.
    const uint32_t bits = first != nullptr ? joystickBits(*first) : 0;
    const bool running = !host.stopped.load();
    if (bits != 0 && running) {
        settingsStore().setStringForKey(SettingsKey::kLastUsedController, ControllerKind::kPad);
    }
    // Start clears the whole word, not just its own bit: start with A held stores 0, so the game
    // sees no pad button down.
    host.padButtons.store((bits & BtnStart) != 0 ? 0 : bits);
    host.publishButtons();
    if ((bits & BtnStart) != 0 && running) {
        host.requestPause();
    }
}
