#pragma once

// The joystick's menu path: in menu mode the joystick device layer hands hat,
// axis and button changes here, and they fire the key table's callables at the
// codes of the keyboard bindings (each read with the default 0), with the
// table's repeat guard.

// Stick travel from the centre at which an axis counts as pushed.
constexpr int kMenuAxisThreshold = 15000;

// Up (1), right (2), down (4) or left (8) fire that direction's key; centred
// and diagonal values fire nothing.
void menuJoystickHat(int hat);
// Axis 0 fires right or left, axis 1 down or up, when the value crosses the
// threshold in that direction (holding it past the threshold fires once);
// other axes fire nothing.
void menuJoystickAxis(int value, int previous, int axis);
// Any button of any joystick pressed fires the key of "btn_a_keyboard".
void menuJoystickButton();
