// Random shapes, zooms and positions on both fillers: nothing is ever written
// outside the work page. Pages other than the work page and the fields around
// the pages must keep their content; the sanitizer build also catches writes
// past the render-size page buffers.

#include "VideoFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

namespace {

using qmdata::Bytes;

// Feeds both drawing routines with generated shape data and checks the pages afterwards in two
// ways. fill plants twelve encoded shapes in the polygon segment and returns their offsets, from
// which the tests pick what to draw at a random position, zoom and colour. One test gives each
// page its own marker byte, draws on one page at a time and looks for lost markers; the other
// chains a hash over the work pages. The random choices of a run come from one seeded generator,
// so an added or reordered call changes the later choices and with them the golden hashes.
class RandomShapes {
public:
    explicit RandomShapes(uint32_t seed) : rng(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    uint8_t byte() { return static_cast<uint8_t>(between(0, 255)); }
    bool chance(int percent) { return between(1, 100) <= percent; }

    // A region of random bytes with shapes planted at random even offsets.
    std::vector<uint16_t> fill(QmVideo::PolygonSegment& segment)
    {
        // The 600 bytes beyond kRegion hold a polygon planted at the last offset, 4096: with 255
        // vertices it takes 4 + 2 * 255 = 514 bytes.
        for (int i = 0; i < kRegion + 600; ++i) {
            segment[static_cast<size_t>(i)] = byte();
        }
        std::vector<uint16_t> offsets;
        for (int i = 0; i < 12; ++i) {
            // Gives 0 to 4096 in steps of 2, since a group stores a child's offset halved. Shapes
            // may overlap, so a returned offset need not lead to an intact shape.
            uint16_t at = static_cast<uint16_t>(between(0, kRegion / 2) * 2);
            Bytes shape = randomShape();
            std::copy(shape.begin(), shape.end(), segment.begin() + at);
            offsets.push_back(at);
        }
        return offsets;
    }

    int zoom()
    {
        // Zoom 64 is life size: 70% of the picks go up to 8 times, 22% from there to 64 times, and
        // 8% cover the rest of the 16-bit range.
        int pick = between(1, 100);
        if (pick <= 70) return between(0, 512);
        if (pick <= 92) return between(512, 4096);
        return between(4096, 65535);
    }

    int coordinate(int low, int high) { return chance(85) ? between(low, high) : between(-32768, 32767); }

    uint8_t colour()
    {
        // Each special colour comes up once in five; the other two cases give any byte, with or
        // without the high bit.
        switch (between(0, 4)) {
        case 0: return QmVideo::kColourTranslucent;
        case 1: return QmVideo::kColourReveal;
        case 2: return QmVideo::kColourOwn;
        default: return byte();
        }
    }

    static constexpr int kRegion = 4096;

private:
    Bytes randomShape()
    {
        // One shape in ten is a point, three are groups and six are polygons.
        int kind = between(0, 9);
        if (kind == 0) {
            return qmdata::pointShape(byte());
        }
        if (kind <= 3) {
            // The count is stored less one in a single byte, so 256 children is the most a group
            // can have.
            std::vector<qmdata::GroupChild> children(static_cast<size_t>(chance(10) ? between(1, 256) : between(1, 8)));
            for (qmdata::GroupChild& child : children) {
                // Chosen without regard to what lies there: a child may lead to random bytes, to
                // another group or back to its own.
                child.position = static_cast<uint16_t>(between(0, kRegion / 2) * 2);
                child.x = byte();
                child.y = byte();
                child.hasColour = chance(50);
                const uint8_t codes[] = {12, 74, 77, 79, 80, byte()};
                // Three colours in four end up with the high bit set, which is what makes the code
                // byte next to it count.
                child.colour = chance(50) ? static_cast<uint8_t>(0x80 | byte()) : byte();
                child.headsCode = codes[between(0, 5)];
            }
            return qmdata::groupShape(byte(), byte(), children);
        }
        uint8_t width = byte();
        uint8_t height = byte();
        // Usually an even count from 4 to 24, which pairs up into strips; otherwise any byte,
        // including 0, 1 and odd counts.
        int count = chance(80) ? 2 * between(2, 12) : between(0, 255);
        std::vector<qmdata::ShapeVertex> vertices(static_cast<size_t>(count));
        for (qmdata::ShapeVertex& v : vertices) {
            v.x = chance(90) ? static_cast<uint8_t>(between(0, width)) : byte();
            v.y = chance(90) ? static_cast<uint8_t>(between(0, height)) : byte();
        }
        return qmdata::polygonShape(byte(), width, height, vertices);
    }

    std::mt19937 rng;
};

// A different byte for each page, so that content copied from one page to another shows as well.
uint8_t sentinel(int page) { return static_cast<uint8_t>(0xA5 + page); }

void expectUntouched(const QmVideo& video, int workPage)
{
    for (int p = 0; p < QmVideo::kPageCount; ++p) {
        if (p == workPage) {
            continue;
        }
        uint8_t mark = sentinel(p);
        EXPECT_TRUE(std::all_of(video.renderPages[p].begin(), video.renderPages[p].end(),
                                [mark](uint8_t v) { return v == mark; }))
            << "render page " << p << " written while drawing on page " << workPage;
        EXPECT_TRUE(std::all_of(video.classicPages[p].begin(), video.classicPages[p].end(),
                                [mark](uint8_t v) { return v == mark; }))
            << "classic page " << p << " written while drawing on page " << workPage;
    }
}

class RandomDrawing : public ::testing::TestWithParam<int> {};

TEST_P(RandomDrawing, NeverWritesOutsideTheWorkPage)
{
    qmtest::VideoBench bench(GetParam());
    QmVideo& video = bench.video;
    RandomShapes random(20240601u + static_cast<uint32_t>(GetParam()));
    // Taken before the first draw and compared after each page's round: drawing must leave the
    // table as it was.
    const auto table = video.reciprocalTable;
    video.currentSegment = &video.partPolygons;

    for (int workPage = 0; workPage < QmVideo::kPageCount; ++workPage) {
        // The work page gets its marker too; the count after the draws needs it to tell drawn
        // pixels from bare ones.
        for (int p = 0; p < QmVideo::kPageCount; ++p) {
            video.fillPage(static_cast<uint8_t>(p), sentinel(p));
        }
        video.selectPage(static_cast<uint8_t>(workPage));
        for (int i = 0; i < 1000; ++i) {
            std::vector<uint16_t> shapes = random.fill(video.partPolygons);
            // The other 15% start at any offset, odd ones included, so that arbitrary bytes are
            // decoded as a shape.
            uint16_t shape = random.chance(85) ? shapes[static_cast<size_t>(random.between(0, 11))]
                                               : static_cast<uint16_t>(random.between(0, RandomShapes::kRegion));
            auto x = static_cast<int16_t>(random.coordinate(-400, 720));
            auto y = static_cast<int16_t>(random.coordinate(-300, 500));
            auto zoom = static_cast<uint16_t>(random.zoom());
            uint8_t colour = random.colour();
            video.drawShapeHiRes(shape, x, y, zoom, colour);
            video.drawShapeClassic(shape, x, y, zoom, colour);
            // Calls the point routine directly, with a position that may be far off the page.
            if (random.chance(5)) {
                video.drawPointHiRes(random.colour(), x, y);
            }
        }
        SCOPED_TRACE(workPage);
        // The shapes did draw on the work page of both sets.
        uint8_t mark = sentinel(workPage);
        // Without this a filler that drew nothing would pass. At 1280x800 more than 256,000 of the
        // 1,024,000 pixels must have lost the marker.
        EXPECT_GT(std::count_if(video.renderPages[workPage].begin(), video.renderPages[workPage].end(),
                                [mark](uint8_t v) { return v != mark; }),
                  video.width * video.height / 4);
        EXPECT_GT(std::count_if(video.classicPages[workPage].begin(), video.classicPages[workPage].end(),
                                [mark](uint8_t v) { return v != mark; }),
                  QmVideo::kClassicPageSize / 4);
        expectUntouched(video, workPage);
        EXPECT_EQ(video.workPage, workPage);
        EXPECT_EQ(video.classicWorkPageNumber, workPage);
        // Selecting a work page and drawing on it must not move the back or the displayed page of
        // either set.
        EXPECT_EQ(video.backPage, 1);
        EXPECT_EQ(video.displayedPage, 0);
        EXPECT_EQ(video.classicBackPageNumber, 1);
        EXPECT_EQ(video.classicDisplayedPageNumber, 0);
        EXPECT_EQ(video.reciprocalTable, table);
    }
}

// 1280x800 (scale 4), 1152x720 (scale 3.6) and 320x200 (scale 1).
INSTANTIATE_TEST_SUITE_P(RenderSizes, RandomDrawing, ::testing::Values(800, 720, 200));

// FNV-1a over the 64-bit words of a page, carried on from an earlier hash.
uint64_t hashPage(uint64_t hash, const uint8_t* page, size_t size)
{
    constexpr uint64_t kPrime = 0x100000001B3ull;
    size_t i = 0;
    // memcpy reads a word at any alignment. The word has the machine's own byte order, so the hash
    // depends on that order.
    for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, page + i, sizeof word);
        hash = (hash ^ word) * kPrime;
    }
    // Takes the bytes left when the size is no multiple of 8. The render pages used here, such as
    // 1152 * 720 = 829,440 bytes, leave none.
    for (; i < size; ++i) {
        hash = (hash ^ page[i]) * kPrime;
    }
    return hash;
}

