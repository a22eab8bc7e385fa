#include "QmGameState.h"
#include "QmResources.h"
#include "VideoFixture.h"

namespace {

constexpr uint8_t kInk = 5;

// Glyphs: 'A' and 'B' fill their cell, 'D' its left half; others are empty.
bool glyphInk(uint8_t code, int x, int cellWidth)
{
    return code == 'A' || code == 'B' || (code == 'D' && x < cellWidth / 2);
}

class TextTest : public qmtest::VideoTest {
protected:
    void SetUp() override
    {
        writeBgz("Font.bgz", qmdata::fontImage(32, 32, [](uint8_t c, int x, int) { return glyphInk(c, x, 32); }));
        writeBgz("Font_small.bgz", qmdata::fontImage(8, 8, [](uint8_t c, int x, int) { return glyphInk(c, x, 8); }));
        build();
    }

    void TearDown() override { clearTextLines(); }

    // Pixels of a page rectangle that hold the ink colour.
    static size_t inked(const uint8_t* page, int pageWidth, int left, int top, int w, int h)
    {
        size_t count = 0;
        for (int y = top; y < top + h; ++y) {
            for (int x = left; x < left + w; ++x) {
                count += page[y * pageWidth + x] == kInk;
            }
        }
        return count;
    }
};

TEST_F(TextTest, EscapedLineFeedReturnsToTheStartingColumnOneLineLower)
{
    qmdata::writeFile(game / "TXT/Win32/EN.txt", std::string("AB\\nD\n"));
    loadTextLines(QmGameState::instance().gamePath, 1);
    QmVideo& v = video();
    v.drawString(1, 3, 10, kInk);

    // Classic page: 8x8 cells from x = 8 * column - 8.
    const uint8_t* classic = v.classicWorkPage();
    EXPECT_EQ(inked(classic, 320, 16, 10, 16, 8), 128u); // A and B
    EXPECT_EQ(inked(classic, 320, 16, 18, 4, 8), 32u);   // left half of D
    // Render page: the same cells at scale 4.
    const uint8_t* hiRes = v.hiResWorkPage();
    EXPECT_EQ(inked(hiRes, 1280, 64, 40, 64, 32), 2048u);
    EXPECT_EQ(inked(hiRes, 1280, 64, 72, 16, 32), 512u);
    EXPECT_EQ(inkedPixels(), 128u + 32 + 2048 + 512);
}

struct ClipCase {
    int column;
    int y;
    size_t classicPixels;
    size_t hiResPixels;
};

TEST_F(TextTest, GlyphsAreClippedToThePage)
{
    const ClipCase cases[] = {
        {1, 10, 64, 1024}, {0, 10, 0, 0},  {40, 10, 64, 1024}, {41, 10, 0, 0}, {-5, 10, 0, 0},    {3, 196, 32, 512},
        {3, -4, 32, 512},  {3, 200, 0, 0}, {3, 30000, 0, 0},   {3, -9, 0, 0},  {40, 199, 8, 128}, {1000, 1000, 0, 0},
    };
    QmVideo& v = video();
    for (const ClipCase& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column) + ", y " + std::to_string(c.y));
        v.clearPages();
        v.drawChar('A', c.column, c.y, kInk);
        const uint8_t* classic = v.classicWorkPage();
        const uint8_t* hiRes = v.hiResWorkPage();
        EXPECT_EQ(inked(classic, 320, 0, 0, 320, 200), c.classicPixels);
        EXPECT_EQ(inked(hiRes, 1280, 0, 0, 1280, 800), c.hiResPixels);
        EXPECT_EQ(inkedPixels(), c.classicPixels + c.hiResPixels);
    }
}

// At 1152x720 (scale 3.6) a glyph of 28x28 font pixels becomes 29x29 page
// pixels ((int)(8 * 3.6 + 0.5)); along a row the source x steps by
// 28 / 29 + 0.0001, so destination column 0 and 1 show source column 0 and
// column i > 1 shows source column i - 1. Rows follow (r * 28) div 29: the
// same pattern. Glyph 'A' is all ink; glyph 0x80 + c has ink in source column
// c only, glyph 0xA0 + c in source row c only.
class FractionalScaleTextTest : public qmtest::VideoTest {
protected:
    static constexpr int kCell = 28;

