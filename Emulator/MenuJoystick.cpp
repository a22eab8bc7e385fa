/*
 * Translates joystick changes into the key codes the menus already listen to, so a screen needs no
 * joystick code of its own. Each function picks a binding name and fireBinding looks up its code
 * at that moment, so a changed binding takes effect at once.
 */
#include "MenuJoystick.h"

#include "CCUserDefault.h"
#include "KeyHandlerTable.h"

namespace {

constexpr int kHatUp = 1;
constexpr int kHatRight = 2;
constexpr int kHatDown = 4;
constexpr int kHatLeft = 8;

void fireBinding(const char* bindingKey)
{
    keyHandlerTable().fireKey(cocos2d::CCUserDefault::sharedUserDefault()->getIntegerForKey(bindingKey, 0));
}

// Fires the positive or negative binding when the value crosses the threshold
// in that direction.
void fireOnCrossing(int value, int previous, const char* positive, const char* negative)
{
    // Going from 14000 to 15000 fires, and 15000 to 16000 does not. A jump from -20000 to 20000
    // fires only the positive binding.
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
        fireBinding("pad_up_keyboard");
        break;
    case kHatRight:
        fireBinding("pad_right_keyboard");
        break;
    case kHatDown:
        fireBinding("pad_down_keyboard");
        break;
    case kHatLeft:
        fireBinding("pad_left_keyboard");
        break;
    // A diagonal such as 3 would otherwise have to choose between two directions.
    default:
        break;
    }
}

void menuJoystickAxis(int value, int previous, int axis)
{
    if (axis == 0) {
        fireOnCrossing(value, previous, "pad_right_keyboard", "pad_left_keyboard");
    } else if (axis == 1) {
        fireOnCrossing(value, previous, "pad_down_keyboard", "pad_up_keyboard");
    }
}

void menuJoystickButton()
{
    fireBinding("btn_a_keyboard");
}
