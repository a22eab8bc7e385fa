/*
 * Translates hat, axis and button changes into the key codes of the keyboard bindings and fires
 * them through the key table, so menus need no callbacks of their own for joysticks. It keeps no
 * state: the caller supplies an axis's previous value.
 */
#include "MenuJoystick.h"

#include "CCUserDefault.h"
#include "KeyHandlerTable.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

namespace {

constexpr int kHatUp = 1;
constexpr int kHatRight = 2;
constexpr int kHatDown = 4;
constexpr int kHatLeft = 8;

void fireBinding(const char* bindingKey)
{
    keyHandlerTable().fireKey(settingsStore().getIntegerForKey(bindingKey, 0));
}

// Fires the positive or negative binding when the value crosses the threshold
// in that direction.
void fireOnCrossing(int value, int previous, const char* positive, const char* negative)
{
    // Going from 14000 to 16000 fires, 16000 to 17000 does not; the value must drop below 15000
    // before it can fire again. A jump from -20000 to 20000 fires the positive binding only.
    if (value >= kMenuAxisThreshold && previous < kMenuAxisThreshold) {
        fireBinding(positive);
    } else if (value <= -kMenuAxisThreshold && previous > -kMenuAxisThreshold) {
        fireBinding(negative);
    }
}

} // namespace

void menuJoystickHat(int hat)
{
    switch (hat) {
    case kHatUp:
        fireBinding(SettingsKey::kPadUpKeyboard);
        break;
    case kHatRight:
        fireBinding(SettingsKey::kPadRightKeyboard);
        break;
    case kHatDown:
        fireBinding(SettingsKey::kPadDownKeyboard);
        break;
    case kHatLeft:
        fireBinding(SettingsKey::kPadLeftKeyboard);
        break;
    default:
        break;
    }
}

void menuJoystickAxis(int value, int previous, int axis)
{
    if (axis == 0) {
        fireOnCrossing(value, previous, SettingsKey::kPadRightKeyboard, SettingsKey::kPadLeftKeyboard);
    } else if (axis == 1) {
        fireOnCrossing(value, previous, SettingsKey::kPadDownKeyboard, SettingsKey::kPadUpKeyboard);
    }
}

void menuJoystickButton()
{
    fireBinding(SettingsKey::kBtnAKeyboard);
}
