// The render-size filler against a plain per-pixel model of the same rules
// kept here: one pixel at a time, the floats stored where the filler stores
// them, no clipping shortcuts. At a fractional scale (1152x720, scale 3.6) the
// page coordinates of the classic ones are not whole numbers, so every
// truncation shows. The pages are compared after every draw, so that a
// failure names the draw that broke.

#include "VideoFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace {

using qmdata::GroupChild;
using qmdata::ShapeVertex;

// The render-size filler written pixel by pixel.
class PixelModel {
public:
    // Keeps references to page 0 and the segment, so both must outlive the model and later changes
    // to them are seen. The work page is the caller's own buffer, which lets model and filler draw
    // side by side.
    PixelModel(const QmVideo& video, std::vector<uint8_t>& workPage)
        : page(workPage), pageZero(video.renderPages[0]), segment(video.partPolygons), width(video.width),
          height(video.height), scaleX(video.scaleX), scaleY(video.scaleY)
    {
    }

    // Polygons, points and groups of polygons and points.
    void drawShape(uint16_t offset, int x, int y, int zoom, uint8_t colour)
    {
        // The polygon test comes first: 0xC2 is a polygon although its low six bits are 2, while
        // 0x02 is a group. Other first bytes draw nothing. A group does not use the colour passed
        // in.
        const uint8_t first = segment[offset];
        if (first >= 0xC0) {
            drawPolygon(offset, x, y, zoom, colour);
        } else if ((first & 0x3F) == 2) {
            drawGroup(offset, x, y, zoom);
        }
    }

private:
    // Vertices follow a four-byte header (type and colour, box width, box height, count) as x, y
    // byte pairs.
    int vx(uint16_t offset, int i) const { return segment[offset + 4u + 2u * static_cast<unsigned>(i)]; }
    int vy(uint16_t offset, int i) const { return segment[offset + 5u + 2u * static_cast<unsigned>(i)]; }

    void drawGroup(uint16_t offset, int x, int y, int zoom)
    {
        // Origin and child offsets are scaled and truncated separately. With origin 3, child 4 and
        // zoom 32 the child lands at -1 + 2 = 1, whereas scaling the difference would give 0.
        x -= (segment[offset + 1] * zoom) >> 6;
        y -= (segment[offset + 2] * zoom) >> 6;
        const int children = segment[offset + 3] + 1;
        unsigned at = offset + 4u;
        for (int i = 0; i < children; ++i) {
            // High byte first. The top bit says that two colour bytes follow; the other 15 bits
            // are half the child's offset, so 0x8010 means offset 0x20 with colour bytes.
            const unsigned word = static_cast<unsigned>(segment[at] << 8 | segment[at + 1]);
            const int childX = x + ((segment[at + 2] * zoom) >> 6);
            const int childY = y + ((segment[at + 3] * zoom) >> 6);
            at += 4;
            // The high bit makes drawPolygon take the colour stored in the shape itself.
            uint8_t colour = 0xFF;
            if (word & 0x8000) {
                const uint8_t colourByte = segment[at];
                const uint8_t code = segment[at + 1];
                // Step past the colour bytes before any exit below, or a skipped child would leave
                // the next one read from the wrong place.
                at += 2;
                colour = colourByte & 0x7F;
                if (colourByte & 0x80) {
                    if (code == 79 || code == 74) {
                        return; // the Heads overlay (1x1 here: nothing) ends the group
                    }
                    // These codes drop just this child; the group goes on.
                    if (code == 80 || code == 77) {
                        continue;
                    }
                }
            }
            drawShape(static_cast<uint16_t>((word & 0x7FFF) * 2), childX, childY, zoom, colour);
        }
    }

    void plot(int index, uint8_t colour)
    {
        const size_t at = static_cast<size_t>(index);
        // Translucent sets the high bit, so 0x04 becomes 0x84 and 0x83 stays; reveal copies the
        // same pixel of page 0.
        if (colour == 0x10) {
            page[at] = static_cast<uint8_t>(page[at] | 0x80);
        } else if (colour == 0x11) {
            page[at] = pageZero[at];
        } else {
            page[at] = colour;
        }
    }

