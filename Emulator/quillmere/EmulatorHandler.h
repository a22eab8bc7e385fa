#pragma once

#include <cstdint>

// The callbacks through which the emulator host, the game object and the game
// input handler reach the scene that currently hosts the game. Every call
// happens on the main thread; an implementer never replaces the running scene
// inside one of them, it schedules the change for the next director tick.
class EmulatorHandler {
public:
    virtual ~EmulatorHandler() = default;

    virtual const char* name() = 0;
    // The host reset a game run and asks the scene to start it.
    virtual void start() {}
    virtual void inputInterrupted(uint8_t) {}
    virtual void inputInterruptedAlt(uint8_t) {}
    // The window was closed during play.
    virtual void quit() {}
    // A game run ended.
    virtual void gameOver() {}
    virtual void setScore(int32_t) {}
    // The player asked for the pause menu.
    virtual void pause() {}
    virtual void reservedEvent(int32_t, int32_t) {}
    virtual void alertAndQuit() {}
    // Reported after every presented frame for each set achievement flag 0-12.
    virtual void achievementUnlocked(int32_t) {}
};

// The scene that hosts the game, or null. Callers test it first; with no
// handler the call is skipped.
extern EmulatorHandler* currentEmulatorHandler;
