#include "VideoFixture.h"


#include <gtest/gtest.h>

#include <string>

namespace {

using qmdata::GroupChild;
using qmdata::polygonShape;
using qmdata::rectangleShape;
using qmtest::PixelBox;
using qmtest::VideoBench;

constexpr uint8_t kOwn = QmVideo::kColourOwn;

// Pixel columns and rows of a shape, inclusive.
struct Span {
    int x0, x1, y0, y1;
};

Span clipped(Span s, int width, int height)
{
    return {std::max(s.x0, 0), std::min(s.x1, width - 1), std::max(s.y0, 0), std::min(s.y1, height - 1)};
}

void expectRectangle(const PixelBox& box, Span s)
{
    EXPECT_TRUE(box.isFilledRectangle(s.x0, s.x1, s.y0, s.y1))
        << "got columns " << box.minX << ".." << box.maxX << " rows " << box.minY << ".." << box.maxY << " ("
        << box.count << " pixels), want " << s.x0 << ".." << s.x1 << " rows " << s.y0 << ".." << s.y1;
}

// A width x height rectangle at zoom 64 centred at (x, y): the classic filler
// fills columns x0..x0+width and rows y0..y0+height-1; at scale 4 the
// render-size filler fills 4*x0 .. 4*(x0+width)+4 (the forward edge is widened
// by 3.999 before truncation) and rows 4*y0 .. 4*(y0+height)-1.
struct RectangleCase {
    int width, height, x, y;
};

Span classicRectangle(const RectangleCase& c)
{
    int x0 = c.x - c.width / 2;
    int y0 = c.y - c.height / 2;
    return clipped({x0, x0 + c.width, y0, y0 + c.height - 1}, 320, 200);
}

Span scale4Rectangle(const RectangleCase& c)
{
    int x0 = 4 * (c.x - c.width / 2);
    int y0 = 4 * (c.y - c.height / 2);
    return clipped({x0, x0 + 4 * c.width + 4, y0, y0 + 4 * c.height - 1}, 1280, 800);
}

class RectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleTest, FillsExactRowsAndColumnsOnBothPageSetsAndClipsAtThePageEdges)
{
    const RectangleCase& c = GetParam();
    VideoBench bench;
    bench.draw(bench.add(rectangleShape(9, static_cast<uint8_t>(c.width), static_cast<uint8_t>(c.height))), c.x,
               c.y);
    expectRectangle(bench.classic(9), classicRectangle(c));
    expectRectangle(bench.hiRes(9), scale4Rectangle(c));
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RectangleTest,
                         ::testing::Values(RectangleCase{10, 6, 100, 50}, RectangleCase{1, 1, 160, 100},
                                           RectangleCase{40, 30, 0, 100},   // left edge
                                           RectangleCase{40, 30, 319, 100}, // right edge
                                           RectangleCase{40, 30, 160, 0},   // top edge
                                           RectangleCase{40, 30, 160, 199}, // bottom edge
                                           RectangleCase{40, 30, 0, 0}, RectangleCase{40, 30, 319, 199},
                                           RectangleCase{255, 255, 160, 100}));

TEST(PolygonFill, RenderSizeOf320x200MatchesTheClassicPageForRectangles)
{
    VideoBench bench(200);
    ASSERT_EQ(bench.video.width, 320);
    uint16_t shape = bench.add(rectangleShape(4, 17, 9));
    for (int x : {-8, 0, 33, 160, 311, 318}) {
        bench.video.fillPage(1, 0);
        bench.draw(shape, x, 60);
        int x0 = x - 8;
        Span want = clipped({x0, x0 + 17, 56, 64}, 320, 200);
        expectRectangle(bench.classic(4), want);
        expectRectangle(bench.hiRes(4), want);
    }
}

TEST(PolygonFill, ZoomScalesTheBoundingBoxAndTheVertices)
{
    struct Case {
        int zoom;
        Span classic;
        Span hiRes;
    };
    // A 10x6 rectangle centred at (100, 50): scaled sides (10*zoom)>>6, (6*zoom)>>6.
    const Case cases[] = {
        {128, {90, 110, 44, 55}, {360, 444, 176, 223}}, // kx = 8: 4*90 + 80 + 4
        {32, {98, 103, 49, 51}, {392, 416, 196, 207}},  // kx = 2, h = 6*2 + 0.999
        {96, {93, 108, 46, 54}, {372, 436, 184, 219}},  // kx = 6, h = 36.999
    };
    for (const Case& c : cases) {
        VideoBench bench;
        bench.draw(bench.add(rectangleShape(3, 10, 6)), 100, 50, c.zoom);
        SCOPED_TRACE(c.zoom);
        expectRectangle(bench.classic(3), c.classic);
        expectRectangle(bench.hiRes(3), c.hiRes);
    }
}

