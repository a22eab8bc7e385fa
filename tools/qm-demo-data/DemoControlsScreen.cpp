// What the controls screen opens: its help pictures (a game pad, and a touch
// screen with its on-screen pad) in each of the six aspect-ratio sizes, and
// the two arrows of its kind row.
#include "DemoData.h"

#include "qmdata/PictureWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace demo {

namespace {

constexpr int kHelpWidth = 1280;
constexpr int kHelpHeights[] = {1024, 720, 960, 600, 768, 800};
constexpr int kArrowSize = 48;

struct Rgb {
    float r, g, b;
};

constexpr Rgb kPanel{0.08f, 0.09f, 0.14f};
constexpr Rgb kBody{0.30f, 0.32f, 0.40f};
constexpr Rgb kMark{0.85f, 0.86f, 0.92f};
constexpr Rgb kButtonA{0.35f, 0.75f, 0.40f};
constexpr Rgb kButtonB{0.80f, 0.35f, 0.30f};

void putPixel(uint8_t* pixel, Rgb colour, float alpha)
{
    const float channels[] = {colour.r, colour.g, colour.b, alpha};
    for (int c = 0; c < 4; ++c) {
        pixel[c] = static_cast<uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
    }
}

// Coverage of a rounded box centred at (cx, cy) of half sizes hw, hh.
float roundedBox(float x, float y, float cx, float cy, float hw, float hh, float radius)
{
    const float dx = std::max(std::fabs(x - cx) - (hw - radius), 0.0f);
    const float dy = std::max(std::fabs(y - cy) - (hh - radius), 0.0f);
    return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
}

float disc(float x, float y, float cx, float cy, float radius)
{
    return std::clamp(radius - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
}

Rgb mix(Rgb under, Rgb over, float amount)
{
    return {under.r + (over.r - under.r) * amount, under.g + (over.g - under.g) * amount,
            under.b + (over.b - under.b) * amount};
}

// The device drawn in the right part of the picture, leaving the left part
// (where the screen writes its rows) plain. Sizes follow the height, so the
// drawing keeps its shape in every size.
Rgb helpPixel(float x, float y, float height, bool touch)
{
    const float unit = height / 10.0f;
    const float cx = 0.68f * kHelpWidth;
    const float cy = 0.5f * height;
    Rgb colour = mix(kPanel, {0.12f, 0.13f, 0.20f}, y / height);
    if (touch) {
        // A tablet on its side, its on-screen pad left and two buttons right.
        colour = mix(colour, kBody, roundedBox(x, y, cx, cy, 3.6f * unit, 2.2f * unit, 0.4f * unit));
        colour = mix(colour, kPanel, roundedBox(x, y, cx, cy, 3.2f * unit, 1.9f * unit, 0.1f * unit));
        const float padX = cx - 2.2f * unit;
        const float padY = cy + 0.9f * unit;
        colour = mix(colour, kMark, 0.6f * (disc(x, y, padX, padY, 0.7f * unit) - disc(x, y, padX, padY, 0.6f * unit)));
        colour = mix(colour, kButtonA, disc(x, y, cx + 2.4f * unit, cy + 1.0f * unit, 0.35f * unit));
        colour = mix(colour, kButtonB, disc(x, y, cx + 1.6f * unit, cy + 1.2f * unit, 0.35f * unit));
        return colour;
    }
    // A game pad: the body with two grips, a cross on the left, four buttons
    // on the right.
    const float body = std::max({roundedBox(x, y, cx, cy, 3.0f * unit, 1.3f * unit, 1.0f * unit),
                                 disc(x, y, cx - 2.2f * unit, cy + 0.8f * unit, 1.2f * unit),
                                 disc(x, y, cx + 2.2f * unit, cy + 0.8f * unit, 1.2f * unit)});
    colour = mix(colour, kBody, body);
    const float crossX = cx - 2.0f * unit;
    const float cross = std::max(roundedBox(x, y, crossX, cy, 0.75f * unit, 0.22f * unit, 0.05f * unit),
                                 roundedBox(x, y, crossX, cy, 0.22f * unit, 0.75f * unit, 0.05f * unit));
    colour = mix(colour, kMark, cross);
    const float bx = cx + 2.0f * unit;
    colour = mix(colour, kButtonA, disc(x, y, bx, cy + 0.5f * unit, 0.28f * unit));
    colour = mix(colour, kButtonB, disc(x, y, bx + 0.5f * unit, cy, 0.28f * unit));
    colour = mix(colour, kMark, disc(x, y, bx - 0.5f * unit, cy, 0.28f * unit));
    colour = mix(colour, kMark, disc(x, y, bx, cy - 0.5f * unit, 0.28f * unit));
    return colour;
}

qmdata::Bytes helpPicture(int height, bool touch)
{
    qmdata::Bytes rgba(static_cast<size_t>(kHelpWidth) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kHelpWidth; ++x) {
            const Rgb colour =
                helpPixel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(height), touch);
            putPixel(&rgba[(static_cast<size_t>(y) * kHelpWidth + x) * 4], colour, 1.0f);
        }
    }
    return rgba;
}

// A light triangle pointing left or right on a clear ground: its tip at the
// side it points to, so that the two arrows around the kind point outwards.
qmdata::Bytes arrowPicture(bool right)
{
    qmdata::Bytes rgba(static_cast<size_t>(kArrowSize) * kArrowSize * 4);
    const float half = kArrowSize / 2.0f;
    for (int y = 0; y < kArrowSize; ++y) {
        for (int x = 0; x < kArrowSize; ++x) {
            // From the tip towards the base.
            const float along = right ? static_cast<float>(kArrowSize - 1 - x) : static_cast<float>(x);
            const float reach = along * 0.5f;
            const float inside = std::clamp(reach - std::fabs(static_cast<float>(y) + 0.5f - half) + 0.5f, 0.0f, 1.0f);
            putPixel(&rgba[(static_cast<size_t>(y) * kArrowSize + x) * 4], kMark, inside);
        }
    }
    return rgba;
}

} // namespace

void writeControlsScreenPictures(const std::filesystem::path& root)
{
    const std::filesystem::path backgrounds = root / "ressources" / "backgrounds";
    for (int height : kHelpHeights) {
        const std::string suffix = "_1280x" + std::to_string(height) + ".png";
        qmdata::writeFile(backgrounds / ("qm_help_pad" + suffix),
                          qmdata::pngPicture(kHelpWidth, height, helpPicture(height, false)));
        qmdata::writeFile(backgrounds / ("qm_help_touch" + suffix),
                          qmdata::pngPicture(kHelpWidth, height, helpPicture(height, true)));
    }
    const std::filesystem::path items = root / "ressources" / "items";
    qmdata::writeFile(items / "qm_fleche_gauche.png", qmdata::pngPicture(kArrowSize, kArrowSize, arrowPicture(false)));
    qmdata::writeFile(items / "qm_fleche_droite.png", qmdata::pngPicture(kArrowSize, kArrowSize, arrowPicture(true)));
}

} // namespace demo
