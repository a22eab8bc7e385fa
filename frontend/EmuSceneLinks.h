#pragma once

// What the in-game scene reaches outside itself: the emulator host's start
// protocol, and the screens it leaves for with the click sound it plays on the
// way. The host is the process's host and the screens are filled in by the
// screens' own code at start-up; tests put their own in place.

#include "cocos2d.h"

#include <cstdint>
#include <functional>

// The four steps of the host's start protocol the scene takes, and the game
// run's difficulty (the host's fourth start parameter).
class EmuSceneHost {
public:
    virtual ~EmuSceneHost() = default;
    virtual bool restartRequested() = 0;
    virtual void requestRestart() = 0;
    virtual void pause() = 0;
    virtual void startEmulation() = 0;
    virtual int32_t difficulty() = 0;
};

// The host the scene talks to: the process's emulator host unless another is
// set (null restores it).
EmuSceneHost& emuSceneHost();
void setEmuSceneHost(EmuSceneHost* host);

class ScreenRenderer;

// The renderer the scene's video options go to: the process's renderer
// unless another is set (null restores it).
ScreenRenderer& emuSceneRenderer();
void setEmuSceneRenderer(ScreenRenderer* renderer);

// A maker of a new, autoreleased screen layer; null when it cannot be built.
using EmuSceneScreenMaker = std::function<cocos2d::CCLayer*()>;

struct EmuSceneExits {
    EmuSceneScreenMaker mainMenu;
    EmuSceneScreenMaker settings;
    // The achievements screen, showing a new high score or new achievements.
    EmuSceneScreenMaker results;
    std::function<void()> clickSound;
};

// The exits in use, the main menu from the start; an empty maker builds
// nothing (with one log line) and the scene stays where it is.
EmuSceneExits& emuSceneExits();
void setEmuSceneExits(EmuSceneExits exits);

// The layer of an exit, or null with one log line naming the screen.
cocos2d::CCLayer* makeExitScreen(const EmuSceneScreenMaker& maker, const char* screenName);
void playEmuSceneClick();
