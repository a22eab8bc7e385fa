#pragma once

// Pixels of the demo's menu backgrounds: every background is 1280 wide, in
// each height the program looks for, and colours are floats clamped to 0..1.

#include "qmdata/PictureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demo {

inline constexpr int kBackgroundWidth = 1280;
inline constexpr int kBackgroundHeights[] = {1024, 720, 960, 600, 768, 800};

struct Rgb {
    float r, g, b;
};

// Pixel (x, y) of an RGBA picture `width` pixels wide.
inline void putPixel(qmdata::Bytes& rgba, int width, int x, int y, Rgb colour, float alpha = 1.0f)
{
    uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    const float channels[] = {colour.r, colour.g, colour.b, alpha};
    for (int c = 0; c < 4; ++c) {
        pixel[c] = static_cast<uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
    }
}

} // namespace demo