    void SetUp() override
    {
        auto ink = [](uint8_t code, int x, int y) {
            return code == 'A' || (code >= 0x80 && code < 0x80 + kCell && x == code - 0x80) ||
                   (code >= 0xA0 && code < 0xA0 + kCell && y == code - 0xA0);
        };
        writeBgz("Font.bgz", qmdata::fontImage(kCell, kCell, ink));
        writeBgz("Font_small.bgz", qmdata::fontImage(8, 8, ink));
        build(720);
    }
};

TEST_F(FractionalScaleTextTest, GlyphStepAndPlacementRoundAsTheScaleGives)
{
    QmVideo& v = video();
    ASSERT_EQ(v.width, 1152);
    ASSERT_EQ(v.font.width, 16 * kCell);
    // Column 3, y 11: left (int)(16 * 3.6) = 57, top (int)(3.6 * 11) = 39.
    constexpr int kLeft = 57;
    constexpr int kTop = 39;
    v.drawChar('A', 3, 11, kInk);
    qmtest::PixelBox box = qmtest::findColour(v.hiResWorkPage(), v.width, v.height, kInk);
    EXPECT_TRUE(box.isFilledRectangle(kLeft, kLeft + 28, kTop, kTop + 28))
        << box.minX << ".." << box.maxX << " x " << box.minY << ".." << box.maxY << ", " << box.count << " pixels";

    // Which page columns (rows) show one source column (row).
    for (int c : {0, 1, 2, 14, 27}) {
        std::vector<int> want = c == 0 ? std::vector<int>{0, 1} : std::vector<int>{c + 1};
        for (bool byRow : {false, true}) {
            SCOPED_TRACE(std::string(byRow ? "row " : "column ") + std::to_string(c));
            v.clearPages();
            v.drawChar(static_cast<uint8_t>((byRow ? 0xA0 : 0x80) + c), 3, 11, kInk);
            const uint8_t* page = v.hiResWorkPage();
            std::vector<int> got;
            for (int i = 0; i < 40; ++i) {
                int x = byRow ? kLeft : kLeft + i;
                int y = byRow ? kTop + i : kTop;
                if (page[y * v.width + x] == kInk) {
                    got.push_back(i);
                }
            }
            EXPECT_EQ(got, want);
            qmtest::PixelBox line = qmtest::findColour(page, v.width, v.height, kInk);
            EXPECT_EQ(line.count, static_cast<int>(want.size()) * 29);
        }
    }
}

// No render size has height 320: the choice itself is checked at the switch,
// and the loaded font at the standard sizes on either side of it.
TEST(FontChoice, LargeFontAboveRenderHeight320)
{
    const std::pair<int32_t, std::string> cases[] = {
        {200, "Font_small.bgz"}, {300, "Font_small.bgz"}, {320, "Font_small.bgz"},
        {321, "Font.bgz"},       {480, "Font.bgz"},       {800, "Font.bgz"},
    };
    for (const auto& [height, file] : cases) {
        EXPECT_EQ(QmVideo::fontFileForHeight(height), file) << "height " << height;
    }
}

TEST_F(TextTest, RenderSizesAroundTheSwitchLoadTheirFont)
{
    // SetUp wrote a font of 32-pixel cells and a small font of 8-pixel cells.
    const std::pair<int, int> cases[] = {{200, 8}, {300, 8}, {480, 32}, {720, 32}};
    for (const auto& [height, cell] : cases) {
        QmVideo& v = build(height);
        ASSERT_EQ(v.height, height);
        EXPECT_EQ(v.font.width, 16 * cell) << "height " << height;
        EXPECT_EQ(v.smallFont.width, 16 * 8) << "height " << height;
    }
}

// Heads quadrants of 64x64: the drawn area (the first 32 columns and 48 rows)
// holds 10 * (quadrant + 1), the rest 200 + quadrant; pixel (1, 1) is 0.
uint8_t headsPixel(int quadrant, int x, int y)
{
    if (x == 1 && y == 1) {
        return 0;
    }
    return static_cast<uint8_t>(x < 32 && y < 48 ? 10 * (quadrant + 1) : 200 + quadrant);
}

class HeadsTest : public qmtest::VideoTest {
protected:
    void SetUp() override { writeBgz("Heads.bgz", qmdata::headsImage(64, 64, headsPixel)); }
};

