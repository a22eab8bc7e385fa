/*
 * Draws text and the heads picture by scaling bitmap cells with nearest-pixel sampling. Text goes
 * to two work pages at once, the scaled high-resolution page and the classic page, so both show
 * the same string; the heads go to the high-resolution page only. Positions arrive in classic
 * units and are multiplied by scaleX and scaleY for the larger page. Strings and heads first ask
 * spendPixels for their cost and stop drawing when it refuses.
 */
#include "QmVideo.h"

#include "QmEngine.h"
#include "QmResources.h"

namespace {

// Fonts are grids of 16 x 16 glyph cells.
constexpr int kGlyphGrid = 16;
// A text line and a character cell are 8 classic pixels.
constexpr int kCellSize = 8;

constexpr uint16_t kPartHeadsLowerHalf = QmEngine::kPart16002;

// Where one glyph lands on a page: its top-left pixel, its size in page
// pixels and the source step along a glyph row.
struct GlyphPlacement {
    int left;
    int top;
    int rows;
    float step;
};

// Draws one glyph of a font into a page, clipped to the page: each ink
// (non-zero) pixel of the glyph sets the page pixel to the colour.
void drawGlyph(const QmBitmap& font, uint8_t code, const GlyphPlacement& at, uint8_t* page, int pageWidth,
               int pageHeight, uint8_t colour)
{
    int cellWidth = font.width / kGlyphGrid;
    int cellHeight = font.height / kGlyphGrid;
    // A font less than 16 pixels wide or high has empty cells, so nothing is drawn.
    if (cellWidth == 0 || cellHeight == 0 || at.rows <= 0) {
        return;
    }
    // The high four bits of the code pick the grid row, the low four the column: 0x41 is row 4,
    // column 1, which in a 128-pixel-wide font of 8 x 8 cells starts at offset 4 * 8 * 128 + 8 =
    // 4104.
    const uint8_t* cell = font.pixels.data() + static_cast<size_t>(code >> 4) * cellHeight * font.width +
                          static_cast<size_t>(code & 15) * cellWidth;
    float sourceWidth = static_cast<float>(cellWidth);
    for (int r = 0; r < at.rows; ++r) {
        int y = at.top + r;
        if (y < 0) {
            continue;
        }
        if (y >= pageHeight) {
            break;
        }
        const uint8_t* glyphRow = cell + static_cast<size_t>(r * cellHeight / at.rows) * font.width;
        uint8_t* pageRow = page + static_cast<size_t>(y) * pageWidth;
        int x = at.left;
        for (float sourceX = 0.0f; sourceX < sourceWidth && x < pageWidth; sourceX += at.step, ++x) {
            if (x >= 0 && glyphRow[static_cast<int>(sourceX)] != 0) {
                pageRow[x] = colour;
            }
        }
    }
}

} // namespace

void QmVideo::drawString(uint16_t textId, int16_t column, int16_t y, uint8_t colour)
{
    const std::string& text = lookupText(textId);
    int x = column;
    int line = y;
    // A glyph on both page sets.
    const int64_t glyphPixels =
        static_cast<int64_t>(kCellSize * scaleX + 1) * static_cast<int64_t>(kCellSize * scaleY + 1) +
        kCellSize * kCellSize;
    for (size_t i = 0; i < text.size(); ++i) {
        // A line break is either a real line feed or the two characters backslash and n; the
        // second form needs one extra step of i to skip the n.
        bool escapedLineFeed = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
        if (text[i] == '\n' || escapedLineFeed) {
            i += escapedLineFeed ? 1 : 0;
            x = column;
            line += kCellSize;
            continue;
        }
        // The charge comes before drawing because drawChar makes none itself; on refusal the rest
        // of the string is dropped.
        if (!spendPixels(glyphPixels)) {
            return;
        }
        drawChar(static_cast<uint8_t>(text[i]), x, line, colour);
        ++x;
    }
}

