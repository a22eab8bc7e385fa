#pragma once

// What the application shell and the GL view hand on to the rest of the
// program: the emulator host, the screen renderer and the director that a
// loop turn drives; the input layers that see window messages and joystick
// events (the game input handler, the binding captures, the menu key table,
// the joysticks); and the keypad dispatcher.
//
// The base class does nothing (no capture consumes, no joystick event
// arrives, no frame is drawn); ProgramShellParts wires the process's own
// objects in, and tests register recording fakes. Main thread only.

#include "windows.h"

#include <cstdint>

union SDL_Event;

class ShellParts {
public:
    virtual ~ShellParts() = default;

    // The emulator host and the screen renderer. takePostedWork: the host's
    // posted notice, then the game core's requests of the main thread;
    // runGameCoreRequests: only the latter (at shutdown, after the last join).
    virtual void takePostedWork() {}
    virtual void runGameCoreRequests() {}
    virtual void onEnterGameMode() {}
    virtual void onLeaveGameMode() {}
    // True when a frame was drawn (the buffers are then swapped).
    virtual bool drawEmulatorFrame() { return false; }
    // The GL context is gone: the renderer makes no further GL call.
    virtual void onGLContextLost() {}
    // Set by the worker after each frame it writes (null: none); game-mode
    // turns with nothing to do wait for it.
    virtual HANDLE frameReadyEvent() { return nullptr; }
    // When the frame drawn last was written by the worker (monotonic
    // nanoseconds; 0 when unknown).
    virtual int64_t presentedFrameWrittenAt() { return 0; }

    // The director.
    virtual void directorMainLoop() {}
    // Sets the director's purge-in-next-loop flag (the application then
    // flushes the settings).
    virtual void directorEnd() {}

    // Window messages: the game input handler (sees every message in game
    // mode, and the view's activation, close, system-command and touch
    // messages), the binding captures' key path (the keyboard capture, or a
    // key cancelling the pad capture; true: consumed) and the menu key table.
    virtual void handleGameWindowMessage(const MSG& message) { (void)message; }
    virtual bool captureKeyboardBinding(const MSG& message)
    {
        (void)message;
        return false;
    }
    virtual void handleKeyMessage(const MSG& message, bool gameMode)
    {
        (void)message;
        (void)gameMode;
    }
    // The window lost the keyboard focus (in any mode): no key held now can be
    // relied on to send its key-up.
    virtual void releaseHeldKeys() {}

    // Joysticks: opened before the loop, closed (with SDL) after it; one event
    // polled per turn without a window message (the program's parts poll a
    // caught SIGTERM or SIGINT as SDL's quit event).
    virtual void initJoysticks() {}
    virtual void shutdownJoysticks() {}
    virtual bool pollSdlEvent(SDL_Event& event)
    {
        (void)event;
        return false;
    }
    virtual bool capturePadBinding(const SDL_Event& event)
    {
        (void)event;
        return false;
    }
    virtual void dispatchJoystickEvent(const SDL_Event& event, bool gameMode)
    {
        (void)event;
        (void)gameMode;
    }

    // The keypad dispatcher: message 1 back, 2 menu.
    virtual void dispatchKeypadMessage(int message) { (void)message; }
};

// The process's own parts: the emulator host, the screen renderer, the
// director, the game input handler, the binding captures, the menu key table,
// the joysticks and the keypad dispatcher.
class ProgramShellParts : public ShellParts {
public:
    void directorMainLoop() override;
    void directorEnd() override;
    void takePostedWork() override;
    void runGameCoreRequests() override;
    void onEnterGameMode() override;
    void onLeaveGameMode() override;
    bool drawEmulatorFrame() override;
    void onGLContextLost() override;
    HANDLE frameReadyEvent() override;
    int64_t presentedFrameWrittenAt() override;
    void handleGameWindowMessage(const MSG& message) override;
    bool captureKeyboardBinding(const MSG& message) override;
    void handleKeyMessage(const MSG& message, bool gameMode) override;
    void releaseHeldKeys() override;
    void initJoysticks() override;
    void shutdownJoysticks() override;
    bool pollSdlEvent(SDL_Event& event) override;
    bool capturePadBinding(const SDL_Event& event) override;
    void dispatchJoystickEvent(const SDL_Event& event, bool gameMode) override;
    void dispatchKeypadMessage(int message) override;
};

// The registered parts (not owned); null restores the program's own.
void setShellParts(ShellParts* parts);
ShellParts& shellParts();