TEST(PolygonFill, BoundingBoxOffThePageIsRejectedAndOneInsideIsClippedPerSpan)
{
    struct Case {
        int x, y;
        bool drawn;
        Span classic;
        Span hiRes;
    };
    // A 10x11 rectangle: half width 5, half height 5.
    const Case cases[] = {
        {-6, 100, false, {}, {}},
        {-5, 100, true, {0, 0, 95, 105}, {0, 4, 380, 423}},
        {325, 100, false, {}, {}},
        {324, 100, true, {319, 319, 95, 105}, {1276, 1279, 380, 423}},
        {160, -6, false, {}, {}},
        {160, -5, true, {155, 165, 0, 0}, {620, 664, 0, 3}},
        {160, 205, false, {}, {}},
        {160, 204, true, {155, 165, 199, 199}, {620, 664, 796, 799}},
    };
    for (const Case& c : cases) {
        VideoBench bench;
        bench.draw(bench.add(rectangleShape(6, 10, 11)), c.x, c.y);
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        if (c.drawn) {
            expectRectangle(bench.classic(6), c.classic);
            expectRectangle(bench.hiRes(6), c.hiRes);
        } else {
            EXPECT_EQ(bench.classic(6).count, 0);
            EXPECT_EQ(bench.hiRes(6).count, 0);
        }
    }
}

TEST(PolygonFill, OnePixelClassicSpanBecomesFivePixelsAtScaleFour)
{
    // xb gets 0.5 + 3.999 added before truncation and the span is inclusive,
    // so a span of one classic pixel covers five render pixels.
    VideoBench bench;
    bench.draw(bench.add(polygonShape(2, 0, 4, {{0, 0}, {0, 4}, {0, 4}, {0, 0}})), 100, 50);
    expectRectangle(bench.classic(2), {100, 100, 48, 51});
    expectRectangle(bench.hiRes(2), {400, 404, 192, 207});
}

TEST(PolygonFill, ZeroRowPairMovesRenderEdgesAndClassicRestartsFromTheNextVertices)
{
    // The first pair (vertices 5->4 and 0->1) spans no rows; the second pair
    // runs from vertex 4 and vertex 1.
    VideoBench bench;
    bench.draw(bench.add(polygonShape(8, 10, 4, {{10, 0}, {8, 0}, {8, 4}, {2, 4}, {2, 0}, {0, 0}})), 100, 50);
    expectRectangle(bench.classic(8), {97, 103, 48, 51});
    expectRectangle(bench.hiRes(8), {388, 416, 192, 207});
}

TEST(PolygonFill, SlantedEdgesFollowTheLineAndSteepOnesAreNudged)
{
    // A triangle with its apex at the top: both edges move half a pixel a row.
    VideoBench bench;
    bench.draw(bench.add(polygonShape(5, 40, 40, {{20, 0}, {40, 40}, {0, 40}, {20, 0}})), 160, 100);
    for (int r = 0; r < 40; ++r) {
        int y = 80 + r;
        int left = 0;
        while (bench.classicAt(left, y) != 5) {
            ++left;
        }
        int right = left;
        while (bench.classicAt(right + 1, y) == 5) {
            ++right;
        }
        EXPECT_NEAR(left, 160 - r / 2.0, 1.0) << r;
        EXPECT_NEAR(right, 160 + r / 2.0, 1.0) << r;
    }
    // A flat, wide wedge: the right edge moves 4 pixels a row (step > 0x10000),
    // so its first row starts 0x9000 further right.
    VideoBench steep;
    steep.draw(steep.add(polygonShape(5, 40, 10, {{0, 0}, {40, 10}, {0, 10}, {0, 0}})), 100, 100);
    // x0 = 80, first row 95: X2 = 80.5 + 0x9000 / 0x10000 = 81.06 -> 81.
    EXPECT_EQ(steep.classicAt(81, 95), 5);
    EXPECT_EQ(steep.classicAt(82, 95), 0);
    // Row 96: + 40 * (0x4000 / 10) * 4 = 3.9998 pixels -> 85.
    EXPECT_EQ(steep.classicAt(85, 96), 5);
    EXPECT_EQ(steep.classicAt(86, 96), 0);
}

