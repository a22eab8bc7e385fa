#pragma once

// The screens that the main menu and the credits open but that are built
// elsewhere: each registers the maker of its layer here. A screen without a
// registered maker (or whose maker fails) is not opened; the caller stays
// where it is.

#include "cocos2d.h"

#include <functional>

enum class ScreenKind { LevelSelect, Settings, InGame };

using ScreenMaker = std::function<cocos2d::CCLayer*()>;

// Registers the maker of the screen, replacing an earlier one; an empty maker
// removes it.
void registerScreenMaker(ScreenKind kind, ScreenMaker maker);

// A new layer of the screen, autoreleased; null, with one log line, when no
// maker is registered or it fails.
cocos2d::CCLayer* makeRegisteredScreen(ScreenKind kind);
