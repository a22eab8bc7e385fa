#pragma once

// The one way from one screen to another, and the shared menu sounds, without
// the screens depending on one another's code: the main menu, the in-game
// scene, the settings screen and the owner of the menu sound players register
// here at start-up (the sound players when the main menu makes them); a screen
// that leaves for another asks here for a new layer, and plays the sounds here.
// Main thread only.

#include <functional>

namespace cocos2d {
class CCLayer;
}

// Builds a screen's layer (its node factory): autoreleased, null on failure.
using ScreenFactory = std::function<cocos2d::CCLayer*()>;

void setMainMenuFactory(ScreenFactory factory);
void setEmuSceneFactory(ScreenFactory factory);
void setSettingsFactory(ScreenFactory factory);

// A new main menu (QMMainMenu's own while no other factory is registered) or
// in-game scene layer; null, with one log line, while no in-game scene is
// registered or when a registered factory fails.
cocos2d::CCLayer* makeMainMenuLayer();
cocos2d::CCLayer* makeEmuSceneLayer();
// A new level select or credits layer, from the screen's own node factory:
// null when it fails.
cocos2d::CCLayer* makeLevelSelectLayer();
cocos2d::CCLayer* makeCreditsLayer();
// A new settings screen layer; null, with one log line, while none is
// registered or when the registered factory fails.
cocos2d::CCLayer* makeSettingsLayer();

// The menu sound players the main menu creates and every screen plays: the
// screens reach the players only through these hooks. A missing entry does
// nothing.
struct MenuSoundHooks {
    std::function<void()> playClick;
    std::function<void()> playBack;
    std::function<void()> stopMenuMusic;
    std::function<void()> playReset;
};
void setMenuSoundHooks(MenuSoundHooks hooks);

void playClickSound();
void playBackSound();
void stopMenuMusic();
void playResetSound();
