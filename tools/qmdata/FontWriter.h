#pragma once

// A TrueType font file whose glyphs are square pixels: each glyph cell of a
// pixel face becomes one glyph outline, a rectangle per horizontal run of
// ink, so that the engine's labels can draw the menus' font at any size.
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qmdata {

struct PixelFace {
    std::string family;
    uint8_t firstCode = 0x20; // the character codes that have glyphs
    uint8_t lastCode = 0x7E;
    int columns = 5;     // pixels of a glyph across
    int rows = 8;        // pixels of a glyph down, top row first
    int baselineRow = 7; // rows above the baseline (the rest descend)
    int advance = 6;     // pixels from one glyph to the next
    int unitsPerEm = 1024;
    int unitsPerPixel = 128;
    std::function<bool(uint8_t code, int x, int y)> ink; // x from 0 to columns - 1
};

// The font file: tables cmap (Unicode BMP, format 4), glyf, head, hhea,
// hmtx, loca, maxp, name and post; glyph 0 is an empty .notdef.
Bytes trueTypeFont(const PixelFace& face);

} // namespace qmdata
