#pragma once

// The demo's 16 classic colours: palette 0 of every part's bank; the other
// palettes are tinted from it. Polygons, text, the Heads bitmap and the
// classic background use these indices.
#include "qmdata/ResourceWriter.h"

#include <array>
#include <cstdint>

namespace demo {

enum ClassicColour : uint8_t {
    kBlack = 0,
    kNavy = 1,
    kBlue = 2,
    kSky = 3,
    kPaleSky = 4,
    kSunYellow = 5,
    kOrange = 6,
    kRed = 7,
    kDarkGreen = 8,
    kGreen = 9,
    kLightGreen = 10,
    kBrown = 11,
    kSkin = 12,
    kPurple = 13,
    kCyan = 14,
    kWhite = 15,
};

constexpr std::array<uint16_t, qmdata::kColoursPerPalette> kClassicPalette = {
    qmdata::rgb4(0, 0, 0),    qmdata::rgb4(1, 2, 6),   qmdata::rgb4(3, 5, 11),  qmdata::rgb4(6, 9, 14),
    qmdata::rgb4(10, 13, 15), qmdata::rgb4(15, 14, 6), qmdata::rgb4(15, 9, 2),  qmdata::rgb4(13, 3, 2),
    qmdata::rgb4(2, 6, 2),    qmdata::rgb4(4, 10, 3),  qmdata::rgb4(8, 13, 5),  qmdata::rgb4(8, 5, 2),
    qmdata::rgb4(15, 11, 8),  qmdata::rgb4(9, 4, 12),  qmdata::rgb4(3, 13, 13), qmdata::rgb4(15, 15, 15),
};

// A classic colour word as 0x00RRGGBB, the way the game decodes it.
constexpr uint32_t classicRgb(uint16_t word)
{
    return static_cast<uint32_t>((word >> 8 & 0xF) * 16) << 16 | static_cast<uint32_t>((word >> 4 & 0xF) * 16) << 8 |
           static_cast<uint32_t>((word & 0xF) * 16);
}

} // namespace demo
