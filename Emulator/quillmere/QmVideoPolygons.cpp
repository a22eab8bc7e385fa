// The two polygon rasterisers: the classic 16.16 fixed-point filler on the
// 320x200 pages and the single-precision filler on the render-size pages, with
// the shape walk (polygons, points, groups) they share.

#include "QmVideo.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Shape format.
constexpr uint8_t kPolygonMarker = 0xC0;    // first byte 0xC0 + colour
constexpr uint8_t kPolygonColourMask = 0x3F;
constexpr uint8_t kShapeKindMask = 0x3F;    // low six bits of a non-polygon's first byte
constexpr uint8_t kGroupKind = 2;
constexpr uint32_t kPolygonHeaderSize = 4;  // marker, width, height, vertex count
constexpr uint32_t kGroupHeaderSize = 4;    // kind, x offset, y offset, children - 1
constexpr uint32_t kChildSize = 4;          // word, x, y
constexpr uint32_t kChildColourSize = 2;    // colour byte, Heads code
constexpr uint16_t kChildHasColour = 0x8000;
constexpr uint16_t kChildPositionMask = 0x7FFF;
constexpr uint8_t kChildColourMask = 0x7F;

// Colours.
constexpr uint8_t kUseOwnColour = 0x80;     // a colour with bit 7 set: the polygon's own
constexpr uint8_t kTranslucentBit = 0x80;   // or-ed into pixels by the translucent colour
constexpr uint8_t kTranslucentPointColour = 1;

// Heads codes of group children drawn with a colour byte that has bit 7 set.
constexpr uint8_t kHeadsRightQuadrant = 79;
constexpr uint8_t kHeadsLeftQuadrant = 74;
// Children with these codes are drawn on the 320x200 page only.
constexpr uint8_t kHeadsClassicOnlyCodes[] = {80, 77};

constexpr int kZoomShift = 6; // zoom 64 is the unscaled size
constexpr int kClassicMaxX = QmVideo::kClassicWidth - 1;
constexpr int kClassicMaxY = QmVideo::kClassicHeight - 1;

// Groups may refer to groups, and bad data may make a group refer to itself:
// shapes are drawn at most kMaxGroupDepth levels below the top-level shape,
// and one draw call visits at most kMaxShapesPerDraw shapes.
constexpr int kMaxGroupDepth = 32;
constexpr int kMaxShapesPerDraw = 4096;

// Float edges of huge zooms are clamped before they become ints; every value
// that can land on a page lies well inside this range.
constexpr double kEdgeLimit = 1 << 30;

// (int) truncation toward zero of a value first clamped into the edge range.
// The operands are never NaN: every float here comes from bytes, the scale and
// divisions by non-zero line counts.
int truncateToInt(double value) { return static_cast<int>(std::min(std::max(value, -kEdgeLimit), kEdgeLimit)); }

// ---- Spans ------------------------------------------------------------------

enum class FillMode { Plain, Translucent, Reveal };

FillMode fillModeFor(uint8_t colour)
{
    if (colour == QmVideo::kColourTranslucent) {
        return FillMode::Translucent;
    }
    if (colour == QmVideo::kColourReveal) {
        return FillMode::Reveal;
    }
    return FillMode::Plain;
}

// Spans are filled with whole 16-, 8-, 4- and 2-byte stores; the last store of
// a span overlaps the one before it instead of finishing byte by byte. Each
// pixel's new value depends only on the colour, its old value or page 0, so
// writing a pixel twice gives the same page.
using Block = uint8_t __attribute__((vector_size(16)));

