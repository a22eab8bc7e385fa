// The three splash pictures the program shows at start-up: each a glowing
// emblem (a ring around a disc, with a bar through it) of its own colours on
// a dark vignette.
#include "DemoData.h"

#include "qmdata/PictureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace demo {

namespace {

constexpr int kSplashWidth = 1024;
constexpr int kSplashHeight = 768;

struct Rgb {
    float r, g, b;
};

// Lengths in the emblem are in units of half the picture height. barAngle turns the bar clockwise
// on screen, since y grows downwards: 0 is level, 1.571 upright.
struct SplashLook {
    const char* name;
    Rgb background;
    Rgb emblem;
    Rgb glow;
    float barAngle; // radians
};

constexpr SplashLook kLooks[] = {
    {"splash_oriel", {0.05f, 0.04f, 0.10f}, {0.95f, 0.75f, 0.30f}, {0.60f, 0.30f, 0.10f}, 0.0f},
    {"splash_kestrel", {0.03f, 0.08f, 0.06f}, {0.55f, 0.90f, 0.70f}, {0.10f, 0.45f, 0.35f}, 0.785f},
    {"splash_vostra", {0.08f, 0.03f, 0.05f}, {0.90f, 0.45f, 0.65f}, {0.45f, 0.10f, 0.30f}, 1.571f},
};

// Turns a signed distance (negative inside a shape) into coverage, fading over width: 1 at
// -width/2 or less, 0.5 on the edge, 0 from +width/2. width must not be zero.
float smoothEdge(float distance, float width)
{
    return std::clamp(0.5f - distance / width, 0.0f, 1.0f);
}

qmdata::Bytes splashPixels(const SplashLook& look)
{
    qmdata::Bytes rgba(static_cast<size_t>(kSplashWidth) * kSplashHeight * 4);
    const float cx = kSplashWidth / 2.0f;
    const float cy = kSplashHeight / 2.0f;
    // One unit for both axes keeps the ring round. Radius 1 touches the top and bottom edges, and
    // the corners lie at about 1.67.
    const float unit = kSplashHeight / 2.0f;
    const float ca = std::cos(look.barAngle);
    const float sa = std::sin(look.barAngle);
    for (int y = 0; y < kSplashHeight; ++y) {
        for (int x = 0; x < kSplashWidth; ++x) {
            const float dx = (static_cast<float>(x) - cx) / unit;
            const float dy = (static_cast<float>(y) - cy) / unit;
            const float radius = std::sqrt(dx * dx + dy * dy);
            // Falls from 1 at the centre to 0.4 at radius 1.5 and stays there out to the corners.
            const float vignette = 1.0f - 0.6f * std::min(radius, 1.5f) / 1.5f;
            // The ring covers radius 0.41 to 0.49; its soft edge of 0.01 is about 4 pixels.
            const float ring = smoothEdge(std::fabs(radius - 0.45f) - 0.04f, 0.01f);
            const float disc = smoothEdge(radius - 0.22f, 0.01f);
            // The offset split along the bar's direction (ca, sa): distance from its axis, then
            // distance from the centre along it.
            const float across = std::fabs(dx * sa - dy * ca);
            const float along = std::fabs(dx * ca + dy * sa);
            // The product keeps what lies within both limits, so the bar ends at 0.62, beyond the
            // ring's outer edge.
            const float bar = smoothEdge(across - 0.03f, 0.01f) * smoothEdge(along - 0.62f, 0.01f);
            const float glow = std::exp(-radius * radius * 4.0f);
            // The largest coverage joins the shapes without brightening the places where they
            // overlap.
            const float emblem = std::max({ring, disc, bar});
            const Rgb base{look.background.r * vignette + look.glow.r * glow,
                           look.background.g * vignette + look.glow.g * glow,
                           look.background.b * vignette + look.glow.b * glow};
            // Blends from the lit background to the emblem colour, so partly covered edge pixels
            // get a mix of the two.
            const float channels[3] = {base.r + (look.emblem.r - base.r) * emblem,
                                       base.g + (look.emblem.g - base.g) * emblem,
                                       base.b + (look.emblem.b - base.b) * emblem};
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * kSplashWidth + x) * 4];
            for (int c = 0; c < 3; ++c) {
                pixel[c] = static_cast<uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
            }
            pixel[3] = 255;
        }
    }
    return rgba;
}

} // namespace

void writeSplashPictures(const std::filesystem::path& root)
{
    for (const SplashLook& look : kLooks) {
        qmdata::writeFile(root / "ressources" / "splash" / (std::string(look.name) + ".png"),
                          qmdata::pngPicture(kSplashWidth, kSplashHeight, splashPixels(look)));
    }
}

} // namespace demo
