// The demo's backgrounds: hills under a sky with a sun (or a moon and
// stars), drawn procedurally at every render size in the two colour bands of
// high-resolution backgrounds (pixels 0-111: the sky, 112-223: the hills);
// the classic 320x200 background, the same landscape in the 16 classic
// colours; and the special palettes of part 16001: other skies and hills for
// the same bands.
#include "DemoColours.h"
#include "DemoData.h"

#include "qmdata/BmpWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace demo {

namespace {

using Palette = std::vector<uint32_t>;

// Pixel values of a scene. A special palette replaces the first 104 entries
// of a band, so each band keeps its pictures within them.
constexpr int kBandSize = 112;
constexpr int kSkyLevels = 88; // 0-87: the sky from the top down to the horizon
constexpr int kSunFirst = 88;  // 88-99: the sun's disc from its centre to its rim
constexpr int kSunLevels = 12;
constexpr int kCloudFirst = 100; // 100-103: clouds or stars, light to dark
constexpr int kCloudLevels = 4;
constexpr int kHillFirst = 112; // 112-207: three ridges, far to near, 32 shades each
constexpr int kRidges = 3;
constexpr int kHillShades = 32;

struct SkyColours {
    uint32_t top;
    uint32_t horizon;
    uint32_t sunCore;
    uint32_t sunRim;
    uint32_t cloudLight;
    uint32_t cloudDark;
};

// Each ridge shades from its crest down to its foot.
struct HillColours {
    std::array<uint32_t, kRidges> crest;
    std::array<uint32_t, kRidges> foot;
};

uint32_t mix(uint32_t from, uint32_t to, float t)
{
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        float a = static_cast<float>(from >> shift & 0xFF);
        float b = static_cast<float>(to >> shift & 0xFF);
        result |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return result;
}

float fraction(int i, int count)
{
    return count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
}

// The colours of pixels 0-111.
Palette skyBand(const SkyColours& sky)
{
    Palette band(kBandSize, sky.horizon);
    for (int i = 0; i < kSkyLevels; ++i) {
        band[i] = mix(sky.top, sky.horizon, fraction(i, kSkyLevels));
    }
    for (int i = 0; i < kSunLevels; ++i) {
        band[kSunFirst + i] = mix(sky.sunCore, sky.sunRim, fraction(i, kSunLevels));
    }
    for (int i = 0; i < kCloudLevels; ++i) {
        band[kCloudFirst + i] = mix(sky.cloudLight, sky.cloudDark, fraction(i, kCloudLevels));
    }
    return band;
}

// The colours of pixels 112-223, from entry 0.
Palette hillBand(const HillColours& hills)
{
    Palette band(kBandSize, hills.foot[kRidges - 1]);
    for (int ridge = 0; ridge < kRidges; ++ridge) {
        for (int shade = 0; shade < kHillShades; ++shade) {
            band[ridge * kHillShades + shade] =
                mix(hills.crest[ridge], hills.foot[ridge], fraction(shade, kHillShades));
        }
    }
    return band;
}

Palette scenePalette(const SkyColours& sky, const HillColours& hills)
{
    Palette palette = skyBand(sky);
    Palette lower = hillBand(hills);
    palette.insert(palette.end(), lower.begin(), lower.end());
    return palette;
}

// ---- Colour schemes ----------------------------------------------------------

constexpr SkyColours kDaySky{0x1C4A9C, 0xB4DCF4, 0xFFFCE8, 0xFFD048, 0xFFFFFF, 0xB0BCCC};
constexpr HillColours kMeadowHills{{0x7FA89A, 0x5FA048, 0x3F8A2A}, {0x4F7868, 0x2F6A22, 0x1A3C0E}};
constexpr HillColours kAutumnHills{{0xB0A078, 0xD09038, 0xB06020}, {0x706048, 0x805018, 0x4A2408}};
constexpr SkyColours kSunsetSky{0x281850, 0xF89048, 0xFFF0B0, 0xF05028, 0xF8B0A0, 0x804068};
constexpr HillColours kSunsetHills{{0x684060, 0x4A2848, 0x2C1430}, {0x402840, 0x281428, 0x10060E}};
constexpr SkyColours kNightSky{0x02040E, 0x1C2C5C, 0xF8F8E8, 0xB8C0D0, 0xFFFFFF, 0x8890B0};
constexpr HillColours kNightHills{{0x203848, 0x183028, 0x0E2016}, {0x101C28, 0x0A1810, 0x040A06}};
constexpr SkyColours kDawnSky{0x3A4A8A, 0xF8C8A8, 0xFFF8F0, 0xF8A0A0, 0xFFE8E8, 0xC8A0B0};
constexpr HillColours kDawnHills{{0x8A9AB0, 0x6A8890, 0x4A6A70}, {0x5A6A80, 0x3A5860, 0x1A3038}};
constexpr HillColours kSnowHills{{0xF8FCFF, 0xE8F0F8, 0xD8E4F0}, {0xA8B8D0, 0x90A4C0, 0x7088A8}};
constexpr SkyColours kStormSky{0x20262E, 0x8A929C, 0xD0D4D8, 0x9098A0, 0x60666E, 0x30343A};
constexpr HillColours kStormHills{{0x4A5A50, 0x3A4A40, 0x2A3A30}, {0x2A3430, 0x1A2420, 0x0A1410}};
constexpr HillColours kDesertHills{{0xE8C890, 0xD8A860, 0xC08840}, {0xB89868, 0x987038, 0x704818}};
constexpr HillColours kRedHills{{0xB86040, 0xA03820, 0x802010}, {0x783828, 0x601810, 0x400800}};
constexpr SkyColours kGoldenSky{0x3A5A9A, 0xF8E0A0, 0xFFFFFF, 0xFFE070, 0xFFF4D0, 0xD8B878};
constexpr SkyColours kAuroraSky{0x061028, 0x30C090, 0xE0FFF0, 0x80F0C0, 0x80FFD0, 0x40A080};
constexpr HillColours kSeaHills{{0x2A8A9A, 0x1A6A80, 0x0A4A68}, {0x1A5A6A, 0x0A4050, 0x022030}};
constexpr SkyColours kFlashSky{0xC8C8F8, 0xFFFFFF, 0xFFFFFF, 0xFFFFF0, 0xFFFFFF, 0xE0E0F8};

// ---- Landscape geometry --------------------------------------------------------
// Positions are fractions of the picture: x of its width, y of its height;
// sizes are fractions of its height.

struct SceneLayout {
    float sunX;
    float sunY;
    float sunRadius;
    bool clouds;
    bool stars;
    float ridgePhase;
};

struct Scene {
    uint16_t id;
    SceneLayout layout;
    SkyColours sky;
    HillColours hills;
};

const Scene kScenes[] = {
    {kDayBackground, {0.74f, 0.22f, 0.075f, true, false, 0.0f}, kDaySky, kMeadowHills},
    {kSunsetBackground, {0.30f, 0.52f, 0.09f, true, false, 0.37f}, kSunsetSky, kSunsetHills},
    {kNightBackground, {0.20f, 0.17f, 0.05f, false, true, 0.71f}, kNightSky, kNightHills},
};

// The hills of the day background when its "_t" palette is present.
constexpr const HillColours& kDayHillsOverride = kAutumnHills;

// The sky's gradient reaches its horizon colour here, just below the far ridge.
constexpr float kHorizon = 0.62f;
// A ridge's shades span this depth below its crest.
constexpr float kShadeDepth = 0.18f;

struct RidgeShape {
    float base;
    float amplitude;
    float frequency;
    float detail;
    float detailFrequency;
};
constexpr RidgeShape kRidgeShapes[kRidges] = {
    {0.56f, 0.035f, 1.3f, 0.015f, 3.7f},
    {0.66f, 0.045f, 0.9f, 0.020f, 2.3f},
    {0.80f, 0.050f, 0.6f, 0.015f, 1.9f},
};

float ridgeCrest(int ridge, float x, float phase)
{
    constexpr float kTurn = 6.2831853f;
    const RidgeShape& shape = kRidgeShapes[ridge];
    float offset = phase * static_cast<float>(ridge + 1);
    return shape.base + shape.amplitude * std::sin(kTurn * (shape.frequency * x + offset)) +
           shape.detail * std::sin(kTurn * (shape.detailFrequency * x + 2.0f * offset));
}

// Clouds are groups of round puffs with flat bottoms.
struct Puff {
    float x;
    float y;
    float radius;
};
constexpr Puff kPuffs[] = {
    {0.18f, 0.16f, 0.045f}, {0.23f, 0.13f, 0.060f}, {0.29f, 0.15f, 0.050f}, {0.34f, 0.17f, 0.035f},
    {0.55f, 0.31f, 0.030f}, {0.59f, 0.29f, 0.040f}, {0.63f, 0.31f, 0.030f}, {0.86f, 0.09f, 0.030f},
    {0.90f, 0.07f, 0.040f}, {0.94f, 0.09f, 0.030f},
};
constexpr float kPuffFlatBottom = 0.35f; // of the radius, below the centre

int clampLevel(float level, int count)
{
    return std::clamp(static_cast<int>(level), 0, count - 1);
}

// The cloud level of a sky point, or -1.
int cloudLevel(float x, float y, float aspect)
{
    for (const Puff& puff : kPuffs) {
        float dx = (x - puff.x) * aspect;
        float dy = y - puff.y;
        if (dx * dx + dy * dy < puff.radius * puff.radius && dy < kPuffFlatBottom * puff.radius) {
            return clampLevel((dy + puff.radius) / ((1.0f + kPuffFlatBottom) * puff.radius) * kCloudLevels,
                              kCloudLevels);
        }
    }
    return -1;
}

// A star level for a sky point, or -1: stars sit on a 320x200 grid so that
// every render size shows the same sky.
int starLevel(float x, float y)
{
    constexpr float kGridWidth = 320.0f;
    constexpr float kGridHeight = 200.0f;
    constexpr uint32_t kOneIn = 53;
    float gx = x * kGridWidth;
    float gy = y * kGridHeight;
    auto cellX = static_cast<uint32_t>(gx);
    auto cellY = static_cast<uint32_t>(gy);
    if (gx - static_cast<float>(cellX) >= 0.5f || gy - static_cast<float>(cellY) >= 0.5f) {
        return -1;
    }
    uint32_t hash = cellX * 73856093u ^ cellY * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5BD1E995u;
    hash ^= hash >> 15;
    return hash % kOneIn == 0 ? static_cast<int>(hash / kOneIn % kCloudLevels) : -1;
}

uint8_t skyPixel(const SceneLayout& layout, float x, float y, float aspect)
{
    if (layout.clouds) {
        int level = cloudLevel(x, y, aspect);
        if (level >= 0) {
            return static_cast<uint8_t>(kCloudFirst + level);
        }
    }
    float dx = (x - layout.sunX) * aspect;
    float dy = y - layout.sunY;
    float distance = std::sqrt(dx * dx + dy * dy) / layout.sunRadius;
    if (distance < 1.0f) {
        return static_cast<uint8_t>(kSunFirst + clampLevel(distance * kSunLevels, kSunLevels));
    }
    if (layout.stars) {
        int level = starLevel(x, y);
        if (level >= 0) {
            return static_cast<uint8_t>(kCloudFirst + level);
        }
    }
    return static_cast<uint8_t>(clampLevel(y / kHorizon * kSkyLevels, kSkyLevels));
}

using Crests = std::array<float, kRidges>;

uint8_t scenePixel(const SceneLayout& layout, const Crests& crests, float x, float y, float aspect)
{
    for (int ridge = kRidges - 1; ridge >= 0; --ridge) {
        if (y >= crests[ridge]) {
            int shade = clampLevel((y - crests[ridge]) / kShadeDepth * kHillShades, kHillShades);
            return static_cast<uint8_t>(kHillFirst + ridge * kHillShades + shade);
        }
    }
    return skyPixel(layout, x, y, aspect);
}

// The scene's pixel values at a size.
qmdata::BmpImage drawScene(const SceneLayout& layout, int32_t width, int32_t height)
{
    qmdata::BmpImage image(width, height);
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    std::vector<Crests> crests(static_cast<size_t>(width));
    for (int32_t px = 0; px < width; ++px) {
        float x = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
        for (int ridge = 0; ridge < kRidges; ++ridge) {
            crests[px][ridge] = ridgeCrest(ridge, x, layout.ridgePhase);
        }
    }
    for (int32_t py = 0; py < height; ++py) {
        float y = (static_cast<float>(py) + 0.5f) / static_cast<float>(height);
        for (int32_t px = 0; px < width; ++px) {
            float x = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
            image.at(px, py) = scenePixel(layout, crests[px], x, y, aspect);
        }
    }
    return image;
}

// ---- The classic background ------------------------------------------------------

// A colour between the entries of a ramp, ordered-dithered on a 4x4 grid.
uint8_t dithered(const std::vector<uint8_t>& ramp, float t, int x, int y)
{
    constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    float threshold = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
    float position = t * static_cast<float>(ramp.size() - 1) + threshold;
    return ramp[std::min(static_cast<size_t>(position), ramp.size() - 1)];
}

// A scene pixel value in the classic colours.
uint8_t classicColour(uint8_t pixel, int x, int y)
{
    static const std::vector<uint8_t> kSkyRamp{kNavy, kBlue, kSky, kPaleSky};
    static const std::vector<uint8_t> kRidgeRamps[kRidges] = {
        {kLightGreen, kGreen}, {kGreen, kDarkGreen}, {kDarkGreen, kBrown}};
    if (pixel >= kHillFirst) {
        int ridge = std::min((pixel - kHillFirst) / kHillShades, kRidges - 1);
        return dithered(kRidgeRamps[ridge], fraction((pixel - kHillFirst) % kHillShades, kHillShades), x, y);
    }
    if (pixel >= kCloudFirst) {
        return pixel < kCloudFirst + kCloudLevels / 2 ? kWhite : kPaleSky;
    }
    if (pixel >= kSunFirst) {
        return pixel < kSunFirst + kSunLevels * 2 / 3 ? kSunYellow : kOrange;
    }
    return dithered(kSkyRamp, fraction(pixel, kSkyLevels), x, y);
}

qmdata::BmpImage classicBackground()
{
    constexpr int32_t kClassicWidth = 320;
    constexpr int32_t kClassicHeight = 200;
    qmdata::BmpImage image = drawScene(kScenes[0].layout, kClassicWidth, kClassicHeight);
    for (int32_t y = 0; y < kClassicHeight; ++y) {
        for (int32_t x = 0; x < kClassicWidth; ++x) {
            image.at(x, y) = classicColour(image.at(x, y), x, y);
        }
    }
    // The game does not use the palette of a classic background; it is the
    // classic colours, so that the file also looks right on its own.
    for (uint16_t word : kClassicPalette) {
        image.palette.push_back(classicRgb(word));
    }
    return image;
}

std::string classicBackgroundName(int id)
{
    char name[32];
    std::snprintf(name, sizeof name, "file%03d.bgz", id);
    return name;
}

} // namespace

