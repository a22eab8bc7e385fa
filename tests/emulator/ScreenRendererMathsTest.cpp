// The renderer's arithmetic and bookkeeping that needs no GL: the letterbox,
// texture sizes, the frame quad, the masks, the rebuild flags and the overlay
// opacity steps.
#include "OverlayImage.h"
#include "PngDecoder.h"
#include "ScreenMetrics.h"
#include "ScreenRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Expected rectangles follow from scaling the source to the tighter side and halving what is left.
// For 1280x720 from 320x200 the height limits: 720 * 320 / 200 = 1152 wide, and (1280 - 1152) / 2
// = 64 is the left bar. For 1000x700 the width limits: 1000 * 200 / 320 = 625 high, and the half
// of 75 is cut to 37.
TEST(ScreenRendererMaths, ViewportKeepsTheFramesAspectCentred)
{
    struct Case {
        int screenWidth, screenHeight, sourceWidth, sourceHeight;
        bool keepAspect;
        ViewportRect expected;
    };
    const Case cases[] = {
        {1280, 720, 320, 200, true, {64, 0, 1152, 720}}, // window wider: bars left and right
        {1024, 768, 320, 200, true, {0, 64, 1024, 640}}, // window taller: bars top and bottom
        {1280, 800, 320, 200, true, {0, 0, 1280, 800}},  // equal ratios fill the window
        {1280, 800, 1280, 800, true, {0, 0, 1280, 800}},
        {1280, 720, 320, 200, false, {0, 0, 1280, 720}}, // stretched
        {1000, 700, 320, 200, true, {0, 37, 1000, 625}}, // divisions truncate
        {1001, 600, 320, 200, true, {20, 0, 960, 600}},
        {1280, 720, 0, 200, true, {0, 0, 1280, 720}}, // no frame size yet
        {1280, 720, 320, 0, true, {0, 0, 1280, 720}},
        {0, 0, 320, 200, true, {0, 0, 0, 0}},
        {30000, 30000, 30000, 29999, true, {0, 0, 30000, 29999}}, // products beyond int32
    };
    for (const Case& c : cases) {
        ViewportRect got = fitViewport(c.screenWidth, c.screenHeight, c.sourceWidth, c.sourceHeight, c.keepAspect);
        EXPECT_EQ(got, c.expected) << c.screenWidth << "x" << c.screenHeight << " from " << c.sourceWidth << "x"
                                   << c.sourceHeight << ": got " << got.x << "," << got.y << " " << got.width << "x"
                                   << got.height;
    }
}

// Values up to 1 give 1, so a side is not zero for an empty or negative size. Above 1 << 30 the
// next power would be 1 << 31, which an int32_t cannot hold, so the result is 0 there.
TEST(ScreenRendererMaths, TextureSidesArePowersOfTwo)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, 1},
        {0, 1},
        {1, 1},
        {2, 2},
        {3, 4},
        {200, 256},
        {320, 512},
        {800, 1024},
        {1024, 1024},
        {1280, 2048},
        {1 << 30, 1 << 30},
        {(1 << 30) + 1, 0},
    };
    for (auto [n, expected] : cases) {
        EXPECT_EQ(nextPowerOfTwo(n), expected) << n;
    }
}

TEST(ScreenRendererMaths, FrameQuadShowsTheFirstRowAtTheTop)
{
    // A 320x200 frame in the 2048x1024 texture of the largest frame, drawn at
    // x 64..1216 of a 1280x720 window.
    FrameQuad quad = frameQuad({64, 0, 1152, 720}, 1280, 720, 0, 0, 320, 200, 2048, 1024);
    // Window pixels become clip coordinates from -1 to 1: x 64 gives -0.9 and x 1216 gives 0.9.
    // The viewport has the full window height, so y runs from -1 to 1.
    const float left = 64.0f / 1280 * 2 - 1;
    const float right = 1216.0f / 1280 * 2 - 1;
    const std::array<float, 8> positions = {left, -1, left, 1, right, -1, right, 1};
    // The frame fills only a corner of the texture, so the coordinates stop at 320 / 2048 =
    // 0.15625 and 200 / 1024 = 0.1953125. Going on to 1 would stretch the unused texels into the
    // picture.
    const float s1 = 320.0f / 2048;
    const float t1 = 200.0f / 1024;
    // Strip order: left bottom, left top, right bottom, right top; the top
    // edge samples texture row 0.
    const std::array<float, 8> texcoords = {0, t1, 0, 0, s1, t1, s1, 0};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(quad.positions[i], positions[i]) << i;
        EXPECT_FLOAT_EQ(quad.texcoords[i], texcoords[i]) << i;
    }
}

TEST(ScreenRendererMaths, ScanlineMasks)
{
    // A mask is 8x8 texels of two bytes each, stored row by row. Row 1, column 2 starts at byte (8
    // + 2) * 2 = 20.
    auto texel = [](const ScanlineMask& mask, int row, int column) {
        size_t i = (static_cast<size_t>(row) * 8 + column) * 2;
        return std::make_pair(int(mask[i]), int(mask[i + 1]));
    };
    using Texel = std::pair<int, int>;
    const Texel light[6][3] = {
        {{0, 128}, {0, 128}, {0, 128}}, {{255, 0}, {255, 0}, {230, 32}}, {{255, 0}, {230, 32}, {255, 16}},
        {{0, 128}, {0, 128}, {0, 128}}, {{230, 32}, {255, 0}, {255, 0}}, {{255, 0}, {230, 32}, {255, 8}},
    };
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // The pattern covers six rows of three columns; the remaining texels of the 8x8 mask
            // must be zero in both bytes.
            Texel expected = row < 6 && column < 3 ? light[row][column] : Texel{0, 0};
            EXPECT_EQ(texel(kLightScanlineMask, row, column), expected) << row << "," << column;
            // The dark mask differs from the light one only in rows 0 and 3, where the second byte
            // is 255 instead of 128. The other rows keep the expectation computed for the light
            // mask.
            if (row == 0 || row == 3) {
                expected = column < 3 ? Texel{0, 255} : Texel{0, 0};
            }
            EXPECT_EQ(texel(kDarkScanlineMask, row, column), expected) << row << "," << column;
        }
    }
}

