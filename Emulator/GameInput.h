#pragma once

// The game input handler for window messages: while a game runs, keys held on
// the keyboard become ButtonBit bits of the host's keyboard word (the live
// word is it and the joystick's word together), digit keys become save-state
// requests, Escape, Enter and the loss of the keyboard input ask for the
// pause, the close message quits, and Alt+Enter re-synchronises the screen
// renderer's source size. Main thread only.

#include "EmulatorBase.h"

#include <windows.h>

#include <array>
#include <cstdint>

// Every window message in game mode, and the view's focus, close,
// system-command and touch messages in any mode.
void handleGameWindowMessage(const MSG& message);

// The window's close message, and SDL's quit event (the session asks the
// program to end: SIGTERM, SIGINT): the application ends its loop and the
// current handler quits.
void handleCloseRequest();

// Releases every key held on the keyboard (and mouse button) in the live word:
// after the focus went elsewhere no key-up can be relied on.
void releaseHeldKeys();

// Control mode 1: left, right and middle mouse buttons hold btn_a, btn_b and
// btn_c.
void mouseButtonsToButtons(const MSG& message);
// Control mode 2: the left mouse button drags touch 1 of the host's touch map.
void mouseAsTouch(const MSG& message);

// Windows touch input (control mode 0), read through functions looked up at
// run time; where they are missing touch messages are ignored.
void handleTouchMessage(const MSG& message);

// The touches in progress, in up to 32 slots.
class TouchTable {
public:
    static constexpr int kSlotCount = 32;
    static constexpr int32_t kFree = -1;
    // Touch event kinds handed to the game.
    static constexpr int kTouchMoved = 1;
    static constexpr int kTouchBegan = 2;
    static constexpr int kTouchEnded = 4;

    struct Slot {
        int32_t id = kFree;
        int32_t x = 0;
        int32_t y = 0;
        int32_t previousX = 0;
        int32_t previousY = 0;
        double time = 0;
    };

    // Applies the records of one touch message (points in hundredths of a
    // screen pixel) to the slots and tells `game` (may be null); returns
    // whether any record was taken. Identifier 0 is ignored; a record for a new
    // touch while every slot is in use is dropped; an ended touch frees its
    // slot.
    bool apply(const TOUCHINPUT* records, UINT count, HWND window, DWORD time, EmulatorBase* game);
    const Slot& slot(int index) const { return slots_[static_cast<size_t>(index)]; }

private:
    int slotFor(DWORD id) const;

    std::array<Slot, kSlotCount> slots_{};
};
