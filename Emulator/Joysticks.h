#pragma once

// The joysticks over SDL 1.2, for the program's whole life: every joystick is
// opened when the application loop starts and closed when it ends (SDL 1.2
// knows no joystick added later). Each joystick event is stored in its
// joystick's state and handed to the game path (the pads' part of the live
// button word, from joystick 0) or to the menus' joystick keys. Main thread
// only.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Stick travel beyond which an axis gives its direction in a game; the value
// itself does not count.
constexpr int32_t kGameAxisThreshold = 10000;

struct JoystickState {
    SDL_Joystick* handle = nullptr;
    // One per button: 1 down, 0 up.
    std::vector<uint8_t> buttons;
    // The last SDL value of each axis (-32768 to 32767).
    std::vector<int32_t> axes;
    // The last SDL hat bits of each hat (up 1, right 2, down 4, left 8).
    std::vector<int32_t> hats;
    char name[256] = {};
    int32_t deviceIndex = 0;

    // Opens the device; on failure the handle stays null and the arrays
    // empty, so no event can be stored.
    void open(int index);
    void close();
    // The axis's last value; 0 for an axis the joystick lacks.
    int32_t axis(size_t index) const { return index < axes.size() ? axes[index] : 0; }
};

// The opened joysticks by SDL device index.
using JoystickMap = std::map<int, std::unique_ptr<JoystickState>>;
JoystickMap& joystickMap();

// Starts SDL for joysticks (with the dummy video driver that its event queue
// needs, so SDL opens no window-system connection of its own) and opens every
// joystick.
void initJoysticks();
// Closes every joystick and ends SDL.
void shutdownJoysticks();
bool pollSdlEvent(SDL_Event& event);
// The state of an opened joystick, or null.
JoystickState* joystickByIndex(int index);

// Axis, hat and button events of an opened joystick, with indices within its
// counts, go to applyJoystickEvent; the quit event closes the program as the
// window's close does; every other event is ignored.
void dispatchJoystickEvent(const SDL_Event& event, bool gameMode);
// Stores the event in the state; then in a game the pads' word is rebuilt,
// in the menus the change fires the menus' joystick keys.
void applyJoystickEvent(bool gameMode, JoystickState& state, const SDL_Event& event);
// The pads' word from joystick 0: hats, axes 0 and 1, and the pad bindings.
// The start button asks for the pause instead of entering the word.
void updateJoystickButtons();