TEST_F(HeadsTest, QuadrantByRightFlagAndLowerHalfInPart16002)
{
    struct Case {
        uint16_t part;
        bool right;
        int quadrant;
    };
    const Case cases[] = {{16001, false, 0}, {16001, true, 1}, {16002, false, 2}, {16002, true, 3}};
    QmVideo& v = build();
    for (const Case& c : cases) {
        SCOPED_TRACE("part " + std::to_string(c.part) + (c.right ? ", right" : ", left"));
        v.clearPages();
        uint8_t* page = v.hiResWorkPage();
        std::fill(page, page + 1280 * 800, 0x33);
        engine().currentPart = c.part;
        v.drawHeadsOverlay(100, 100, c.right);
        // left = 400 - 12, top = 400 - 24; a quarter of 32x48 pixels at scale 4.
        uint8_t colour = static_cast<uint8_t>(10 * (c.quadrant + 1));
        EXPECT_EQ(std::count(page, page + 1280 * 800, colour), 32 * 48 - 1);
        EXPECT_EQ(page[376 * 1280 + 388], colour);
        EXPECT_EQ(page[377 * 1280 + 389], 0x33); // a 0 leaves the page pixel
        EXPECT_EQ(page[423 * 1280 + 419], colour);
        EXPECT_EQ(page[376 * 1280 + 420], 0x33);
        EXPECT_EQ(page[424 * 1280 + 388], 0x33);
    }
}

TEST_F(HeadsTest, OverlayIsClippedToThePage)
{
    struct Case {
        int16_t x;
        int16_t y;
        size_t pixels;
    };
    const Case cases[] = {
        {0, 100, 20 * 48},   // left = -12: columns 0-19
        {-3, 100, 8 * 48},   // left = -24
        {318, 100, 20 * 48}, // left = 1260: columns 1260-1279
        {100, 199, 32 * 28}, // top = 772: rows 772-799
        {100, 0, 32 * 24},   // top = -24
        {0, 0, 20 * 24},     {318, 199, 20 * 28}, {320, 100, 12 * 48}, {400, 100, 0},       {-20, 100, 0},
        {100, 300, 0},       {100, -100, 0},      {32767, 32767, 0},   {-32768, -32768, 0},
    };
    QmVideo& v = build();
    engine().currentPart = 16001;
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + ", y " + std::to_string(c.y));
        v.clearPages();
        v.drawHeadsOverlay(c.x, c.y, false);
        size_t expected = c.pixels;
        // The pixel (1, 1) of the quadrant is 0 where it is on the page.
        if (expected != 0 && c.x >= 4 && c.y >= 7) {
            --expected;
        }
        EXPECT_EQ(inkedPixels(), expected);
    }
}

TEST_F(HeadsTest, OverlayAtTheLastRowWritesNothingBelowThePage)
{
    // The work page gets guard rows after its last row: a clip that let one
    // more row through would write there.
    constexpr uint8_t kGuard = 0x77;
    constexpr size_t kGuardBytes = 4 * 1280;
    QmVideo& v = build();
    engine().currentPart = 16001;
    std::vector<uint8_t>& page = v.renderPages[v.workPage];
    const size_t pageSize = page.size();
    page.resize(pageSize + kGuardBytes, kGuard);
    for (int16_t y : {199, 200, 201, 205}) {
        SCOPED_TRACE("y " + std::to_string(y));
        v.drawHeadsOverlay(100, y, false);
        EXPECT_EQ(std::count(page.begin() + static_cast<std::ptrdiff_t>(pageSize), page.end(), kGuard),
                  static_cast<std::ptrdiff_t>(kGuardBytes));
    }
    page.resize(pageSize);
}

TEST_F(HeadsTest, MissingOrTinyBitmapDrawsNothing)
{
    const qmdata::BmpImage images[] = {
        qmdata::headsImage(2, 2, [](int, int, int) { return 9; }),  // quarter width 0
        qmdata::headsImage(4, 64, [](int, int, int) { return 9; }), // (int)(2 / 4) = 0 columns
        qmdata::headsImage(64, 2, [](int, int, int) { return 9; }), // 1 row: 0 rows at a quarter
        qmdata::headsImage(64, 5, [](int, int, int) { return 9; }), // 3 rows: 0 rows at a quarter
    };
    for (const qmdata::BmpImage& image : images) {
        SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
        writeBgz("Heads.bgz", image);
        QmVideo& v = build();
        v.drawHeadsOverlay(100, 100, true);
        v.drawHeadsOverlay(0, 0, false);
        EXPECT_EQ(inkedPixels(), 0u);
    }
    std::filesystem::remove(game / "BGZ/Heads.bgz");
    QmVideo& v = build();
    EXPECT_EQ(v.heads.width, 1);
    v.drawHeadsOverlay(100, 100, true);
    EXPECT_EQ(inkedPixels(), 0u);
}

} // namespace
