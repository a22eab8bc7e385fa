#include "DemoPanels.h"

#include "DemoData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

namespace {

// The menus' labels are 20 high, and the font's em is 8 of its pixels: one
// font pixel is 2.5 picture pixels, as the engine draws the labels.
constexpr float kLabelTextSize = 20.0f;
constexpr float kFontPixelsPerEm = 8.0f;
constexpr float kLabelPixel = kLabelTextSize / kFontPixelsPerEm;
// Letters stand on the row above the descenders.
constexpr int kBaselineRow = kMenuGlyph.rows - 1;

void putPanelPixel(qmdata::Bytes& rgba, int width, int x, int y, PanelColour colour, float alpha)
{
    uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    const float channels[] = {colour.r, colour.g, colour.b, alpha};
    for (int c = 0; c < 4; ++c) {
        // Face, lift, rim and shade can add up past 1, as 0.60 + 0.25 + 0.35 does, so clamping
        // keeps the byte from wrapping.
        pixel[c] = static_cast<uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
    }
}

// How much of each picture pixel the label's ink covers (0 to 1): every
// font pixel is a square of kLabelPixel, spread over the picture pixels it
// overlaps by area, so the edges are smoothed as the engine's labels are.
// The size of a label in a picture: its width (without the gap after its
// last glyph) and its height above the baseline.
float labelWidth(const char32_t* label)
{
    const float glyphs = static_cast<float>(std::u32string(label).size());
    return (glyphs * kMenuGlyph.advance - (kMenuGlyph.advance - kMenuGlyph.columns)) * kLabelPixel;
}

float labelHeight()
{
    return kBaselineRow * kLabelPixel;
}

std::vector<float> labelCoverage(const ItemLook& look, float radius)
{
    if (labelWidth(look.label) > static_cast<float>(look.width) - 2 * radius) {
        throw std::logic_error(std::string("the label of ") + look.name + " is wider than its picture");
    }
    std::vector<float> cover(static_cast<size_t>(look.width) * look.height, 0.0f);
    const std::u32string text(look.label);
    const float left = (static_cast<float>(look.width) - labelWidth(look.label)) / 2.0f;
    const float top = (static_cast<float>(look.height) - labelHeight()) / 2.0f;
    auto spread = [&](float x0, float y0) {
        const float x1 = x0 + kLabelPixel;
        const float y1 = y0 + kLabelPixel;
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(look.height, static_cast<int>(std::ceil(y1))); ++y) {
            const float dy = std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y));
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(look.width, static_cast<int>(std::ceil(x1)));
                 ++x) {
                const float dx = std::min(x1, static_cast<float>(x + 1)) - std::max(x0, static_cast<float>(x));
                float& pixel = cover[static_cast<size_t>(y) * look.width + x];
                pixel = std::min(1.0f, pixel + dx * dy);
            }
        }
    };
    for (size_t index = 0; index < text.size(); ++index) {
        const float cellLeft = left + static_cast<float>(index) * kMenuGlyph.advance * kLabelPixel;
        for (int row = 0; row < kMenuGlyph.rows; ++row) {
            for (int column = 0; column < kMenuGlyph.columns; ++column) {
                if (menuGlyphInk(text[index], column, row)) {
                    spread(cellLeft + column * kLabelPixel, top + row * kLabelPixel);
                }
            }
        }
    }
    return cover;
}

} // namespace

// A rounded panel with a light rim; the rollover picture is brighter. The
// label lies over it, centred.
qmdata::Bytes itemPixels(const ItemLook& look, bool rollover)
{
    qmdata::Bytes rgba(static_cast<size_t>(look.width) * look.height * 4);
    const float radius = static_cast<float>(look.height) * 0.3f;
    const std::vector<float> label = look.label != nullptr
                                         ? labelCoverage(look, radius)
                                         : std::vector<float>(static_cast<size_t>(look.width) * look.height);
    const float lift = rollover ? 0.25f : 0.0f;
    for (int y = 0; y < look.height; ++y) {
        for (int x = 0; x < look.width; ++x) {
            // Distance outside the panel's inner rectangle, for round corners.
            const float cx = std::clamp(static_cast<float>(x) + 0.5f, radius, static_cast<float>(look.width) - radius);
            const float cy = std::clamp(static_cast<float>(y) + 0.5f, radius, static_cast<float>(look.height) - radius);
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const float edge = radius - std::sqrt(dx * dx + dy * dy);
            const float alpha = std::clamp(edge, 0.0f, 1.0f);
            const float rim = edge < 3.0f ? 0.35f : 0.0f;
            const float shade = 0.15f * (1.0f - static_cast<float>(y) / static_cast<float>(look.height));
            const PanelColour panel{look.face.r + lift + rim + shade, look.face.g + lift + rim + shade,
                                    look.face.b + lift + rim + shade};
            const float ink = label[static_cast<size_t>(y) * look.width + x];
            putPanelPixel(rgba, look.width, x, y,
                          {panel.r + (look.ink.r - panel.r) * ink, panel.g + (look.ink.g - panel.g) * ink,
                           panel.b + (look.ink.b - panel.b) * ink},
                          alpha);
        }
    }
    return rgba;
}

} // namespace demo