TEST(PolygonFill, EdgesTallerThanTheReciprocalTableUseTheDirectQuotient)
{
    // At zoom 1024 the triangle's edges span 1,600 rows: the slope is
    // 800 * (0x4000 / 1600) * 4 per row, about half a pixel.
    VideoBench bench;
    bench.draw(bench.add(polygonShape(5, 100, 100, {{50, 0}, {100, 100}, {0, 100}, {50, 0}})), 160, 900, 1024);
    PixelBox box = bench.classic(5);
    EXPECT_EQ(box.minY, 100);
    EXPECT_EQ(box.maxY, 199);
    for (int r = 0; r < 100; ++r) {
        int right = 160;
        while (right < 319 && bench.classicAt(right + 1, 100 + r) == 5) {
            ++right;
        }
        int want = (160 * 65536 + 0x8000 + 32000 * r) >> 16;
        ASSERT_EQ(right, want) << r;
    }
    PixelBox hiRes = bench.hiRes(5);
    EXPECT_EQ(hiRes.minY, 400);
    EXPECT_EQ(hiRes.maxY, 799);
    EXPECT_NEAR(hiRes.maxX, 4 * 160 + 200, 6);
}

TEST(PolygonFill, LargestZoomCoversThePagesWithoutOverflow)
{
    VideoBench bench;
    uint16_t shape = bench.add(rectangleShape(7, 255, 255));
    bench.draw(shape, 160, 100, 65535);
    expectRectangle(bench.classic(7), {0, 319, 0, 199});
    expectRectangle(bench.hiRes(7), {0, 1279, 0, 799});
    // Far off-centre, the huge box still straddles the page.
    bench.video.fillPage(1, 0);
    bench.draw(shape, -32000, 32000, 65535);
    expectRectangle(bench.classic(7), {0, 319, 0, 199});
    expectRectangle(bench.hiRes(7), {0, 1279, 0, 799});
}

TEST(PolygonFill, MalformedPolygonsDrawNothing)
{
    const std::vector<qmdata::Bytes> shapes = {
        polygonShape(3, 10, 10, {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 5}}), // odd count
        polygonShape(3, 10, 10, {{10, 0}, {0, 10}}),                           // two vertices
        polygonShape(3, 10, 10, {}),
        polygonShape(3, 0, 1, {{0, 0}, {0, 1}}), // point size, but not four vertices
        {0x05, 0, 0, 0},                         // neither polygon nor group
    };
    for (const qmdata::Bytes& shape : shapes) {
        VideoBench bench;
        bench.draw(bench.add(shape), 100, 100);
        EXPECT_EQ(bench.classic(3).count + bench.classic(5).count, 0);
        EXPECT_EQ(bench.hiRes(3).count + bench.hiRes(5).count, 0);
    }
}

TEST(ColourEffects, TranslucencyOrsOnceAndRevealCopiesPageZeroOfTheSameSet)
{
    VideoBench bench;
    uint16_t shape = bench.add(rectangleShape(1, 10, 10));
    bench.video.fillPage(1, 3);
    bench.draw(shape, 100, 100, 64, QmVideo::kColourTranslucent);
    bench.draw(shape, 100, 100, 64, QmVideo::kColourTranslucent);
    expectRectangle(bench.classic(0x83), {95, 105, 95, 104});
    expectRectangle(bench.hiRes(0x83), {380, 424, 380, 419});
    EXPECT_EQ(bench.classic(3).count, 320 * 200 - 11 * 10);

    // Page 0 carries a pattern; the work page shows it where the shape lies.
    for (size_t i = 0; i < bench.video.renderPages[0].size(); ++i) {
        bench.video.renderPages[0][i] = static_cast<uint8_t>(i * 7 + 1);
    }
    for (size_t i = 0; i < bench.video.classicPages[0].size(); ++i) {
        bench.video.classicPages[0][i] = static_cast<uint8_t>(i * 13 + 1);
    }
    bench.video.fillPage(1, 0);
    bench.draw(shape, 100, 100, 64, QmVideo::kColourReveal);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool inside = x >= 95 && x <= 105 && y >= 95 && y <= 104;
            ASSERT_EQ(bench.classicAt(x, y), inside ? bench.video.classicPages[0][y * 320 + x] : 0) << x << "," << y;
        }
    }
    for (int y = 370; y < 430; ++y) {
        for (int x = 370; x < 430; ++x) {
            bool inside = x >= 380 && x <= 424 && y >= 380 && y <= 419;
            ASSERT_EQ(bench.hiResAt(x, y), inside ? bench.video.renderPages[0][y * 1280 + x] : 0) << x << "," << y;
        }
    }
}

