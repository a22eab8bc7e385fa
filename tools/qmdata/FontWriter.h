#pragma once

// A TrueType font file whose glyphs are square pixels: each glyph cell of a
// pixel face becomes one glyph outline, a rectangle per horizontal run of
// ink, so that the engine's labels can draw the menus' font at any size.
#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmdata {

struct PixelFace {
    std::string family;
    std::vector<char32_t> codes; // the characters that have glyphs (Unicode BMP), ascending
    int columns = 5;     // pixels of a glyph across
    int rows = 8;        // pixels of a glyph down, top row first
    int baselineRow = 7; // rows above the baseline (the rest descend)
    int advance = 6;     // pixels from one glyph to the next
    int unitsPerEm = 1024;
    int unitsPerPixel = 128;
    std::function<bool(char32_t code, int x, int y)> ink; // x from 0 to columns - 1
};

// The codes from first to last, for a face of one run of characters.
std::vector<char32_t> codeRange(char32_t first, char32_t last);

// Whether pixel (x, y) of the missing-glyph box is ink: the outline of the
// face's cell above the baseline, one pixel wide.
bool missingGlyphInk(const PixelFace& face, int x, int y);

// The font file: tables cmap (Unicode BMP, format 4), glyf, head, hhea,
// hmtx, loca, maxp, name and post. Glyph 0 (.notdef), which a text engine
// draws for a character the font lacks, is the missing-glyph box; glyph n
// is the n-th code of the face. Throws std::invalid_argument for codes that
// are not ascending or lie outside the BMP.
Bytes trueTypeFont(const PixelFace& face);

} // namespace qmdata
