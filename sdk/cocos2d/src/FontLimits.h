#pragma once

// The range a label keeps every size a font's metrics give it to: a damaged
// font (a negative or huge line height, huge advances or glyph boxes from a
// tiny units-per-em) still gives a label of sane size, drawn with the glyphs
// that fit, in bounded time and memory.
#include <cstddef>
#include <cstdint>
#include <map>

typedef struct FT_FaceRec_* FT_Face;
typedef unsigned int FT_UInt;

namespace cocos2d {

struct FontLimits {
    // Line height, advance and glyph box: at most this many pixel sizes.
    static constexpr long kMaxMetricFactor = 4;
    // Content sizes in pixels (the pixels drawn are clipped further to the
    // largest texture).
    static constexpr long kMaxContentSide = 1 << 16;
    // Characters laid out per label; the rest of a longer text is left out.
    static constexpr size_t kMaxGlyphs = 4096;
    // The baseline's place in a line, in fifths of its height, when the
    // font's ascender is outside the line.
    static constexpr long kFallbackAscenderFifths = 4;
};

// Pixels: a line height of 1 .. kMaxMetricFactor pixel sizes; a height that is
// not positive (a damaged font) is one pixel size.
long saneLineHeight(long height26, int pixelSize);
// Pixels: the ascender when it lies in 1 .. the line height, else four fifths
// of the line height (so the glyphs of a damaged font still land in the box).
long saneAscender(long ascender26, long lineHeight);
// 26.6 units: 0 .. kMaxMetricFactor pixel sizes.
long saneAdvance(long advance26, int pixelSize);
// 0 .. kMaxContentSide.
int saneContentSide(double pixels);

// Loads and renders a glyph (by its index in the font) into the face's glyph
// slot when its box fits the limits; false (nothing rasterised) for a glyph
// that does not load or one too large.
bool loadDrawableGlyph(FT_Face face, FT_UInt glyph, int pixelSize);

// The advances of a label's glyphs, each loaded from the font once.
class GlyphAdvances {
public:
    GlyphAdvances(FT_Face face, int pixelSize) : m_face(face), m_pixelSize(pixelSize) {}
    // 26.6 units, kept in the sane range; 0 for a glyph that does not load.
    long of(FT_UInt glyph);

private:
    FT_Face m_face;
    int m_pixelSize;
    std::map<FT_UInt, long> m_known;
};

} // namespace cocos2d
