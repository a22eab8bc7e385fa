/*
 * Paints a menu button into an RGBA byte buffer, top row first, ready for the PNG encoder. Colour
 * and coverage are worked out per pixel as floats and become bytes only when stored.
 */
#include "DemoPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demo {

namespace {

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

} // namespace

// A rounded panel with a light rim; the rollover picture is brighter.
qmdata::Bytes itemPixels(const ItemLook& look, bool rollover)
{
    qmdata::Bytes rgba(static_cast<size_t>(look.width) * look.height * 4);
    // Width must be at least 0.6 of the height, or the clamps below get crossed limits.
    const float radius = static_cast<float>(look.height) * 0.3f;
    const float lift = rollover ? 0.25f : 0.0f;
    for (int y = 0; y < look.height; ++y) {
        for (int x = 0; x < look.width; ++x) {
            // Distance outside the panel's inner rectangle, for round corners.
            const float cx = std::clamp(static_cast<float>(x) + 0.5f, radius, static_cast<float>(look.width) - radius);
            const float cy = std::clamp(static_cast<float>(y) + 0.5f, radius, static_cast<float>(look.height) - radius);
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            // Depth inside the outline, negative outside. At height 64 the radius is 19.2, so a
            // mid-left pixel gets 0.5, half opaque, and the corner pixel about -7, clear.
            const float edge = radius - std::sqrt(dx * dx + dy * dy);
            const float alpha = std::clamp(edge, 0.0f, 1.0f);
            const float rim = edge < 3.0f ? 0.35f : 0.0f;
            const float shade = 0.15f * (1.0f - static_cast<float>(y) / static_cast<float>(look.height));
            putPanelPixel(
                rgba, look.width, x, y,
                {look.face.r + lift + rim + shade, look.face.g + lift + rim + shade, look.face.b + lift + rim + shade},
                alpha);
        }
    }
    return rgba;
}

} // namespace demo