    void drawPoint(uint8_t colour, int x, int y)
    {
        // Rounds the scale up to whole pixels: 3.6 gives a 4x4 block, 4 gives 4x4 and 1 gives a
        // single pixel.
        const int blockWidth = static_cast<int>(scaleX + 0.999);
        const int blockHeight = static_cast<int>(scaleY + 0.999);
        // The row is cut to a whole number before the multiplication, the column after the sum. At
        // 1152x720, (11, 1) gives 3 * 1152 + 39.6, so pixel 3495.
        const int start = static_cast<int>(static_cast<int>(y * scaleY) * width + x * scaleX);
        // A point does not go through plot: translucent becomes plain colour 1, and reveal fills
        // the whole block with the one page 0 pixel at its start.
        if (colour == 0x10) {
            colour = 1;
        } else if (colour == 0x11) {
            colour = pageZero[static_cast<size_t>(start)];
        }
        // No clipping is needed: at scale 3.6 the block for (319, 199) starts at column 1148, row
        // 716 and ends exactly at the page's edges.
        for (int r = 0; r < blockHeight; ++r) {
            for (int c = 0; c < blockWidth; ++c) {
                page[static_cast<size_t>(start + r * width + c)] = colour;
            }
        }
    }

    void drawPolygon(uint16_t offset, int x, int y, int zoom, uint8_t colour)
    {
        if (colour & 0x80) {
            colour = segment[offset] & 0x3F;
        }
        const int boxWidth = segment[offset + 1];
        const int boxHeight = segment[offset + 2];
        const int n = segment[offset + 3];
        // This box and vertex count mark a point. Zoom plays no part, and the position is checked
        // in classic 320x200 coordinates.
        if (boxWidth == 0 && boxHeight == 1 && n == 4) {
            if (x >= 0 && x <= 319 && y >= 0 && y <= 199) {
                drawPoint(colour, x, y);
            }
            return;
        }
        // Truncated twice: a box 25 wide at zoom 64 has a half width of 12.
        const int halfW = ((boxWidth * zoom) >> 6) / 2;
        const int halfH = ((boxHeight * zoom) >> 6) / 2;
        const int x0 = x - halfW;
        const int y0 = y - halfH;
        // Also keeps the first row on or above the last page row, since y0 is at most 199; the
        // fill loop relies on that.
        if (x0 > 319 || x + halfW < 0 || y0 > 199 || y + halfH < 0) {
            return;
        }
        // The cast truncates towards zero, so at scale 3.6 an x0 of -1 becomes -3, not -4.
        const int pageX0 = static_cast<int>(x0 * scaleX);
        int row = static_cast<int>(y0 * scaleY);
        const float kx = scaleX * zoom / 64;
        const float ky = scaleY * zoom / 64;
        // Extra reach of the forward edge at scales above 1. At scale 4 it is 3.999, so an edge at
        // column 40 fills up to 44.
        const double widen = scaleX > 1 ? scaleX - 1 + 0.999 : 0;
        // Two edges walk the outline: one back from the last vertex, one forward from the first.
        // Both start on a whole column and gather fractions from there.
        float xBack = static_cast<float>(static_cast<int>(pageX0 + vx(offset, n - 1) * kx));
        float xFwd = static_cast<float>(static_cast<int>(pageX0 + vx(offset, 0) * kx));
        float yAcc = 0;
        const int pairs = (n - 2) / 2;
        int k = n - 1;
        int f = 1;
        for (int pair = 0; pair < pairs; ++pair) {
            // The strip's height comes from the backward edge alone; the y of the forward vertices
            // is never read.
            float h = (vy(offset, k - 1) - vy(offset, k)) * ky;
            // Lets a fraction at the bottom fill one more line: a last strip 7.2 high gives 8
            // lines.
            if (pair == pairs - 1) {
                h = static_cast<float>(h + 0.999);
            }
            h = h + yAcc;
            const int lines = static_cast<int>(h);
            // The fraction carries over: two strips of 3.6 give 3 lines, then 4, because 3.6 + 0.6
            // is 4.2. A negative height gives no lines and leaves both edges where they are.
            yAcc = h - static_cast<float>(lines);
            float stepB = (vx(offset, k - 1) - vx(offset, k)) * kx;
            float stepF = (vx(offset, f) - vx(offset, f - 1)) * kx;
            if (lines != 0) {
                stepB = stepB / static_cast<float>(lines);
                stepF = stepF / static_cast<float>(lines);
            }
            // Advance before the early continue, so that a flat strip also moves on to the next
            // pair of vertices.
            --k;
            ++f;
            // A strip without lines moves both edges by their full, undivided step at once.
            if (lines == 0) {
                xBack = xBack + stepB;
                xFwd = xFwd + stepF;
                continue;
            }
            for (int line = 0; line < lines; ++line) {
                // Rows above the page are not drawn, but the edges still step through them.
                if (row >= 0) {
                    int xa = static_cast<int>(xBack + 0.5);
                    int xb = static_cast<int>(xFwd + 0.5 + widen);
                    // Swapped after rounding, so the extra reach stays with the forward edge even
                    // when it is on the left: at scale 4, back 100 and forward 80 fill 84 to 100.
                    if (xa > xb) {
                        std::swap(xa, xb);
                    }
                    xa = std::max(xa, 0);
                    xb = std::min(xb, width - 1);
                    if (xa < width && xb >= 0) {
                        for (int px = xa; px <= xb; ++px) {
                            plot(row * width + px, colour);
                        }
                    }
                }
                xBack = xBack + stepB;
                ++row;
                xFwd = xFwd + stepF;
                // Rows only grow, so nothing further down the outline can reach the page again.
                if (row >= height) {
                    return;
                }
            }
        }
    }

