/*
 * Loads the game's compressed bitmaps and turns them into page pixels and palettes. The loaders
 * fetch a file through engine.resourceFiles, parse it as a BMP, then pass its pixels to blitBmp or
 * its colours to copyPalette. A file that does not parse leaves the target as it was, or yields a
 * 1x1 bitmap in readBmp. The render width selects the folder of the high-resolution files; without
 * a matching folder those loads are skipped. loadHiResBackground only stores palettes and presence
 * flags, and applyPaletteEffects copies them into the displayed palette once bgPalettePending is
 * set.
 */
#include "QmVideo.h"

#include "QmBmp.h"
#include "QmEngine.h"
#include "QmResources.h"

#include <algorithm>
#include <cstdio>

namespace {

struct FolderSize {
    int32_t width;
    int32_t height;
};

// Render sizes that have a background folder.
constexpr FolderSize kFolderSizes[] = {
    {320, 200}, {480, 300}, {768, 480}, {864, 540}, {960, 600}, {1152, 720}, {1280, 800},
};

// File suffixes of the special palette slots 1-12.
constexpr const char* kSpecialPaletteSuffixes[QmVideo::kSpecialPaletteSlots] = {
    "e3008", "t3008", "t3009", "p23t", "p24t", "p24f", "p26t", "p26f", "e3001", "p02", "e3007", "t3001",
};

constexpr const char* kFontFile = "Font.bgz";
constexpr const char* kSmallFontFile = "Font_small.bgz";
constexpr const char* kHeadsFile = "Heads.bgz";
// The large font is used above this render height.
constexpr int32_t kSmallFontMaximumHeight = 320;

// Ids of the high-resolution backgrounds; other ids are classic backgrounds.
constexpr int16_t kFirstHiResBackground = 3000;
constexpr int16_t kLastHiResBackground = 4000;

// High-resolution backgrounds use the two colour bands 16-127 and 144-255.
constexpr int kBackgroundBandOffset = 16;
constexpr int kBandSize = 112;

// Copies a same-size picture, top row first, through the band mapping.
void copyRows(uint8_t* destination, const QmBmp& bmp, int bandOffset, const uint8_t* bandMap)
{
    size_t width = static_cast<size_t>(bmp.width);
    for (int32_t y = 0; y < bmp.height; ++y) {
        const uint8_t* source = bmp.rowFromTop(y);
        uint8_t* row = destination + static_cast<size_t>(y) * width;
        // With offset 0 the map is the identity, so a plain copy gives the same pixels.
        if (bandOffset == 0) {
            std::copy(source, source + width, row);
        } else {
            std::transform(source, source + width, row, [bandMap](uint8_t p) { return bandMap[p]; });
        }
    }
}

// The picture row (from the top) that destination row y shows; a one-row
// destination shows the top row.
int32_t scaledSourceRow(int32_t y, int32_t destinationHeight, int32_t sourceHeight)
{
    if (destinationHeight == 1) {
        return 0;
    }
    int32_t row = static_cast<int32_t>(y * (sourceHeight - 0.001f) / (destinationHeight - 1));
    // Going from 200 to 400 rows, y = 399 gives 199.999 and truncates to row 199. The min covers a
    // float result that rounds up to sourceHeight, which would read past the picture.
    return std::min(row, sourceHeight - 1);
}

// Nearest-neighbour scaling with the single-precision stepping of the game:
// with this step the last column of an enlarged row is not written.
void scaleRows(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, const QmBmp& bmp,
               const uint8_t* bandMap)
{
    // For 320 to 640 columns the step is about 0.50088. Column 638 reads source column 319, but at
    // column 639 sourceX is about 320.06, so the loop's second test ends the row and that pixel
    // keeps its old value.
    float step = (bmp.width - 0.001f) / (destinationWidth - 1) + 0.0001f;
    float sourceWidth = static_cast<float>(bmp.width);
    for (int32_t y = 0; y < destinationHeight; ++y) {
        const uint8_t* source = bmp.rowFromTop(scaledSourceRow(y, destinationHeight, bmp.height));
        uint8_t* row = destination + static_cast<size_t>(y) * destinationWidth;
        float sourceX = 0.0f;
        for (int32_t x = 0; x < destinationWidth && sourceX < sourceWidth; ++x) {
            row[x] = bandMap[source[static_cast<int32_t>(sourceX)]];
            sourceX += step;
        }
    }
}

std::string formatName(const std::string& prefix, const char* kind, int id)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%s%d.bgz", kind, id);
    return prefix + suffix;
}

} // namespace

std::string QmVideo::renderSizeFilePrefix() const
{
    for (const FolderSize& size : kFolderSizes) {
        // The width alone decides the match; the height in the name comes from the table. Width
        // 320 gives "data320x200/320x200_".
        if (size.width == width) {
            char prefix[48];
            std::snprintf(prefix, sizeof prefix, "data%dx%d/%dx%d_", size.width, size.height, size.width, size.height);
            return prefix;
        }
    }
    return {};
}

const char* QmVideo::fontFileForHeight(int32_t renderHeight)
{
    // The limit itself still takes the small font: heights 200 and 300 use it, 480 and up use the
    // large one.
    return renderHeight > kSmallFontMaximumHeight ? kFontFile : kSmallFontFile;
}

