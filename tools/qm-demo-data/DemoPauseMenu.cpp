// The pause menu's pictures: a dimmed backdrop for each of the two window
// shapes with a panel on the right where the rows sit, the row button in its
// normal and rollover looks, and the small back arrow in the lower-left
// corner.
#include "DemoData.h"

#include "qmdata/PictureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace demo {

namespace {

// Paints each picture by calling a colour function once per pixel, then hands the bytes to the PNG
// writer. The picture functions pass shade() a lambda that returns float channels, where 1 is full
// strength. The backdrop and button lambdas get soft edges by feeding the distance from
// roundedBox() into inside(), while the arrow uses plain yes-or-no tests. The pictures share no
// state, so they can be written in any order.
struct Rgba {
    float r, g, b, a;
};

using Shader = std::function<Rgba(float x, float y)>;

qmdata::Bytes shade(int width, int height, const Shader& shader)
{
    // Widening the width first makes the whole product a size_t instead of an int.
    qmdata::Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba colour = shader(static_cast<float>(x), static_cast<float>(y));
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
            for (int c = 0; c < 4; ++c) {
                // Shaders may add layers past 1, so the clamp must come before the narrowing. The
                // rollover button's green reaches 0.18 + 0.94 = 1.12, which would round to 286 and
                // wrap to 30 instead of staying at 255.
                pixel[c] = static_cast<uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
            }
        }
    }
    return rgba;
}

// Distance from the point to a rounded rectangle (negative inside).
float roundedBox(float x, float y, float cx, float cy, float halfWidth, float halfHeight, float radius)
{
    // Zero here means the point lies within the box shrunk by the radius, so the result never
    // drops below -radius: the panel's centre gives -24, not its real depth. A rim drawn from the
    // absolute distance must therefore be thinner than the radius, or it would flood the interior.
    const float qx = std::max(std::fabs(x - cx) - halfWidth + radius, 0.0f);
    const float qy = std::max(std::fabs(y - cy) - halfHeight + radius, 0.0f);
    return std::sqrt(qx * qx + qy * qy) - radius;
}

float inside(float distance)
{
    // Turns distance into coverage over a one-pixel ramp: -0.5 gives 1, 0 gives 0.5 and 0.5 gives
    // 0.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// The rows are centred at x = 890 of the picture, from 150 below the top of
// its middle 720 lines down.
qmdata::Bytes backdrop(int height)
{
    constexpr int kWidth = 1280;
    // 152 for the 1024-line picture and 0 for the 720-line one, which puts the panel's centre at y
    // = 402 or 250.
    const float top = static_cast<float>(height - 720) / 2;
    return qmdata::pngPicture(kWidth, height, shade(kWidth, height, [&](float x, float y) {
                                  const float t = y / static_cast<float>(height);
                                  Rgba colour{0.04f + 0.03f * t, 0.05f + 0.05f * t, 0.09f + 0.04f * t, 1};
                                  const float panel = roundedBox(x, y, 890, top + 250, 230, 170, 24);
                                  const float fill = inside(panel) * 0.6f;
                                  // The absolute value makes a band on both sides of the outline,
                                  // full up to 1.5 pixels away and gone at 2.5.
                                  const float rim = inside(std::fabs(panel) - 2);
                                  colour.r += 0.05f * fill + 0.20f * rim;
                                  colour.g += 0.12f * fill + 0.60f * rim;
                                  colour.b += 0.06f * fill + 0.25f * rim;
                                  return colour;
                              }));
}

// The row button behind each row's label; the longest of the five languages
// ("Abbandona la partita", 330 wide at the window sizes of 1024 and more)
// fits between its round ends.
qmdata::Bytes button(bool rollover)
{
    constexpr int kWidth = 384;
    constexpr int kHeight = 56;
    const float glow = rollover ? 1.0f : 0.45f;
    return qmdata::pngPicture(kWidth, kHeight, shade(kWidth, kHeight, [&](float x, float y) {
                                  const float box = roundedBox(x, y, kWidth / 2.0f, kHeight / 2.0f, 182, 24, 12);
                                  const float rim = inside(std::fabs(box) - 1.5f);
                                  const float fill = inside(box);
                                  return Rgba{0.10f * fill + 0.35f * glow * rim, 0.18f * fill + 0.94f * glow * rim,
                                              0.10f * fill + 0.35f * glow * rim, std::max(0.55f * fill, rim)};
                              }));
}

// An arrow pointing left, drawn at four times the size it is shown at.
qmdata::Bytes backArrow(bool rollover)
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 160;
    // Only the brightness depends on the rollover state, so both looks cover the same pixels.
    const float light = rollover ? 1.0f : 0.7f;
    return qmdata::pngPicture(kWidth, kHeight, shade(kWidth, kHeight, [&](float x, float y) {
                                  const float cy = kHeight / 2.0f;
                                  // Zero or less within the head, whose half-height grows by 0.75
                                  // per pixel from the tip at x = 40 to 67.5 at x = 130, inside
                                  // the 80 available.
                                  const float head = std::fabs(y - cy) - (x - 40) * 0.75f;
                                  const bool inHead = x >= 40 && x <= 130 && head <= 0;
                                  // Starts ten pixels before the head ends, so the two parts join
                                  // without a gap.
                                  const bool inShaft = x > 120 && x <= 220 && std::fabs(y - cy) <= 22;
                                  const float a = (inHead || inShaft) ? 1.0f : 0.0f;
                                  return Rgba{0.35f * light, 0.94f * light, 0.35f * light, a};
                              }));
}

} // namespace

void writePauseMenuPictures(const std::filesystem::path& root)
{
    const std::filesystem::path backgrounds = root / "ressources" / "backgrounds";
    qmdata::writeFile(backgrounds / "qm_bg_pause_1280x1024.png", backdrop(1024));
    qmdata::writeFile(backgrounds / "qm_bg_pause_1280x720.png", backdrop(720));
    const std::filesystem::path items = root / "ressources" / "items";
    qmdata::writeFile(items / "qm_button_pause.png", button(false));
    qmdata::writeFile(items / "qm_button_pause_roll.png", button(true));
    qmdata::writeFile(items / "qm_back.png", backArrow(false));
    qmdata::writeFile(items / "qm_back_roll.png", backArrow(true));
}

} // namespace demo
