#pragma once

#include <cstdint>

// Bits of the emulated button word; a bit is set while the button is held.
// The host's input handlers write the word and the game reads it, so both
// sides share this one definition.
enum ButtonBit : uint32_t {
    PadUp = 0x1,
    PadDown = 0x2,
    PadLeft = 0x4,
    PadRight = 0x8,
    BtnA = 0x100,
    BtnB = 0x200,
    BtnC = 0x400,
    BtnD = 0x800,
    BtnStart = 0x1000,
    BtnCoin = 0x2000,
    BtnPause = 0x4000,
    BtnHd = 0x8000,
};

// The settings name of one button bit ("pad_up" ... "btn_hd"); the empty
// string for any other value. Followed by "_keyboard" or "_pad" it is the
// button's binding key in the settings store.
const char* buttonName(uint32_t bit);
