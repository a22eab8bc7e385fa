#pragma once

// The application shell: the one application object and the main thread's
// loop for the program's whole life. In menu mode the loop runs a director
// frame at the animation interval; in game mode it presents the newest game
// frame on every idle turn. A turn handles at most one window message; only a
// turn without one looks at a joystick event, applies a pending mode switch
// and draws. A turn that found nothing to do (no message, no joystick event,
// no frame drawn) waits until a window message arrives or, in game mode, the
// worker wrote a frame, in menu mode the next director frame is due, but never
// longer than 4 ms, so that joysticks are still read that often; pacing stays
// the worker's and the director's. Scenes and the emulator host switch modes;
// the loop applies a switch at its next idle turn. Every 51 s of whole-second
// time a zero mouse move keeps the display awake. Main thread only.

#include "LoopStatistics.h"
#include "windows.h"

#include <cstdint>

class CCApplication {
public:
    // Seconds between zero mouse moves: one is injected once more than this
    // many whole seconds have passed since the last (or the first turn).
    static constexpr int64_t kSleepGuardSeconds = 50;
    // The longest a turn that found nothing to do waits for a window message,
    // a game frame or the next director frame: joysticks (which cannot be
    // waited for) are read at least this often.
    static constexpr DWORD kMaxWaitMilliseconds = 4;

    CCApplication();
    virtual ~CCApplication();
    CCApplication(const CCApplication&) = delete;
    CCApplication& operator=(const CCApplication&) = delete;

    // The start-up steps of the program's application; run returns 0 at once
    // when either gives false.
    virtual bool initInstance() { return true; }
    virtual bool applicationDidFinishLaunching() { return true; }
    // The view reports minimising and restoring its window.
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The application of the process, or null before it is built.
    static CCApplication* sharedApplication();

    void enterGameMode();
    void leaveGameMode();
    // Ends the loop after the current turn; game mode is left after it.
    void requestQuit();
    // The director's frame interval, in performance-counter ticks.
    void setAnimationInterval(double seconds);

    // Starts capturing the keyboard or joystick binding of a button, unless
    // that capture is already pending.
    void setKeyCapture(int32_t button);
    void setPadCapture(int32_t button);
    bool isCapturing() const { return keyCapture != 0 || padCapture != 0; }
    void clearCapture();

    // The loop. Returns WM_QUIT's parameter when the loop ended on one, else
    // 0; 0 at once when a start-up step fails (the window stays hidden).
    int run();

    // The director's end writes the settings file (after setting its purge
    // flag), and its animation interval is the loop's menu pacing.
    static void installDirectorHooks();

    bool gameMode = false;
    // A mode switch waits for the loop's next idle turn.
    bool modeChanged = false;
    HINSTANCE instance = nullptr;
    // There is no accelerator table.
    HANDLE accelerators = nullptr;
    int64_t animationInterval = 0;
    bool running = false;
    int32_t keyCapture = 0;
    int32_t padCapture = 0;

private:
    void runTurn();
    void keepDisplayAwake();
    // True when the message ends the turn without dispatching (consumed by a
    // capture, or WM_QUIT).
    bool routeMessage(MSG& message);
    // True when the event ends the turn.
    bool routeJoystickEvent();
    void applyModeSwitch();
    // True when a game or director frame was drawn.
    bool draw();
    // Blocks until a window message arrives or, in game mode, the worker wrote
    // a frame, in menu mode the next director frame is due; at most
    // kMaxWaitMilliseconds.
    void waitForWork();
    void shutDown();

    int64_t lastFrame_ = 0;
    int64_t frequency_ = 1;
    bool sleepGuardStarted_ = false;
    int64_t sleepGuardStamp_ = 0;
    int exitCode_ = 0;
    // The current turn took a joystick event.
    bool joystickEventSeen_ = false;
    LoopStatistics statistics_;
};
