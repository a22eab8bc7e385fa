#include "OverlayImage.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int32_t kAlphaStep = 4;
constexpr int32_t kBlinkHigh = 128;
constexpr int32_t kBlinkLow = 32;
constexpr int32_t kFadeInEnd = 256;
} // namespace

float OverlayImage::opacity() const
{
    int64_t magnitude = std::llabs(static_cast<int64_t>(alpha));
    return static_cast<float>(std::min<int64_t>(magnitude, 255)) / 255.0f;
}

void OverlayImage::animate()
{
    if (!blink) {
        if (alpha < kFadeInEnd) {
            alpha += kAlphaStep;
        }
        return;
    }
    alpha = std::clamp(alpha, -kBlinkHigh, kBlinkHigh) + kAlphaStep;
    // Compared as ranges, not for equality, so a start value off the 4-step
    // grid still turns at the ends instead of climbing without bound.
    if (alpha >= kBlinkHigh || (alpha < 0 && alpha >= -kBlinkLow)) {
        alpha = -alpha;
    }
}