// Columns count from 1, so column 1 lands at pixel 0, while y is in classic pixels, not text
// lines.
void QmVideo::drawChar(uint8_t code, int column, int y, uint8_t colour)
{
    int cellWidth = font.width / kGlyphGrid;
    int columns = static_cast<int>(kCellSize * scaleX + 0.5f);
    if (columns > 0) {
        // The small addition to the step makes the last sum pass the cell's edge, so rounding
        // can't add a column: 8 source pixels over 3 columns sample at 0, 2.6668 and 5.3336, then
        // stop at 8.0004.
        GlyphPlacement hiRes{static_cast<int>((kCellSize * column - kCellSize) * scaleX), static_cast<int>(scaleY * y),
                             static_cast<int>(kCellSize * scaleY + 0.5f),
                             static_cast<float>(cellWidth) / columns + 0.0001f};
        drawGlyph(font, code, hiRes, hiResWorkPage(), width, height, colour);
    }
    int smallCellWidth = smallFont.width / kGlyphGrid;
    GlyphPlacement classic{kCellSize * column - kCellSize, y, kCellSize, smallCellWidth * 0.125f + 0.0001f};
    drawGlyph(smallFont, code, classic, classicWorkPage(), kClassicWidth, kClassicHeight, colour);
}

// The sheet holds 2 x 2 quadrants: the flag picks the side and the current part the upper or lower
// half. Only the left half and top three quarters of a quadrant are drawn, with pixel value 0 left
// transparent.
void QmVideo::drawHeadsOverlay(int16_t x, int16_t y, bool right)
{
    // The quadrant, and of it the area that is drawn.
    int quadrantWidth = heads.width / 2;
    int quadrantHeight = heads.height / 2;
    int quadrantLeft = right ? quadrantWidth : 0;
    int quadrantTop = engine.currentPart == kPartHeadsLowerHalf ? quadrantHeight : 0;
    float sourceWidth = quadrantWidth / 2.0f;
    int sourceRows = static_cast<int>(quadrantHeight * 0.75f);

    // Drawn at a quarter of its pixel size in classic units.
    int left = static_cast<int>(x * scaleX - 3 * scaleX);
    int top = static_cast<int>(y * scaleY - 6 * scaleY);
    // For a 256 x 256 quadrant the source is 128 x 192, or 32 x 48 classic units, giving 128 x 192
    // page pixels at scale 4.
    int destinationWidth = static_cast<int>(scaleX * static_cast<int>(sourceWidth / 4) + 0.5f);
    int destinationHeight = static_cast<int>(scaleY * (sourceRows / 4) + 0.5f);
    if (destinationWidth <= 0 || destinationHeight <= 0 || left >= width || left + destinationWidth < 0) {
        return;
    }

    float step = sourceWidth / destinationWidth + 0.0001f;
    float sourceEnd = sourceWidth;
    // Overhang on the right shortens the source by one step for each column lost, so the scale
    // stays the same.
    if (left + destinationWidth > width) {
        sourceEnd -= (left + destinationWidth - width) * step;
    }
    int firstColumn = left;
    float firstSourceX = 0.0f;
    // A negative left starts inside the source instead: at -5 the first five steps are skipped and
    // drawing begins at page column 0.
    if (left < 0) {
        firstColumn = 0;
        firstSourceX = -left * step;
    }

    // The charge covers the full destination size, even when part of it is clipped.
    if (!spendPixels(static_cast<int64_t>(destinationHeight) * destinationWidth)) {
        return;
    }
    uint8_t* page = hiResWorkPage();
    const uint8_t* quadrant = heads.pixels.data() + static_cast<size_t>(quadrantTop) * heads.width + quadrantLeft;
    for (int r = 0; r < destinationHeight; ++r) {
        int row = top + r;
        if (row < 0) {
            continue;
        }
        if (row >= height) {
            break;
        }
        const uint8_t* source = quadrant + static_cast<size_t>(r * sourceRows / destinationHeight) * heads.width;
        uint8_t* pageRow = page + static_cast<size_t>(row) * width;
        int column = firstColumn;
        for (float sourceX = firstSourceX; sourceX < sourceEnd && column < width; sourceX += step, ++column) {
            uint8_t pixel = source[static_cast<int>(sourceX)];
            if (pixel != 0) {
                pageRow[column] = pixel;
            }
        }
    }
}