    std::vector<uint8_t>& page;
    const std::vector<uint8_t>& pageZero;
    const QmVideo::PolygonSegment& segment;
    int width;
    int height;
    float scaleX;
    float scaleY;
};

// One draw, as a failure reports it.
struct Draw {
    uint16_t shape;
    // Plain ints for the model; the test casts them to 16 bits for the filler. The ranges in draw
    // fit those types, so both get the same values.
    int x;
    int y;
    int zoom;
    uint8_t colour;
};

std::string describe(int index, const Draw& d)
{
    std::ostringstream out;
    // The cast prints the colour as a number instead of a character; hex comes last because it
    // sticks to the stream.
    out << "draw " << index << ": shape at " << d.shape << ", centre (" << d.x << ", " << d.y << "), zoom " << d.zoom
        << ", colour 0x" << std::hex << int(d.colour);
    return out.str();
}

class RandomShapeSet {
public:
    explicit RandomShapeSet(uint32_t seed) : rng(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    uint8_t byte() { return static_cast<uint8_t>(between(0, 255)); }

    qmdata::Bytes polygon()
    {
        const uint8_t boxWidth = static_cast<uint8_t>(between(0, 120));
        const uint8_t boxHeight = static_cast<uint8_t>(between(0, 120));
        std::vector<ShapeVertex> vertices(static_cast<size_t>(2 * between(2, 10)));
        for (ShapeVertex& v : vertices) {
            v.x = static_cast<uint8_t>(between(0, boxWidth));
            v.y = static_cast<uint8_t>(between(0, boxHeight));
        }
        // Mostly a top-to-bottom outline: vertex i and n-1-i on the same row.
        if (between(0, 3) != 0) {
            // Three polygons in four get sorted, paired rows, so their strips run downwards. The
            // rest keep random rows, where a strip may have a negative height.
            const size_t n = vertices.size();
            std::vector<int> rows(n / 2);
            for (int& r : rows) {
                r = between(0, boxHeight);
            }
            std::sort(rows.begin(), rows.end());
            for (size_t i = 0; i < n / 2; ++i) {
                vertices[i].y = vertices[n - 1 - i].y = static_cast<uint8_t>(rows[i]);
            }
        }
        return qmdata::polygonShape(static_cast<uint8_t>(between(0, 63)), boxWidth, boxHeight, vertices);
    }

    qmdata::Bytes group(const std::vector<uint16_t>& children)
    {
        const uint8_t codes[] = {12, 74, 77, 79, 80};
        std::vector<GroupChild> list(static_cast<size_t>(between(1, 6)));
        for (GroupChild& child : list) {
            // Children come from the given list, which must not be empty. The test passes polygons
            // and points, so groups do not nest and the model's recursion ends.
            child.position = children[static_cast<size_t>(between(0, static_cast<int>(children.size()) - 1))];
            child.x = byte();
            child.y = byte();
            child.hasColour = between(0, 1) == 1;
            child.colour = byte();
            // A third of the codes come from the list, so that the ones that end a group or skip a
            // child turn up often.
            child.headsCode = between(0, 2) == 0 ? codes[between(0, 4)] : byte();
        }
        return qmdata::groupShape(byte(), byte(), list);
    }

    // Mostly shapes about the page's size; some at large zooms far off the
    // page, whose edges are large floats when they cross it.
    // Two draws in five are groups.
    Draw draw(const std::vector<uint16_t>& leaves, const std::vector<uint16_t>& groups)
    {
        const uint8_t colours[] = {QmVideo::kColourTranslucent, QmVideo::kColourReveal, QmVideo::kColourOwn,
                                   static_cast<uint8_t>(between(0, 0x7F))};
        const std::vector<uint16_t>& from = between(1, 5) <= 2 ? groups : leaves;
        const uint16_t shape = from[static_cast<size_t>(between(0, static_cast<int>(from.size()) - 1))];
        const uint8_t colour = colours[between(0, 3)];
        const int pick = between(1, 100);
        if (pick <= 70) {
            return {shape, between(-80, 400), between(-80, 280), between(8, 192), colour};
        }
        if (pick <= 85) {
            return {shape, between(-400, 720), between(-300, 500), between(192, 4096), colour};
        }
        return {shape, between(-32768, 32767), between(-32768, 32767), between(4096, 65535), colour};
    }

private:
    std::mt19937 rng;
};

struct RenderSize {
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, const RenderSize& size)
{
    return out << size.width << "x" << size.height;
}

class ReferenceFiller : public ::testing::TestWithParam<RenderSize> {};

TEST_P(ReferenceFiller, RenderSizeFillerMatchesThePerPixelModelAfterEveryDraw)
{
    constexpr int kDraws = 600;
    qmtest::VideoBench bench(GetParam().height);
    QmVideo& video = bench.video;
    // Stops at once if the bench built another size than the case names, since the model takes its
    // size from the video.
    ASSERT_EQ(video.width, GetParam().width);
    ASSERT_EQ(video.height, GetParam().height);

    // The same seed for both sizes, so they draw the same shapes in the same order.
    RandomShapeSet random(36u);
    std::vector<uint16_t> leaves;
    for (int i = 0; i < 120; ++i) {
        leaves.push_back(bench.add(random.polygon()));
    }
    for (int i = 0; i < 8; ++i) {
        leaves.push_back(bench.add(qmdata::pointShape(random.byte())));
    }
    std::vector<uint16_t> groups;
    for (int i = 0; i < 30; ++i) {
        groups.push_back(bench.add(random.group(leaves)));
    }

    // Page 0 carries a pattern for the reveal colour; the work page another.
    for (size_t i = 0; i < video.renderPages[0].size(); ++i) {
        // Neighbouring pixels differ, so a reveal copied from one pixel aside shows. On the work
        // page every fifth pixel already has the high bit that translucent sets.
        video.renderPages[0][i] = static_cast<uint8_t>(i * 7 + i / 1000);
        video.renderPages[2][i] = static_cast<uint8_t>(i % 5 == 0 ? 0x83 : 0x04);
    }
    video.selectPage(2);
    // Copied after the pattern is written: filler and model must start from equal pages.
    std::vector<uint8_t> expected = video.renderPages[2];
    PixelModel reference(video, expected);

    int changingDraws = 0;
    for (int i = 0; i < kDraws; ++i) {
        const std::vector<uint8_t> before = expected;
        const Draw d = random.draw(leaves, groups);
        video.drawShapeHiRes(d.shape, static_cast<int16_t>(d.x), static_cast<int16_t>(d.y),
                             static_cast<uint16_t>(d.zoom), d.colour);
        reference.drawShape(d.shape, d.x, d.y, d.zoom, d.colour);
        const std::vector<uint8_t>& got = video.renderPages[2];
        // FAIL leaves the test, so the first wrong draw is reported and later ones cannot blur it.
        if (got != expected) {
            size_t at =
                static_cast<size_t>(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
            size_t differing = 0;
            for (size_t p = 0; p < got.size(); ++p) {
                differing += got[p] != expected[p];
            }
            FAIL() << describe(i, d) << ": " << differing << " pixels differ, the first at ("
                   << at % static_cast<size_t>(video.width) << ", " << at / static_cast<size_t>(video.width)
                   << "): " << int(got[at]) << ", want " << int(expected[at]);
        }
        // Counts the draws that changed something; if nearly all missed the page, the comparison
        // would prove little.
        changingDraws += expected != before;
    }
    // A good share of the draws shows on the page.
    EXPECT_GT(changingDraws, kDraws / 3);
}

// 1152x720 (scale 3.6: the float steps round at every addition) and 1280x800.
INSTANTIATE_TEST_SUITE_P(RenderSizes, ReferenceFiller, ::testing::Values(RenderSize{1152, 720}, RenderSize{1280, 800}),
                         [](const ::testing::TestParamInfo<RenderSize>& info) {
                             return "Height" + std::to_string(info.param.height);
                         });

} // namespace
