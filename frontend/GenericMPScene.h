#pragma once

#include "EmulatorHandler.h"
#include "MenuToolkit.h"

// A menu screen that is also the current EmulatorHandler while it is on
// stage: the host's notices reach it instead of a scene that hosts the game.
// Its handler operations do nothing unless a screen overrides them.
class GenericMPScene : public MenuScreen, public EmulatorHandler {
public:
    // Gives up the handler role when the screen goes without its exit.
    ~GenericMPScene() override;

    const char* name() override { return "GenericMPScene"; }

protected:
    void becomeCurrentHandler();
    // Clears currentEmulatorHandler when it still points at this screen; a
    // scene that took the role meanwhile keeps it.
    void releaseHandlerRole();
};