TEST(Points, DrawOnePixelOrOneBlockWithTheEffectColours)
{
    VideoBench bench;
    uint16_t point = bench.add(qmdata::pointShape(9));
    bench.video.classicPages[0][20 * 320 + 10] = 0x44;
    bench.video.renderPages[0][80 * 1280 + 40] = 0x55;
    struct Case {
        uint8_t colour;
        uint8_t classic;
        uint8_t hiRes;
    };
    // Own colour, a plain colour, translucent (becomes 1), reveal (page 0).
    for (Case c : {Case{kOwn, 9, 9}, Case{0x22, 0x22, 0x22}, Case{0x10, 1, 1}, Case{0x11, 0x44, 0x55}}) {
        bench.video.fillPage(1, 0);
        bench.draw(point, 10, 20, 64, c.colour);
        expectRectangle(bench.classic(c.classic), {10, 10, 20, 20});
        expectRectangle(bench.hiRes(c.hiRes), {40, 43, 80, 83});
    }
    bench.video.fillPage(1, 0);
    bench.draw(point, 320, 20);
    bench.draw(point, 10, -1);
    EXPECT_EQ(bench.classic(9).count + bench.hiRes(9).count, 0);
    // The corner block stays inside the page.
    bench.draw(point, 319, 199);
    expectRectangle(bench.hiRes(9), {1276, 1279, 796, 799});
}

TEST(Points, BlocksAtNonIntegerScalesStayInsideThePage)
{
    VideoBench bench(720); // 1152x720, scale 3.6: blocks of 4x4
    ASSERT_EQ(bench.video.width, 1152);
    uint16_t point = bench.add(qmdata::pointShape(9));
    bench.draw(point, 319, 199);
    // start (int)(716 * 1152 + 1148.4): columns 1148..1151, rows 716..719.
    expectRectangle(bench.hiRes(9), {1148, 1151, 716, 719});
}

class GroupTest : public ::testing::Test {
protected:
    VideoBench bench;
    uint16_t square = bench.add(rectangleShape(7, 4, 4)); // classic: x-2..x+2, y-2..y+1

    Span classicSquare(int x, int y) const { return {x - 2, x + 2, y - 2, y + 1}; }
    Span hiResSquare(int x, int y) const { return {4 * (x - 2), 4 * (x - 2) + 20, 4 * (y - 2), 4 * (y - 2) + 15}; }
};

TEST_F(GroupTest, ChildColoursAndHeadsCodes)
{
    // Origin (90, 90); children at +0, +20, +40, +60 on the x axis.
    uint16_t group = bench.add(qmdata::groupShape(10, 10,
                                                  {
                                                      GroupChild{square, 0, 0, true, 0x85, 12},
                                                      GroupChild{square, 20, 0, true, 0x86, 80},
                                                      GroupChild{square, 40, 0, true, 0x06, 80},
                                                      GroupChild{square, 60, 0},
                                                  }));
    bench.draw(group, 100, 100);
    expectRectangle(bench.classic(5), classicSquare(90, 90));
    expectRectangle(bench.hiRes(5), hiResSquare(90, 90));
    // Code 80 with bit 7 of the colour byte: the 320x200 page only. Without
    // bit 7 the code does not matter.
    PixelBox classicSix = bench.classic(6);
    EXPECT_EQ(classicSix.count, 2 * 5 * 4);
    EXPECT_EQ(classicSix.minX, 108);
    expectRectangle(bench.hiRes(6), hiResSquare(130, 90));
    expectRectangle(bench.classic(7), classicSquare(150, 90));
    expectRectangle(bench.hiRes(7), hiResSquare(150, 90));
}