void writeBackgrounds(const std::filesystem::path& root)
{
    const std::filesystem::path game = root / "game";
    for (const qmdata::RenderSize& size : qmdata::kRenderSizes) {
        for (const Scene& scene : kScenes) {
            qmdata::BmpImage image = drawScene(scene.layout, size.width, size.height);
            image.palette = scenePalette(scene.sky, scene.hills);
            qmdata::writeBgz(game, qmdata::backgroundName(size.width, size.height, 'e', scene.id), image);
        }
        // The day background's "_t" palette recolours its hills.
        qmdata::writeBgz(game, qmdata::backgroundName(size.width, size.height, 't', kDayBackground),
                         qmdata::paletteImage(hillBand(kDayHillsOverride)));
    }
    qmdata::writeBgz(game, classicBackgroundName(kClassicBackground), classicBackground());
}

void writeSpecialPalettes(const std::filesystem::path& root)
{
    // Slots 9 and 12 are the "_e" and "_t" files of the day background,
    // written with it. Sky slots go to the upper band, hill slots to the
    // lower one; the "_e" slots carry a whole scene palette.
    struct Special {
        int slot;
        Palette palette;
    };
    const Special specials[] = {
        {1, scenePalette(kDawnSky, kDawnHills)},    // e3008
        {2, hillBand(kDawnHills)},                  // t3008
        {3, hillBand(kSnowHills)},                  // t3009
        {4, hillBand(kDesertHills)},                // p23t
        {5, hillBand(kRedHills)},                   // p24t
        {6, skyBand(kGoldenSky)},                   // p24f
        {7, hillBand(kSeaHills)},                   // p26t
        {8, skyBand(kAuroraSky)},                   // p26f
        {10, skyBand(kFlashSky)},                   // p02
        {11, scenePalette(kStormSky, kStormHills)}, // e3007
    };
    const std::filesystem::path game = root / "game";
    for (const qmdata::RenderSize& size : qmdata::kRenderSizes) {
        for (const Special& special : specials) {
            qmdata::writeBgz(game, qmdata::specialPaletteName(size.width, size.height, special.slot),
                             qmdata::paletteImage(special.palette));
        }
    }
}

} // namespace demo
