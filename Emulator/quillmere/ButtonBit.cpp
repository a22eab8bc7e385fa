/*
 * Translates a single button bit into its settings name by searching a fixed table.
 */
#include "ButtonBit.h"

namespace {

struct ButtonName {
    uint32_t bit;
    const char* name;
};

constexpr ButtonName kButtonNames[] = {
    {PadUp, "pad_up"},       {PadDown, "pad_down"}, {PadLeft, "pad_left"},   {PadRight, "pad_right"},
    {BtnA, "btn_a"},         {BtnB, "btn_b"},       {BtnC, "btn_c"},         {BtnD, "btn_d"},
    {BtnStart, "btn_start"}, {BtnCoin, "btn_coin"}, {BtnPause, "btn_pause"}, {BtnHd, "btn_hd"},
};

} // namespace

const char* buttonName(uint32_t bit)
{
    // The whole value is compared, so a combination such as PadUp | PadLeft (0x5) matches no
    // entry.
    for (const ButtonName& entry : kButtonNames) {
        if (entry.bit == bit) {
            return entry.name;
        }
    }
    return "";
}