TEST_F(GroupTest, HeadsOverlayCodesEndTheGroupOnTheRenderPageOnly)
{
    for (uint8_t code : {79, 74}) {
        VideoBench b;
        uint16_t sq = b.add(rectangleShape(7, 4, 4));
        uint16_t group = b.add(qmdata::groupShape(0, 0,
                                                  {
                                                      GroupChild{sq, 0, 0},
                                                      GroupChild{sq, 20, 0, true, 0x83, code},
                                                      GroupChild{sq, 40, 0, true, 0x84, 12},
                                                  }));
        b.draw(group, 100, 100);
        SCOPED_TRACE(static_cast<int>(code));
        expectRectangle(b.hiRes(7), hiResSquare(100, 100));
        EXPECT_EQ(b.hiRes(3).count + b.hiRes(4).count, 0);
        expectRectangle(b.classic(3), classicSquare(120, 100));
        expectRectangle(b.classic(4), classicSquare(140, 100));
    }
    VideoBench b;
    uint16_t sq = b.add(rectangleShape(7, 4, 4));
    b.draw(b.add(qmdata::groupShape(0, 0, {GroupChild{sq, 0, 0, true, 0x83, 77}, GroupChild{sq, 20, 0}})), 100,
           100);
    EXPECT_EQ(b.hiRes(3).count, 0);
    expectRectangle(b.hiRes(7), hiResSquare(120, 100));
    expectRectangle(b.classic(3), classicSquare(100, 100));
}

TEST_F(GroupTest, OffsetsAndChildPositionsScaleWithTheZoom)
{
    uint16_t group = bench.add(qmdata::groupShape(10, 5, {GroupChild{square, 30, 20}}));
    bench.draw(group, 100, 100, 128);
    // Origin (100 - 20, 100 - 10), child centre (80 + 60, 90 + 40); square 8x8.
    expectRectangle(bench.classic(7), {136, 144, 126, 133});
}

TEST_F(GroupTest, SelfReferenceStopsAtTheDepthBound)
{
    // Child 1 is the group itself, one pixel further right. Shapes are drawn
    // at most 32 levels below the top-level shape, so the top-level group and
    // 31 nested copies each draw their square.
    const uint16_t group = 64;
    bench.put(group, qmdata::groupShape(0, 0, {GroupChild{square, 0, 0}, GroupChild{group, 1, 0}}));
    bench.draw(group, 100, 100);
    expectRectangle(bench.classic(7), {98, 102 + 31, 98, 101});

    // A group of 256 references to itself ends too.
    std::vector<GroupChild> children(256, GroupChild{group, 0, 0});
    children[0] = GroupChild{square, 0, 0};
    bench.put(group, qmdata::groupShape(0, 0, children));
    bench.video.fillPage(1, 0);
    bench.draw(group, 200, 100);
    expectRectangle(bench.classic(7), classicSquare(200, 100));
    expectRectangle(bench.hiRes(7), hiResSquare(200, 100));
}

TEST_F(GroupTest, EveryVisitIsChargedAndNoChildIsWalkedPastTheShapeCap)
{
    // A group of itself and 255 polygons off the page. Each filler goes 32
    // levels deep (256 visits there are too deep), then visits the polygons
    // of the open groups until 4,096 shapes are drawn; no open group walks a
    // further child after that.
    constexpr int64_t kShapeCap = 4096;
    constexpr int64_t kTooDeep = 256;
    const uint16_t group = 64;
    const uint16_t offPage = bench.add(rectangleShape(7, 2, 2));
    std::vector<GroupChild> children(256, GroupChild{offPage, 255, 255});
    children[0] = GroupChild{group, 0, 0};
    bench.put(group, qmdata::groupShape(0, 0, children));
    QmEngine& engine = *bench.game.engine;
    ASSERT_EQ(engine.workLeft, QmEngine::kUnlimitedWork);
    bench.draw(group, 300, 190);
    EXPECT_EQ(QmEngine::kUnlimitedWork - engine.workLeft, 2 * (kShapeCap + kTooDeep));
    engine.workLeft = QmEngine::kUnlimitedWork;
}

} // namespace