void QmVideo::loadBitmapsAndPalettes()
{
    smallFont = readBmp(kSmallFontFile);
    font = readBmp(fontFileForHeight(height));
    heads = readBmp(kHeadsFile);
    std::string prefix = renderSizeFilePrefix();
    // The fonts and heads above do not depend on the render size, so they are loaded even when
    // there is no folder for it.
    if (prefix.empty()) {
        return;
    }
    for (int slot = 1; slot <= kSpecialPaletteSlots; ++slot) {
        // Slots count from 1 but the suffix table from 0. A slot whose file does not parse keeps
        // its earlier colours.
        readBmpPalette(prefix + kSpecialPaletteSuffixes[slot - 1] + ".bgz", specialPalettes[slot]);
    }
}

void QmVideo::loadBackground(int16_t resourceId)
{
    // A new background ends any alternation of special palettes, even if the load below is
    // refused.
    alternation = 0;
    if (!spendPixels(static_cast<int64_t>(width) * height)) {
        return;
    }
    if (resourceId >= kFirstHiResBackground && resourceId <= kLastHiResBackground) {
        loadHiResBackground(resourceId, hiResWorkPage());
        // The colours are not shown yet: the next applyPaletteEffects copies them, so the palette
        // changes with a display update and not while the page is being filled.
        bgPalettePending = 1;
        return;
    }
    // A classic background goes to page 0 of both sets, each at its own
    // size; its palette is not used.
    char name[32];
    // The number is padded to three digits, so id 7 reads "file007.bgz".
    std::snprintf(name, sizeof name, "file%03d.bgz", resourceId);
    std::vector<uint8_t> file = engine.resourceFiles.loadGzipFile(name);
    std::optional<QmBmp> bmp = parseBmp(file);
    if (!bmp) {
        return;
    }
    // Offset 0 keeps the picture's own colour indices, so it appears in whatever the displayed
    // palette holds for them.
    blitBmp(renderPages[0].data(), width, height, *bmp, 0);
    blitBmp(classicPages[0].data(), kClassicWidth, kClassicHeight, *bmp, 0);
}

void QmVideo::loadHiResBackground(int16_t resourceId, uint8_t* destination)
{
    reservedZero = 0;
    // Cleared before the early return, so that flags from the previous background cannot select
    // palettes that do not belong to this one.
    tPresent = 0;
    pPresent = 0;
    std::string prefix = renderSizeFilePrefix();
    if (prefix.empty()) {
        return;
    }
    std::vector<uint8_t> file = engine.resourceFiles.loadGzipFile(formatName(prefix, "e", resourceId));
    std::optional<QmBmp> background = parseBmp(file);
    // Without a background picture the page and backgroundPalette stay as they were, but the two
    // extra palettes are still looked up.
    if (background) {
        background->copyPalette(backgroundPalette);
    }
    tPresent = readBmpPalette(formatName(prefix, "t", resourceId), tPalette) ? 1 : 0;
    pPresent = readBmpPalette(formatName(prefix, "p", resourceId), pPalette) ? 1 : 0;
    if (background) {
        blitBmp(destination, width, height, *background, kBackgroundBandOffset);
    }
}

// Returns false and leaves destination untouched when the file does not parse; loadHiResBackground
// turns the result into its presence flags.
bool QmVideo::readBmpPalette(const std::string& name, Palette& destination)
{
    std::vector<uint8_t> file = engine.resourceFiles.loadGzipFile(name);
    std::optional<QmBmp> bmp = parseBmp(file);
    if (!bmp) {
        return false;
    }
    bmp->copyPalette(destination);
    return true;
}

QmBitmap QmVideo::readBmp(const std::string& name)
{
    QmBitmap bitmap;
    std::vector<uint8_t> file = engine.resourceFiles.loadGzipFile(name);
    std::optional<QmBmp> bmp = parseBmp(file);
    if (!bmp) {
        // The fallback is one pixel of colour 0, so the bitmap's size and its pixel buffer still
        // agree.
        bitmap.width = bitmap.height = 1;
        bitmap.pixels.assign(1, 0);
        return bitmap;
    }
    bitmap.width = bmp->width;
    bitmap.height = bmp->height;
    bitmap.pixels.assign(static_cast<size_t>(bmp->width) * static_cast<size_t>(bmp->height), 0);
    blitBmp(bitmap.pixels.data(), bitmap.width, bitmap.height, *bmp, 0);
    return bitmap;
}

void QmVideo::blitBmp(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, const QmBmp& bmp,
                      int bandOffset)
{
    if (destinationWidth <= 0 || destinationHeight <= 0) {
        return;
    }
    std::array<uint8_t, 256> bandMap;
    for (int p = 0; p < 256; ++p) {
        // With offset 16, values 0-111 become 16-127 and 112-223 become 144-255, which leaves 0-15
        // and 128-143 to the classic colours. Values from 224 wrap around in the byte: 224 + 48 =
        // 272 becomes 16.
        bandMap[p] = static_cast<uint8_t>(p + (p / kBandSize + 1) * bandOffset);
    }
    // copyRows takes the bitmap's width as the row length of the destination, so it is valid only
    // when both sizes match.
    if (bmp.width == destinationWidth && bmp.height == destinationHeight) {
        copyRows(destination, bmp, bandOffset, bandMap.data());
    } else {
        scaleRows(destination, destinationWidth, destinationHeight, bmp, bandMap.data());
    }
}
