#pragma once

#include "CCUserDefault.h"

// The process's settings store, for every reader and writer of a setting
// (main thread only, as the store itself).
inline cocos2d::CCUserDefault& settingsStore()
{
    return *cocos2d::CCUserDefault::sharedUserDefault();
}
