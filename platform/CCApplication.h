#pragma once

// The application shell: the one application object and its two modes (menus
// drawn by the director, or game frames presented by the renderer). Scenes and
// the emulator host switch modes; the main loop applies a switch at its next
// idle turn.
//
// For now this holds only the mode switch the host uses; the main loop, the
// message routing and the captures come with the shell itself.
class CCApplication {
public:
    CCApplication();
    virtual ~CCApplication();
    CCApplication(const CCApplication&) = delete;
    CCApplication& operator=(const CCApplication&) = delete;

    // The application of the process, or null before it is built.
    static CCApplication* sharedApplication();

    void enterGameMode();
    void leaveGameMode();

    bool gameMode = false;
    // A mode switch waits for the loop's next idle turn.
    bool modeChanged = false;
};
