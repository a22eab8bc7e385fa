#pragma once

// The display modes the settings screen offers for the window size: the
// primary display's 32-bit modes at its current refresh rate, at least
// 640x480, no wider than 32:15, each size once, in the order the display
// lists them.

#include <windows.h>

#include <vector>

// Asks the display for its modes (the primary device among those attached to
// the desktop); empty when there is none or no mode passes.
std::vector<DEVMODEW> enumerateDisplayModes();

// The list of the process, enumerated at the first call.
const std::vector<DEVMODEW>& displayModes();

// Drops the process's list, so that the next call enumerates again (for a
// display whose modes changed, and for tests).
void forgetDisplayModes();