template <typename Word>
Word loadWord(const uint8_t* from)
{
    Word word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

template <typename Word>
void storeWord(uint8_t* to, Word word)
{
    std::memcpy(to, &word, sizeof word);
}

// The colour of a plain span in every width of store.
struct SpanColour {
    explicit SpanColour(uint8_t value)
        : block(Block{} + value), word(0x0101010101010101ull * value), byte(value)
    {
    }

    template <typename Word>
    Word as() const
    {
        if constexpr (std::is_same_v<Word, Block>) {
            return block;
        } else {
            return static_cast<Word>(word);
        }
    }

    Block block;
    uint64_t word;
    uint8_t byte;
};

// Spans at least this long are handed to the library's block operations,
// which use the widest stores of the machine; shorter ones are cheaper inline.
constexpr size_t kLibrarySpan = 512;

// memset kept out of line: inlined into a row loop, where the compiler knows
// that a span is at most a row long, it becomes a string instruction that
// starts slowly.
[[gnu::noinline]] void fillBlock(uint8_t* pixels, uint8_t colour, size_t count)
{
    std::memset(pixels, colour, count);
}

[[gnu::noinline]] void copyBlock(uint8_t* pixels, const uint8_t* source, size_t count)
{
    std::memcpy(pixels, source, count);
}

// The new value of one Word of a span at offset `at`.
template <FillMode kMode, typename Word>
[[gnu::always_inline]] inline Word wordValue(const uint8_t* pixels, const uint8_t* source, const SpanColour& colour,
                                             size_t at)
{
    if constexpr (kMode == FillMode::Plain) {
        (void)pixels;
        (void)source;
        (void)at;
        return colour.as<Word>();
    } else if constexpr (kMode == FillMode::Translucent) {
        (void)source;
        (void)colour;
        const Word bit = static_cast<Word>(SpanColour(kTranslucentBit).as<Word>());
        return static_cast<Word>(loadWord<Word>(pixels + at) | bit);
    } else {
        (void)pixels;
        (void)colour;
        return loadWord<Word>(source + at);
    }
}

// Sets the pixels of one Word of a span at offset `at`.
template <FillMode kMode, typename Word>
[[gnu::always_inline]] inline void fillWord(uint8_t* pixels, const uint8_t* source, const SpanColour& colour,
                                            size_t at)
{
    storeWord(pixels + at, wordValue<kMode, Word>(pixels, source, colour, at));
}

// A span of one to two Words: one Word at each end (they may overlap). Both
// are read before either is stored: a translucent end read back through the
// store that overlaps it would wait for that store to complete.
template <FillMode kMode, typename Word>
[[gnu::always_inline]] inline void fillEnds(uint8_t* pixels, const uint8_t* source, const SpanColour& colour,
                                            size_t count)
{
    const Word head = wordValue<kMode, Word>(pixels, source, colour, 0);
    const Word tail = wordValue<kMode, Word>(pixels, source, colour, count - sizeof(Word));
    storeWord(pixels, head);
    storeWord(pixels + count - sizeof(Word), tail);
}

// A translucent span of more than two Blocks, in 32-byte words: its last two
// words are read before the body is written (see fillEnds) and stored after it.
[[gnu::always_inline]] inline void orLongSpanWords(uint8_t* pixels, size_t count)
{
    using Wide = uint8_t __attribute__((vector_size(32)));
    constexpr size_t kWide = sizeof(Wide);
    const Wide bit = Wide{} + kTranslucentBit;
    Wide head;
    Wide tail;
    if (count <= 2 * kWide) {
        std::memcpy(&head, pixels, kWide);
        std::memcpy(&tail, pixels + count - kWide, kWide);
        head |= bit;
        tail |= bit;
        std::memcpy(pixels, &head, kWide);
        std::memcpy(pixels + count - kWide, &tail, kWide);
        return;
    }
    std::memcpy(&head, pixels + count - 2 * kWide, kWide);
    std::memcpy(&tail, pixels + count - kWide, kWide);
    head |= bit;
    tail |= bit;
    for (size_t i = 0; i < count - 2 * kWide; i += 2 * kWide) {
        Wide first;
        Wide second;
        std::memcpy(&first, pixels + i, kWide);
        std::memcpy(&second, pixels + i + kWide, kWide);
        first |= bit;
        second |= bit;
        std::memcpy(pixels + i, &first, kWide);
        std::memcpy(pixels + i + kWide, &second, kWide);
    }
    std::memcpy(pixels + count - 2 * kWide, &head, kWide);
    std::memcpy(pixels + count - kWide, &tail, kWide);
}

// The same in AVX2 stores where the machine has them (the library's memset
// uses them too), else in what the compiler makes of the 32-byte words.
__attribute__((target("avx2"))) void orLongSpanAvx2(uint8_t* pixels, size_t count) { orLongSpanWords(pixels, count); }
void orLongSpanPortable(uint8_t* pixels, size_t count) { orLongSpanWords(pixels, count); }

// Which version runs is known once the program's own initialisation runs (the
// loader's indirect functions would choose earlier, before a sanitizer's
// runtime is set up); each span then takes a direct call.
const bool machineHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

[[gnu::always_inline]] inline void orLongSpan(uint8_t* pixels, size_t count)
{
    if (machineHasAvx2) {
        orLongSpanAvx2(pixels, count);
    } else {
        orLongSpanPortable(pixels, count);
    }
}

// count (at least 1) pixels from pixels on; source is the same place on page
// 0 (only read when revealing).
template <FillMode kMode>
[[gnu::always_inline]] inline void fillSpan(uint8_t* pixels, const uint8_t* source, const SpanColour& colour,
                                            size_t count)
{
    constexpr size_t kBlock = sizeof(Block);
    if (count > 2 * kBlock) {
        if constexpr (kMode == FillMode::Translucent) {
            orLongSpan(pixels, count);
            return;
        }
        if (count > 4 * kBlock) {
            if constexpr (kMode == FillMode::Plain) {
                if (count >= kLibrarySpan) {
                    fillBlock(pixels, colour.byte, count);
                    return;
                }
            } else if constexpr (kMode == FillMode::Reveal) {
                if (count >= kLibrarySpan) {
                    copyBlock(pixels, source, count);
                    return;
                }
            }
            for (size_t i = 0; i < count - 2 * kBlock; i += 2 * kBlock) {
                fillWord<kMode, Block>(pixels, source, colour, i);
                fillWord<kMode, Block>(pixels, source, colour, i + kBlock);
            }
        } else {
            fillWord<kMode, Block>(pixels, source, colour, 0);
            fillWord<kMode, Block>(pixels, source, colour, kBlock);
        }
        fillWord<kMode, Block>(pixels, source, colour, count - 2 * kBlock);
        fillWord<kMode, Block>(pixels, source, colour, count - kBlock);
    } else if (count >= kBlock) {
        fillEnds<kMode, Block>(pixels, source, colour, count);
    } else if (count >= sizeof(uint64_t)) {
        fillEnds<kMode, uint64_t>(pixels, source, colour, count);
    } else if (count >= sizeof(uint32_t)) {
        fillEnds<kMode, uint32_t>(pixels, source, colour, count);
    } else if (count >= sizeof(uint16_t)) {
        fillEnds<kMode, uint16_t>(pixels, source, colour, count);
    } else {
        fillWord<kMode, uint8_t>(pixels, source, colour, 0);
    }
}

// Writes the spans of one polygon straight into its page, each span with
// whole-word stores for its colour effect, so that no pixel is tested on its
// own. The colour effect is a template argument: the row loops hold no
// switch.
template <FillMode kMode>
class SpanWriter {
public:
    SpanWriter(uint8_t* workPage, const uint8_t* pageZero, size_t rowLength, uint8_t spanColour)
        : page(workPage), background(pageZero), pitch(rowLength), colour(spanColour)
    {
    }

    // Pixels xa..xb (inclusive, already clipped) of a row.
    void add(int row, int xa, int xb) const
    {
        const size_t start = static_cast<size_t>(row) * pitch + static_cast<size_t>(xa);
        const size_t length = static_cast<size_t>(xb - xa) + 1;
        fillSpan<kMode>(page + start, background + start, colour, length);
    }

private:
    uint8_t* page;
    const uint8_t* background;
    size_t pitch;
    SpanColour colour;
};

// Calls walk(SpanWriter<mode>) for the colour's fill mode. Revealing page 0
// on page 0 itself changes nothing and is not walked.
template <typename Walk>
void withSpanWriter(uint8_t* workPage, const uint8_t* pageZero, size_t rowLength, uint8_t colour, Walk&& walk)
{
    switch (fillModeFor(colour)) {
    case FillMode::Plain:
        walk(SpanWriter<FillMode::Plain>(workPage, pageZero, rowLength, colour));
        break;
    case FillMode::Translucent:
        walk(SpanWriter<FillMode::Translucent>(workPage, pageZero, rowLength, colour));
        break;
    case FillMode::Reveal:
        if (workPage != pageZero) {
            walk(SpanWriter<FillMode::Reveal>(workPage, pageZero, rowLength, colour));
        }
        break;
    }
}

// ---- Shapes -----------------------------------------------------------------

// A polygon as the segment holds it; the vertices are unscaled bytes.
struct Polygon {
    uint8_t colour;
    int width;
    int height;
    int count;
    const uint8_t* vertices;

    int x(int i) const { return vertices[2 * i]; }
    int y(int i) const { return vertices[2 * i + 1]; }
    bool isPoint() const { return width == 0 && height == 1 && count == 4; }
    // Both edges are walked in pairs of vertices from the top row.
    bool isFillable() const { return count >= 4 && count % 2 == 0; }
};

// What the render-size filler does with a group child.
enum class ChildAction { Draw, Skip, EndGroup };

// The shape walk shared by both fillers. Filler provides point(x, y, colour),
// polygon(polygon, x, y, colour) and childAction(colourByte, headsCode, x, y).
template <typename Filler>
class ShapeWalker {
public:
    ShapeWalker(QmVideo& shapeVideo, Filler& shapeFiller, const QmVideo::PolygonSegment& shapeSegment, int shapeZoom)
        : video(shapeVideo), filler(shapeFiller), segment(shapeSegment), zoom(shapeZoom)
    {
    }

    // Every visit costs a unit of the turn's work, also one that goes too
    // deep; once the shape cap is reached no open group walks its remaining
    // children.
    void draw(uint32_t offset, int x, int y, uint8_t colour, int depth)
    {
        if (!video.spendWork(1) || depth > kMaxGroupDepth || shapesLeft <= 0 || !inSegment(offset, 1)) {
            return;
        }
        --shapesLeft;
        uint8_t first = segment[offset];
        if (first >= kPolygonMarker) {
            drawPolygon(offset, x, y, colour);
        } else if ((first & kShapeKindMask) == kGroupKind) {
            drawGroup(offset, x, y, depth);
        }
    }

private:
    bool inSegment(uint32_t offset, uint32_t size) const
    {
        return offset <= segment.size() && size <= segment.size() - offset;
    }

    int scale(int value) const { return (value * zoom) >> kZoomShift; }

    void drawPolygon(uint32_t offset, int x, int y, uint8_t colour)
    {
        if (!inSegment(offset, kPolygonHeaderSize)) {
            return;
        }
        Polygon polygon{static_cast<uint8_t>(segment[offset] & kPolygonColourMask), segment[offset + 1],
                        segment[offset + 2], segment[offset + 3], segment.data() + offset + kPolygonHeaderSize};
        if (!inSegment(offset + kPolygonHeaderSize, 2 * static_cast<uint32_t>(polygon.count))) {
            return;
        }
        if (colour & kUseOwnColour) {
            colour = polygon.colour;
        }
        if (polygon.isPoint()) {
            if (x >= 0 && x <= kClassicMaxX && y >= 0 && y <= kClassicMaxY) {
                filler.point(x, y, colour);
            }
            return;
        }
        if (polygon.isFillable()) {
            filler.polygon(polygon, x, y, colour);
        }
    }

    void drawGroup(uint32_t offset, int x, int y, int depth)
    {
        if (!inSegment(offset, kGroupHeaderSize)) {
            return;
        }
        int originX = x - scale(segment[offset + 1]);
        int originY = y - scale(segment[offset + 2]);
        int children = segment[offset + 3] + 1;
        uint32_t position = offset + kGroupHeaderSize;
        for (int i = 0; i < children; ++i) {
            if (shapesLeft <= 0 || video.workSpent() || !inSegment(position, kChildSize)) {
                return;
            }
            uint16_t word = static_cast<uint16_t>(segment[position] << 8 | segment[position + 1]);
            int childX = originX + scale(segment[position + 2]);
            int childY = originY + scale(segment[position + 3]);
            position += kChildSize;
            uint8_t colour = QmVideo::kColourOwn;
            ChildAction action = ChildAction::Draw;
            if (word & kChildHasColour) {
                if (!inSegment(position, kChildColourSize)) {
                    return;
                }
                uint8_t colourByte = segment[position];
                colour = colourByte & kChildColourMask;
                action = filler.childAction(colourByte, segment[position + 1], childX, childY);
                position += kChildColourSize;
            }
            if (action == ChildAction::EndGroup) {
                return;
            }
            if (action == ChildAction::Draw) {
                uint16_t child = static_cast<uint16_t>((word & kChildPositionMask) * 2);
                draw(child, childX, childY, colour, depth + 1);
            }
        }
    }

    QmVideo& video;
    Filler& filler;
    const QmVideo::PolygonSegment& segment;
    int zoom;
    int shapesLeft = kMaxShapesPerDraw;
};

// The bounding box of a zoomed polygon centred at (x, y), in 320x200
// coordinates, and the classic rejection test both fillers share.
struct BoundingBox {
    int halfWidth;
    int halfHeight;
    int x0;
    int y0;

    BoundingBox(const Polygon& polygon, int x, int y, int zoom)
        : halfWidth(((polygon.width * zoom) >> kZoomShift) / 2),
          halfHeight(((polygon.height * zoom) >> kZoomShift) / 2), x0(x - halfWidth), y0(y - halfHeight)
    {
    }

    bool offPage(int x, int y) const
    {
        return x0 > kClassicMaxX || x + halfWidth < 0 || y0 > kClassicMaxY || y + halfHeight < 0;
    }
};

// ---- Classic filler (320x200, 16.16 fixed point) ----------------------------

class ClassicFiller {
public:
    ClassicFiller(QmVideo& target, int shapeZoom) : video(target), zoom(shapeZoom) {}

    ChildAction childAction(uint8_t, uint8_t, int, int) const { return ChildAction::Draw; }

    void point(int x, int y, uint8_t colour)
    {
        size_t at = static_cast<size_t>(y) * QmVideo::kClassicWidth + static_cast<size_t>(x);
        uint8_t* page = video.classicWorkPage();
        if (colour == QmVideo::kColourTranslucent) {
            page[at] = kTranslucentPointColour;
        } else if (colour == QmVideo::kColourReveal) {
            page[at] = video.classicPages[0][at];
        } else {
            page[at] = colour;
        }
    }

    void polygon(const Polygon& polygon, int x, int y, uint8_t colour)
    {
        BoundingBox box(polygon, x, y, zoom);
        if (box.offPage(x, y)) {
            return;
        }
        withSpanWriter(video.classicWorkPage(), video.classicPages[0].data(), QmVideo::kClassicWidth, colour,
                       [&](const auto& spans) { walk(spans, polygon, box); });
    }

private:
    static constexpr int64_t kOne = 0x10000;
    static constexpr int64_t kBackRounding = 0x7FFF;
    static constexpr int64_t kForwardRounding = 0x8000;
    static constexpr int64_t kSteepStep = 0x10000;
    static constexpr int64_t kSteepNudge = 0x9000;

    int64_t scaled(int value) const { return (static_cast<int64_t>(value) * zoom) >> kZoomShift; }

    // 0x4000 / dy, from the table for the heights it holds.
    int64_t reciprocal(int64_t dy) const
    {
        if (dy < QmVideo::kReciprocalTableSize) {
            return video.reciprocalTable[static_cast<size_t>(dy)];
        }
        return 0x4000 / dy;
    }

    // Edges steeper than one pixel per row start part of a step ahead.
    static void nudgeSteepEdge(int64_t step, int64_t& edge)
    {
        if (step > kSteepStep) {
            edge += kSteepNudge;
        } else if (step < -kSteepStep) {
            edge -= kSteepNudge;
        }
    }

    template <typename Spans>
    void walk(const Spans& spans, const Polygon& polygon, const BoundingBox& box) const
    {
        // 64-bit edges: zooms up to 65535 overflow the 32-bit 16.16 form.
        const int64_t x0 = box.x0;
        int64_t row = box.y0;
        int pairs = (polygon.count - 2) / 2;
        int k = polygon.count - 1;
        int f = 1;
        for (int pair = 0; pair < pairs; ++pair, --k, ++f) {
            int64_t dy = scaled(polygon.y(k - 1)) - scaled(polygon.y(k));
            if (dy <= 0) {
                continue;
            }
            int64_t x1 = ((x0 + scaled(polygon.x(k))) * kOne) | kBackRounding;
            int64_t x2 = ((x0 + scaled(polygon.x(f - 1))) * kOne) | kForwardRounding;
            int64_t inverse = reciprocal(dy);
            int64_t step1 = (scaled(polygon.x(k - 1)) - scaled(polygon.x(k))) * inverse * 4;
            int64_t step2 = (scaled(polygon.x(f)) - scaled(polygon.x(f - 1))) * inverse * 4;
            nudgeSteepEdge(step1, x1);
            nudgeSteepEdge(step2, x2);
            int64_t rows = dy;
            if (row < 0) {
                // Rows above the page draw nothing; the integer edges can
                // move past them in one step.
                int64_t skipped = std::min(rows, -row);
                x1 += step1 * skipped;
                x2 += step2 * skipped;
                row += skipped;
                rows -= skipped;
            }
            // The polygon ends with the page's last row.
            const int64_t rowsOnPage = kClassicMaxY + 1 - row;
            const bool last = rows >= rowsOnPage;
            const int end = static_cast<int>(last ? kClassicMaxY + 1 : row + rows);
            if (!video.spendRows(end - row, QmVideo::kClassicWidth)) {
                return;
            }
            for (int r = static_cast<int>(row); r < end; ++r) {
                addRow(spans, r, x1 >> 16, x2 >> 16);
                x1 += step1;
                x2 += step2;
            }
            if (last) {
                return;
            }
            row += rows;
        }
    }

    template <typename Spans>
    static void addRow(const Spans& spans, int row, int64_t xa, int64_t xb)
    {
        if (xa > xb) {
            std::swap(xa, xb);
        }
        xa = std::max<int64_t>(xa, 0);
        xb = std::min<int64_t>(xb, kClassicMaxX);
        if (xa <= kClassicMaxX && xb >= 0) {
            spans.add(row, static_cast<int>(xa), static_cast<int>(xb));
        }
    }

    QmVideo& video;
    int zoom;
};

// ---- Render-size filler (single-precision floats) ---------------------------

class HiResFiller {
public:
    HiResFiller(QmVideo& target, int shapeZoom) : video(target), zoom(shapeZoom) {}

    ChildAction childAction(uint8_t colourByte, uint8_t headsCode, int x, int y)
    {
        if (!(colourByte & kUseOwnColour)) {
            return ChildAction::Draw;
        }
        if (headsCode == kHeadsRightQuadrant || headsCode == kHeadsLeftQuadrant) {
            video.drawHeadsOverlay(toCoordinate(x), toCoordinate(y), headsCode == kHeadsRightQuadrant);
            return ChildAction::EndGroup;
        }
        const bool classicOnly = std::find(std::begin(kHeadsClassicOnlyCodes), std::end(kHeadsClassicOnlyCodes),
                                           headsCode) != std::end(kHeadsClassicOnlyCodes);
        return classicOnly ? ChildAction::Skip : ChildAction::Draw;
    }

    void point(int x, int y, uint8_t colour)
    {
        video.drawPointHiRes(colour, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }

    void polygon(const Polygon& polygon, int x, int y, uint8_t colour)
    {
        BoundingBox box(polygon, x, y, zoom);
        if (box.offPage(x, y)) {
            return;
        }
        withSpanWriter(video.hiResWorkPage(), video.renderPages[0].data(), static_cast<size_t>(video.width), colour,
                       [&](const auto& spans) { walk(spans, polygon, box); });
    }

private:
    static int16_t toCoordinate(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

    // An edge advanced this many rows at most with the float sums bounded as
    // below stays well inside the clamp range of truncateToInt: each addition
    // grows |edge| + rows x |step| by a factor of at most 1 + 2^-24, so after
    // 2^20 rows by less than 7%.
    static constexpr int kUnclampedRows = 1 << 20;
    static constexpr double kUnclampedEdge = kEdgeLimit / 2;

    // Whether an edge at edge, moving by step for rows rows, with extra added
    // before truncation, stays where truncating needs no clamp.
    static bool inUnclampedRange(float edge, float step, int rows, double extra)
    {
        return std::fabs(static_cast<double>(edge)) + static_cast<double>(rows) * std::fabs(static_cast<double>(step)) +
                   std::fabs(extra) + 1.0 <=
               kUnclampedEdge;
    }

    // The float steps below are stored exactly where the rasteriser's results
    // depend on single-precision rounding: kx, ky, h after each addition,
    // yAcc, both steps and both edges are floats; the sums that give xa and xb
    // are taken in double and truncated without rounding to float first.
    template <typename Spans>
    void walk(const Spans& spans, const Polygon& polygon, const BoundingBox& box) const
    {
        const int width = video.width;
        const int height = video.height;
        const float scaleX = video.scaleX;
        const int pageX0 = truncateToInt(static_cast<float>(box.x0) * scaleX);
        int row = truncateToInt(static_cast<float>(box.y0) * video.scaleY);
        const float kx = scaleX * static_cast<float>(zoom) / 64.0f;
        const float ky = video.scaleY * static_cast<float>(zoom) / 64.0f;
        // scaleX - 0.001, taken as scaleX - 1 + 0.999 in double.
        const double widen = scaleX > 1.0f ? static_cast<double>(scaleX - 1.0f) + 0.999 : 0.0;

        const int n = polygon.count;
        Edges edges;
        edges.back = static_cast<float>(
            truncateToInt(static_cast<float>(pageX0) + static_cast<float>(polygon.x(n - 1)) * kx));
        edges.forward =
            static_cast<float>(truncateToInt(static_cast<float>(pageX0) + static_cast<float>(polygon.x(0)) * kx));
        float yAcc = 0.0f;
        const int pairs = (n - 2) / 2;
        int k = n - 1;
        int f = 1;
        for (int pair = 0; pair < pairs; ++pair) {
            float h = static_cast<float>(polygon.y(k - 1) - polygon.y(k)) * ky;
            if (pair == pairs - 1) {
                h = static_cast<float>(h + 0.999);
            }
            h = h + yAcc;
            const int lines = truncateToInt(h);
            yAcc = h - static_cast<float>(lines);
            edges.stepBack = static_cast<float>(polygon.x(k - 1) - polygon.x(k)) * kx;
            edges.stepForward = static_cast<float>(polygon.x(f) - polygon.x(f - 1)) * kx;
            if (lines != 0) {
                edges.stepBack = edges.stepBack / static_cast<float>(lines);
                edges.stepForward = edges.stepForward / static_cast<float>(lines);
            }
            --k;
            ++f;
            if (lines == 0) {
                edges.advance();
                continue;
            }
            if (lines < 0) {
                continue;
            }
            if (row >= height) {
                return;
            }
            // Rows above the page draw nothing, but the float edges still
            // move one addition per row.
            int rows = lines;
            if (row < 0) {
                const int above = static_cast<int>(std::min<int64_t>(rows, -static_cast<int64_t>(row)));
                if (!video.spendRows(above, 0)) {
                    return;
                }
                for (int line = 0; line < above; ++line) {
                    edges.advance();
                }
                row += above;
                rows -= above;
            }
            // The polygon ends with the page's last row.
            const bool last = rows >= height - row;
            const int end = last ? height : row + rows;
            if (!video.spendRows(end - row, width)) {
                return;
            }
            if (rows <= kUnclampedRows && inUnclampedRange(edges.back, edges.stepBack, rows, 0.5) &&
                inUnclampedRange(edges.forward, edges.stepForward, rows, 0.5 + widen)) {
                drawRows<false>(spans, edges, row, end, widen, width);
            } else {
                drawRows<true>(spans, edges, row, end, widen, width);
            }
            if (last) {
                return;
            }
            row = end;
        }
    }

    // Both edges of the current pair.
    struct Edges {
        float back = 0.0f;
        float forward = 0.0f;
        float stepBack = 0.0f;
        float stepForward = 0.0f;

        void advance()
        {
            back = back + stepBack;
            forward = forward + stepForward;
        }
    };

    // Rows row..end - 1 of the page (all of them on it). kClamp: the edges may
    // leave the range where truncation is defined (huge zooms).
    template <bool kClamp, typename Spans>
    static void drawRows(const Spans& spans, Edges& edges, int row, int end, double widen, int width)
    {
        float back = edges.back;
        float forward = edges.forward;
        const float stepBack = edges.stepBack;
        const float stepForward = edges.stepForward;
        for (; row < end; ++row) {
            const double xa = static_cast<double>(back) + 0.5;
            const double xb = static_cast<double>(forward) + 0.5 + widen;
            if constexpr (kClamp) {
                addRow(spans, row, truncateToInt(xa), truncateToInt(xb), width);
            } else {
                addRow(spans, row, static_cast<int>(xa), static_cast<int>(xb), width);
            }
            back = back + stepBack;
            forward = forward + stepForward;
        }
        edges.back = back;
        edges.forward = forward;
    }

    template <typename Spans>
    static void addRow(const Spans& spans, int row, int xa, int xb, int width)
    {
        if (xa > xb) {
            std::swap(xa, xb);
        }
        xa = std::max(xa, 0);
        xb = std::min(xb, width - 1);
        if (xa < width && xb >= 0) {
            spans.add(row, xa, xb);
        }
    }

    QmVideo& video;
    int zoom;
};

} // namespace

void QmVideo::drawShapeHiRes(uint16_t shape, int16_t x, int16_t y, uint16_t zoom, uint8_t colour)
{
    if (currentSegment == nullptr || renderPages[workPage].empty()) {
        return;
    }
    HiResFiller filler(*this, zoom);
    ShapeWalker<HiResFiller>(*this, filler, *currentSegment, zoom).draw(shape, x, y, colour, 0);
}

void QmVideo::drawShapeClassic(uint16_t shape, int16_t x, int16_t y, uint16_t zoom, uint8_t colour)
{
    if (currentSegment == nullptr) {
        return;
    }
    ClassicFiller filler(*this, zoom);
    ShapeWalker<ClassicFiller>(*this, filler, *currentSegment, zoom).draw(shape, x, y, colour, 0);
}

void QmVideo::drawPointHiRes(uint8_t colour, int16_t x, int16_t y)
{
    const int blockWidth = truncateToInt(scaleX + 0.999);
    const int blockHeight = truncateToInt(scaleY + 0.999);
    const int rowStart = truncateToInt(static_cast<float>(y) * scaleY) * width;
    const int start = truncateToInt(static_cast<float>(rowStart) + static_cast<float>(x) * scaleX);
    const int64_t pageSize = static_cast<int64_t>(width) * height;
    if (start < 0 || start >= pageSize) {
        return;
    }
    if (colour == kColourTranslucent) {
        colour = kTranslucentPointColour;
    } else if (colour == kColourReveal) {
        colour = renderPages[0][static_cast<size_t>(start)];
    }
    // The block stays inside the page (it never wraps into the next row).
    const int row = start / width;
    const int column = start % width;
    const int rows = std::min(blockHeight, height - row);
    const int columns = std::min(blockWidth, width - column);
    uint8_t* page = hiResWorkPage();
    for (int r = 0; r < rows; ++r) {
        std::memset(page + static_cast<size_t>(row + r) * static_cast<size_t>(width) + static_cast<size_t>(column),
                    colour, static_cast<size_t>(columns));
    }
}