TEST(ScreenRendererMaths, ChangesMarkTheViewportForRebuilding)
{
    ScreenRenderer renderer;
    EXPECT_EQ(renderer.scanlineMask, &kLightScanlineMask);
    EXPECT_EQ(renderer.filterIndex, 0);

    renderer.selectScanlines(1);
    EXPECT_TRUE(renderer.rebuildPending);
    EXPECT_EQ(renderer.filterIndex, 2);
    EXPECT_EQ(renderer.scanlineMask, &kLightScanlineMask);
    // The flag stays set until someone clears it, so the test resets it by hand before each step
    // that has to prove a change or its absence.
    renderer.rebuildPending = false;
    renderer.selectScanlines(1); // the current choice: nothing
    EXPECT_FALSE(renderer.rebuildPending);
    // Choices 1 and 2 share filter index 2 and differ only in the mask they point to.
    renderer.selectScanlines(2);
    EXPECT_EQ(renderer.scanlineMask, &kDarkScanlineMask);
    EXPECT_EQ(renderer.filterIndex, 2);
    renderer.selectScanlines(7); // unknown: kept as the choice, filter unchanged
    EXPECT_EQ(renderer.filterIndex, 2);
    EXPECT_EQ(renderer.scanlineChoice, 7);
    renderer.selectScanlines(0);
    EXPECT_EQ(renderer.filterIndex, 0);

    renderer.rebuildPending = false;
    renderer.setLinearFiltering(true); // unchanged
    EXPECT_FALSE(renderer.rebuildPending);
    renderer.setLinearFiltering(false);
    EXPECT_TRUE(renderer.rebuildPending);
    EXPECT_FALSE(renderer.linearFiltering);

    // screenMetrics() returns a reference to shared state. The old values are put back at the end,
    // and since the checks in between are EXPECT and not ASSERT, a failed one does not skip that.
    ScreenMetrics saved = screenMetrics();
    screenMetrics().windowWidth = 1600;
    screenMetrics().windowHeight = 900;
    renderer.rebuildPending = renderer.uniformsDirty = false;
    // Besides storing the source size, this call takes the screen size from the shared metrics, so
    // they have to be filled in before it.
    renderer.setSourceSize(320, 200);
    EXPECT_TRUE(renderer.rebuildPending);
    EXPECT_TRUE(renderer.uniformsDirty);
    EXPECT_EQ(renderer.sourceWidth, 320);
    EXPECT_EQ(renderer.sourceHeight, 200);
    EXPECT_EQ(renderer.screenWidth, 1600);
    EXPECT_EQ(renderer.screenHeight, 900);
    screenMetrics() = saved;
}

std::vector<int> opacitySteps(OverlayImage overlay, int frames)
{
    std::vector<int> alphas;
    for (int i = 0; i < frames; ++i) {
        // The opacity is read before animate(), so entry i is the state after i steps. Adding 0.5
        // rounds to the nearest integer; plain truncation could turn 124 into 123 after the
        // division and multiplication by 255.
        alphas.push_back(static_cast<int>(overlay.opacity() * 255.0f + 0.5f));
        overlay.animate();
    }
    return alphas;
}

TEST(ScreenRendererMaths, OverlayOpacityBlinksOrFadesIn)
{
    OverlayImage blinking;
    blinking.blink = true;
    // The count covers a rise from 0 to 128 in 32 steps of 4, a fall to 32 in 24, a rise back to
    // 128 in 24, and two more readings. That makes 82 entries, the last at index 81.
    std::vector<int> alphas = opacitySteps(std::move(blinking), 32 + 24 + 24 + 2);
    for (int i = 0; i <= 32; ++i) {
        EXPECT_EQ(alphas[i], 4 * i) << "rise, frame " << i;
    }
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(alphas[32 + i], 128 - 4 * i) << "down, frame " << i;
    }
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(alphas[56 + i], 32 + 4 * i) << "up again, frame " << i;
    }
    // Entry 80 is the second peak of 128, so 124 here shows that the overlay turned downwards
    // again.
    EXPECT_EQ(alphas[81], 124);

    OverlayImage steady;
    // Without blink the rise does not turn at 128. It goes on by 4 a frame, reaches 252 at frame
    // 63 and then stays fully opaque.
    alphas = opacitySteps(std::move(steady), 70);
    EXPECT_EQ(alphas[1], 4);
    EXPECT_EQ(alphas[63], 252);
    EXPECT_EQ(alphas[64], 255); // alpha 256, opacity clamped to 1
    EXPECT_EQ(alphas[69], 255);

    // A start off the 4-step grid still turns at the ends.
    OverlayImage offGrid;
    offGrid.blink = true;
    offGrid.alpha = 1000;
    // The limits hold from the first animate() on; the starting value itself is not tested. They
    // leave a small margin around the usual 32 to 128. ASSERT stops at the first bad frame instead
    // of reporting up to 200.
    for (int i = 0; i < 200; ++i) {
        offGrid.animate();
        ASSERT_LE(offGrid.opacity(), 136.0f / 255) << i;
        ASSERT_GE(offGrid.opacity(), 28.0f / 255) << i;
    }
}

} // namespace