struct GoldenCase {
    int renderHeight;
    uint64_t hash;
};

std::ostream& operator<<(std::ostream& out, const GoldenCase& golden) { return out << golden.renderHeight; }

class GoldenDrawing : public ::testing::TestWithParam<GoldenCase> {};

// Thousands of random shapes, zooms, positions and colours on both fillers,
// the work pages of both sets hashed after every few draws. The expected
// hashes pin the exact output of both fillers, pixel for pixel: any change to
// their arithmetic (a float rounded at a different point, an edge nudged
// differently, a clamp moved) changes them. They are only to be updated when
// the drawing is meant to change.
TEST_P(GoldenDrawing, DrawsTheSamePixelsAsBefore)
{
    constexpr uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
    // 6000 is a multiple of 3, so the last draw is hashed too: 2000 rounds, each over both work
    // pages.
    constexpr int kDraws = 6000;
    constexpr int kDrawsPerHash = 3;
    qmtest::VideoBench bench(GetParam().renderHeight);
    QmVideo& video = bench.video;
    RandomShapes random(7919u + static_cast<uint32_t>(GetParam().renderHeight));
    video.currentSegment = &video.partPolygons;
    // Pages start with different bytes, so the reveal colour shows: it brings 0x21 from page 0
    // onto work page 2, which starts as 0x23.
    for (int p = 0; p < QmVideo::kPageCount; ++p) {
        video.fillPage(static_cast<uint8_t>(p), static_cast<uint8_t>(0x21 + p));
    }
    video.selectPage(2);
    // Fetched after selectPage and kept for the whole loop, so nothing in the loop may select
    // another page.
    const uint8_t* hiRes = video.hiResWorkPage();
    const uint8_t* classic = video.classicWorkPage();
    const size_t hiResSize = static_cast<size_t>(video.width) * static_cast<size_t>(video.height);

    uint64_t hash = kOffsetBasis;
    std::vector<uint16_t> shapes;
    for (int i = 0; i < kDraws; ++i) {
        // New shapes every 16 draws, 375 sets in all; the draws in between share one set.
        if (i % 16 == 0) {
            shapes = random.fill(video.partPolygons);
        }
        uint16_t shape = random.chance(90) ? shapes[static_cast<size_t>(random.between(0, 11))]
                                           : static_cast<uint16_t>(random.between(0, RandomShapes::kRegion));
        auto x = static_cast<int16_t>(random.coordinate(-100, 420));
        auto y = static_cast<int16_t>(random.coordinate(-100, 300));
        // 60% of the zooms lie between a quarter and three times life size, where more of a
        // shape's outline falls on the page.
        auto zoom = static_cast<uint16_t>(random.chance(60) ? random.between(16, 192) : random.zoom());
        uint8_t colour = random.colour();
        video.drawShapeHiRes(shape, x, y, zoom, colour);
        video.drawShapeClassic(shape, x, y, zoom, colour);
        if (i % kDrawsPerHash == kDrawsPerHash - 1) {
            hash = hashPage(hash, hiRes, hiResSize);
            hash = hashPage(hash, classic, QmVideo::kClassicPageSize);
        }
    }
    // A failure prints the hash it got in hex, the form in which the cases below hold theirs.
    EXPECT_EQ(hash, GetParam().hash) << std::hex << "hash 0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(RenderSizes, GoldenDrawing,
                         ::testing::Values(GoldenCase{800, 0x5019ff4dd51fed5full}, GoldenCase{720, 0xc150b70b5d510142ull},
                                           GoldenCase{200, 0x206343b044d8e4d4ull}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return "Height" + std::to_string(info.param.renderHeight);
                         });

} // namespace
