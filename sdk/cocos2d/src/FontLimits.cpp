/*
 * Bounds what a font says about its own sizes, so that layout and drawing in FontCache work with
 * limited numbers. Font lengths arrive in 26.6 units, and their limits grow with the pixel size
 * asked for.
 */
#include "FontLimits.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace cocos2d {

namespace {

constexpr long kUnits = 64; // 26.6 units a pixel

long pixelsRoundedUp(long units26)
{
    // Division truncates towards zero, so only a positive remainder needs the extra pixel: 65
    // units give 2, 64 give 1, and -65 give -1.
    return units26 / kUnits + (units26 % kUnits > 0 ? 1 : 0);
}

long maxMetric(int pixelSize)
{
    return FontLimits::kMaxMetricFactor * std::max(pixelSize, 1);
}

} // namespace

long saneLineHeight(long height26, int pixelSize)
{
    const long height = pixelsRoundedUp(height26);
    return height < 1 ? std::max(pixelSize, 1) : std::min(height, maxMetric(pixelSize));
}

long saneAscender(long ascender26, long lineHeight)
{
    const long ascender = pixelsRoundedUp(ascender26);
    if (ascender >= 1 && ascender <= lineHeight)
        return ascender;
    // A line height of 20 puts the baseline at 16.
    return lineHeight * FontLimits::kFallbackAscenderFifths / 5;
}

long saneAdvance(long advance26, int pixelSize)
{
    return std::clamp(advance26, 0L, maxMetric(pixelSize) * kUnits);
}

int saneContentSide(double pixels)
{
    if (!(pixels > 0)) // NaN too
        return 0;
    // Limited while still a double, because converting one too large for an int is undefined.
    return static_cast<int>(std::min(pixels, static_cast<double>(FontLimits::kMaxContentSide)));
}

bool loadDrawableGlyph(FT_Face face, FT_UInt glyph, int pixelSize)
{
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0)
        return false;
    // The box is known from the outline before any pixel is made: a glyph
    // that a damaged font blows up to thousands of pixels is not rasterised.
    const FT_Glyph_Metrics& box = face->glyph->metrics;
    const long limit = maxMetric(pixelSize) * kUnits;
    if (box.width > limit || box.height > limit || std::labs(box.horiBearingX) > limit ||
        std::labs(box.horiBearingY) > limit)
        return false;
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

long GlyphAdvances::of(FT_UInt glyph)
{
    auto found = m_known.find(glyph);
    if (found != m_known.end())
        return found->second;
    // A glyph that fails to load is remembered with 0 and not tried again. Loading overwrites the
    // face's glyph slot.
    long advance = 0;
    if (FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT) == 0)
        advance = saneAdvance(m_face->glyph->advance.x, m_pixelSize);
    m_known.emplace(glyph, advance);
    return advance;
}

} // namespace cocos2d
