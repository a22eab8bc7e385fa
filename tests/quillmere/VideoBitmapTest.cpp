/*
 * Checks how 8-bit BMP pictures are parsed, scaled and turned into game backgrounds, fonts and
 * palettes. The parser tests build a file in memory, falsify single header fields or cut its end,
 * and pass it to parseBmp(); the blit test copies parsed pictures into buffers of many sizes. The
 * background tests write compressed files into a temporary data folder, build a game interface and
 * then inspect the pages and palettes of its video. Files have to be written before build(), since
 * fonts, heads and special palettes are read during construction. Marker values placed in pages
 * and palettes show what a load leaves alone.
 */
#include "QmBmp.h"
#include "VideoFixture.h"

namespace {

using qmdata::BmpFields;
using qmdata::BmpImage;
using qmtest::rampPalette;

// A picture whose pixel (x, y) is pixel(x, y).
template <typename Pixel>
BmpImage picture(int width, int height, Pixel pixel, std::vector<uint32_t> palette = rampPalette(0x400000))
{
    BmpImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only the low eight bits are kept. In the blit test's 320x200 source, pixel (255, 0)
            // is 1 + 255 = 256 and is stored as 0.
            image.at(x, y) = static_cast<uint8_t>(pixel(x, y));
        }
    }
    image.palette = std::move(palette);
    return image;
}

BmpFields coloursUsed(uint32_t count)
{
    BmpFields fields;
    fields.coloursUsed = count;
    return fields;
}

BmpFields bitsPerPixel(uint16_t bits)
{
    BmpFields fields;
    fields.bitsPerPixel = bits;
    return fields;
}

BmpFields compression(uint32_t method)
{
    BmpFields fields;
    fields.compression = method;
    return fields;
}

// A dimension given as std::nullopt stays unset, so a case can falsify one of them alone, as
// ZeroWidth does.
BmpFields size(std::optional<int32_t> width, std::optional<int32_t> height)
{
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    return fields;
}

// coloursUsed is the header value and paletteSize the number of entries in the picture. The pixels
// follow 54 header bytes and four bytes per colour: 16 colours give 54 + 64 = 118, and 256 give
// 1078.
struct ColourCountCase {
    uint32_t coloursUsed;
    int paletteSize;
    int expectedCount;
    size_t expectedPixelOffset;
};

TEST(ParseBmp, ColourUsedFieldGivesThePaletteSizeAndThePixelOffset)
{
    // A field of 0 stands for the full 256 colours, and 300 is limited to 256.
    const ColourCountCase cases[] = {
        {0, 256, 256, 1078}, {16, 16, 16, 118}, {300, 256, 256, 1078}, {1, 1, 1, 58}, {256, 256, 256, 1078},
    };
    for (const ColourCountCase& c : cases) {
        SCOPED_TRACE("colour-used field " + std::to_string(c.coloursUsed));
        // The 15 pixels get the distinct values 1 to 15, so a wrong row order or stride shows up
        // in the corner checks: (4, 2) is 1 + 4 + 10 = 15.
        BmpImage image = picture(
            5, 3, [](int x, int y) { return 1 + x + 5 * y; }, rampPalette(0x10000, c.paletteSize));
        qmdata::Bytes file = qmdata::bmpFile(image, coloursUsed(c.coloursUsed));
        std::optional<QmBmp> bmp = parseBmp(file);
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->colourCount, c.expectedCount);
        // The parsed picture points into the file's bytes, so the buffer has to outlive it.
        EXPECT_EQ(static_cast<size_t>(bmp->pixels - file.data()), c.expectedPixelOffset);
        // Rows are padded to a multiple of four bytes, so 5 pixels take 8.
        EXPECT_EQ(bmp->rowStride, 8u);
        EXPECT_EQ(bmp->colour(c.paletteSize - 1), 0x10000u + c.paletteSize - 1);
        // BMP files with a positive height store the bottom row first, so row 0 from the top is
        // the last one in the file.
        EXPECT_EQ(bmp->rowFromTop(0)[0], 1);
        EXPECT_EQ(bmp->rowFromTop(2)[4], 15);
    }
}

// One way to spoil the sample file. A non-zero keep takes precedence over cut; with both 0 the
// file keeps its length and only the header fields are wrong.
struct MalformedCase {
    const char* name;
    BmpFields fields;
    size_t cut;  // bytes removed from the end of the file
    size_t keep; // when not 0, only the first bytes kept
};

// GoogleTest finds this by its name and shows the case's name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedBmpTest : public ::testing::TestWithParam<MalformedCase> {};

// 54 header bytes, 16 palette entries and four rows of 8 bytes make a file of 150 bytes, the size
// the cuts below are measured against.
const BmpImage& sampleImage()
{
    static const BmpImage image = picture(
        6, 4, [](int x, int y) { return x + y; }, rampPalette(0, 16));
    return image;
}

TEST_P(MalformedBmpTest, IsRefused)
{
    const MalformedCase& c = GetParam();
    qmdata::Bytes file = qmdata::bmpFile(sampleImage(), c.fields);
    file.resize(c.keep != 0 ? c.keep : file.size() - c.cut);
    EXPECT_FALSE(parseBmp(file));
}

// Cutting 3 bytes removes two of padding and one pixel. Keeping 100 ends inside the palette, which
// runs to byte 118, and 200 palette entries would need 800 bytes. The huge sizes probe the
// arithmetic: read as unsigned, a width of -2 rounded up to a multiple of four wraps to 0 in 32
// bits, and such rows would seem to fit. The case names become part of the test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedBmpTest,
                         ::testing::Values(MalformedCase{"LastRowCut", BmpFields{}, 3, 0},
                                           MalformedCase{"HeaderOnly", BmpFields{}, 0, 54},
                                           MalformedCase{"HalfHeader", BmpFields{}, 0, 30},
                                           MalformedCase{"PaletteCut", BmpFields{}, 0, 100},
                                           MalformedCase{"TwentyFourBits", bitsPerPixel(24), 0, 0},
                                           MalformedCase{"OneBit", bitsPerPixel(1), 0, 0},
                                           MalformedCase{"RunLengthCoded", compression(1), 0, 0},
                                           MalformedCase{"ZeroWidth", size(0, std::nullopt), 0, 0},
                                           MalformedCase{"NegativeHeight", size(std::nullopt, -4), 0, 0},
                                           MalformedCase{"WidthOver8192", size(8193, std::nullopt), 0, 0},
                                           MalformedCase{"HugeHeight", size(std::nullopt, 0x7FFFFFFF), 0, 0},
                                           MalformedCase{"HugeWidth", size(-2, std::nullopt), 0, 0},
                                           MalformedCase{"RowsBeyondTheData", size(8000, 8000), 0, 0},
                                           MalformedCase{"PaletteBeyondTheData", coloursUsed(200), 0, 0}),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(ParseBmp, LastRowNeedsItsPixelsButNotItsPadding)
{
    qmdata::Bytes file = qmdata::bmpFile(sampleImage());
    // The shortened row is the last one stored, which is the top row of the picture; its sixth
    // pixel, 5 + 0, is still readable.
    file.resize(file.size() - 2); // a row of 6 pixels has 2 bytes of padding
    ASSERT_TRUE(parseBmp(file));
    EXPECT_EQ(parseBmp(file)->rowFromTop(0)[5], 5);
}

TEST(BlitBmp, EveryWriteStaysInsideTheDestination)
{
    struct Size {
        int32_t width, height;
    };
    // Single pixels, single rows and uneven ratios exercise the rounding of the scaling in both
    // directions, along with a copy at equal size.
    const Size sources[] = {{1, 1}, {3, 2}, {320, 200}, {7, 1}};
    const Size destinations[] = {{1, 1}, {1, 5}, {5, 1}, {7, 5}, {320, 200}, {160, 100}, {1280, 800}};
    for (const Size& s : sources) {
        qmdata::Bytes file = qmdata::bmpFile(picture(s.width, s.height, [](int x, int y) { return 1 + (x ^ y); }));
        std::optional<QmBmp> bmp = parseBmp(file);
        ASSERT_TRUE(bmp);
        for (const Size& d : destinations) {
            // Holds exactly width times height bytes, so a write past the last pixel would leave
            // the allocation.
            std::vector<uint8_t> destination(static_cast<size_t>(d.width) * d.height, 0);
            QmVideo::blitBmp(destination.data(), d.width, d.height, *bmp, 16);
            // Source pixel (0, 0) is 1 and the blit adds the offset of 16, giving 17 at every
            // size.
            EXPECT_EQ(destination[0], 17) << s.width << "x" << s.height << " into " << d.width << "x" << d.height;
        }
    }
}

// Adds nothing to VideoTest, but gives these tests a suite of their own and HiResBandTest its
// base.
class BackgroundTest : public qmtest::VideoTest {};

TEST_F(BackgroundTest, ClassicBackgroundScalesToTheRenderPageAndCopiesToTheClassicPage)
{
    // The diagonal pattern of 200s makes columns distinguishable, and the row number elsewhere
    // does the same for rows.
    writeBgz("file005.bgz", picture(320, 200, [](int x, int y) { return (x + y) % 7 == 0 ? 200 : y; }));
    QmVideo& v = build();
    // 0xEE is 238, which the picture never contains, so any pixel still holding it was not
    // written.
    std::fill(v.renderPages[0].begin(), v.renderPages[0].end(), 0xEE);
    Palette palette = v.backgroundPalette;
    // Starts from a value other than 0 so that the reset by loadBackground() is visible.
    v.alternation = 2;
    v.loadBackground(5);
    EXPECT_EQ(v.alternation, 0);
    EXPECT_EQ(v.bgPalettePending, 0);
    // A classic background leaves the background palette as it was and marks none as pending.
    EXPECT_EQ(v.backgroundPalette, palette);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(v.classicPages[0][y * 320 + x], (x + y) % 7 == 0 ? 200 : y) << x << "," << y;
        }
    }
    // Page row 799 shows picture row 799 * 200 / 800 = 199, and column 1278 shows picture column
    // 319. There 319 + 199 = 518 is a multiple of 7, so the expected value is 200.
    const uint8_t* row799 = v.renderPages[0].data() + 799 * 1280;
    EXPECT_EQ(row799[0], 199);
    EXPECT_EQ(row799[1278], (319 + 199) % 7 == 0 ? 200 : 199);
    for (int y = 0; y < 800; ++y) {
        ASSERT_NE(v.renderPages[0][y * 1280 + 1278], 0xEE) << "row " << y;
        // Scaling leaves the last column of the page unwritten, so it keeps the fill value in each
        // row.
        ASSERT_EQ(v.renderPages[0][y * 1280 + 1279], 0xEE) << "row " << y;
    }
    EXPECT_EQ(v.renderPages[0][400 * 1280 + 640], 100); // picture row 100, column 160
}

TEST_F(BackgroundTest, MissingClassicBackgroundLeavesPage0)
{
    QmVideo& v = build();
    // Two different markers, one in each set of pages, show that a background without a file
    // changes neither.
    v.renderPages[0][7] = 3;
    v.classicPages[0][7] = 4;
    v.loadBackground(6);
    EXPECT_EQ(v.renderPages[0][7], 3);
    EXPECT_EQ(v.classicPages[0][7], 4);
}

// Background pixels 0-111 show entries 16-127, 112-223 entries 144-255;
// the picture is copied at the render size or scaled to it.
class HiResBandTest : public BackgroundTest, public ::testing::WithParamInterface<int> {};

TEST_P(HiResBandTest, BackgroundPixelsMoveIntoTheTwoBands)
{
    int scale = GetParam();
    // The first and last value of each band. Values up to 111 move up by 16 and the rest by 32, so
    // 111 becomes 127 and 112 becomes 144, leaving entries 0-15 and 128-143 free of background
    // pixels.
    const int values[] = {0, 111, 112, 223};
    int w = kWidth / scale, h = kHeight / scale;
    writeBgz(qmdata::backgroundName(kWidth, kHeight, 'e', 3001),
             picture(
                 w, h, [&](int x, int) { return values[x * 4 / w]; }, rampPalette(0x500000, 224)));
    QmVideo& v = build();
    // Read before the load, because the high-resolution picture goes to the page that is the work
    // page at that moment.
    int work = v.workPage;
    v.loadBackground(3001);
    EXPECT_EQ(v.bgPalettePending, 1);
    EXPECT_EQ(v.backgroundPalette[223], 0x500000u + 223);
    // The picture has 224 colours, and the palette entries after them are 0.
    EXPECT_EQ(v.backgroundPalette[224], 0u);
    const uint8_t expected[] = {16, 127, 144, 255};
    for (int y : {0, 400, 799}) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Columns 160, 480, 800 and 1120 are the middles of the four quarters, well away from
            // the edges where scaling could round to a neighbour.
            EXPECT_EQ(v.renderPages[work][y * kWidth + quarter * 320 + 160], expected[quarter]) << "row " << y;
        }
    }
    // The smallest shifted value is 16, so each written pixel counts as inked. A copy fills 1280 *
    // 800 pixels and a scaled picture 1279 * 800; a larger count would mean that another page was
    // written too.
    EXPECT_EQ(inkedPixels(), static_cast<size_t>(kWidth - (scale > 1 ? 1 : 0)) * kHeight);
}

INSTANTIATE_TEST_SUITE_P(SameSizeAndScaled, HiResBandTest, ::testing::Values(1, 2, 4));

TEST_F(BackgroundTest, HiResBackgroundReadsTheTAndPPalettes)
{
    writeBgz(qmdata::backgroundName(kWidth, kHeight, 'e', 3001),
             picture(
                 4, 4, [](int, int) { return 1; }, rampPalette(0x100000, 256)));
    // The "t" palette exists only for 3001 and the "p" palette only for 3002, so loading one after
    // the other shows that both flags are set afresh by each load.
    writeBgz(qmdata::backgroundName(kWidth, kHeight, 't', 3001), qmdata::paletteImage(rampPalette(0x200000, 104)));
    writeBgz(qmdata::backgroundName(kWidth, kHeight, 'p', 3002), qmdata::paletteImage(rampPalette(0x300000, 16)));
    QmVideo& v = build();
    v.loadBackground(3001);
    EXPECT_EQ(v.tPresent, 1);
    EXPECT_EQ(v.pPresent, 0);
    EXPECT_EQ(v.tPalette[103], 0x200000u + 103);
    // A short palette file fills only the entries it has; the rest are 0.
    EXPECT_EQ(v.tPalette[104], 0u);

    // A missing "_e" file keeps the page and the background palette.
    uint8_t* work = v.hiResWorkPage();
    work[0] = 99;
    v.loadBackground(3002);
    EXPECT_EQ(work[0], 99);
    EXPECT_EQ(v.tPresent, 0);
    EXPECT_EQ(v.pPresent, 1);
    EXPECT_EQ(v.pPalette[15], 0x300000u + 15);
    EXPECT_EQ(v.pPalette[16], 0u);
    // Still the palette of 3001, with its pending mark kept as well.
    EXPECT_EQ(v.backgroundPalette[5], 0x100005u);
    EXPECT_EQ(v.bgPalettePending, 1);
}

TEST_F(BackgroundTest, MalformedFilesAreTreatedAsMissing)
{
    // A picture of the full render size, so each file is refused for the one thing spoiled in it:
    // a header field, a cut or the missing compression.
    BmpImage image = picture(kWidth, kHeight, [](int, int) { return 5; });
    writeBgz(qmdata::backgroundName(kWidth, kHeight, 'e', 3001), image, bitsPerPixel(24));
    qmdata::Bytes truncated = qmdata::bmpFile(image);
    truncated.resize(truncated.size() / 2);
    // The compressed stream itself is intact here; the BMP inside it ends halfway.
    qmdata::writeFile(game / "BGZ" / qmdata::backgroundName(kWidth, kHeight, 't', 3001), qmdata::gzip(truncated));
    qmdata::writeFile(game / "BGZ" / qmdata::backgroundName(kWidth, kHeight, 'p', 3001), std::string("not gzip"));
    writeBgz("Heads.bgz", image, size(100000, std::nullopt));
    qmdata::writeFile(game / "BGZ/Font.bgz", qmdata::gzip(truncated));
    writeBgz(qmdata::specialPaletteName(kWidth, kHeight, 3), image, compression(1));

    QmVideo& v = build();
    // A font or heads picture that cannot be read becomes a single pixel of 0. No small font file
    // is written at all, and it gets the same result.
    for (const QmBitmap* bitmap : {&v.heads, &v.font, &v.smallFont}) {
        EXPECT_EQ(bitmap->width, 1);
        EXPECT_EQ(bitmap->height, 1);
        EXPECT_EQ(bitmap->pixels, std::vector<uint8_t>{0});
    }
    EXPECT_EQ(v.specialPalettes[3], Palette{});
    // The palette gets a value of its own, so that a refused background replacing it with zeros
    // would be noticed.
    v.backgroundPalette.fill(7);
    v.loadBackground(3001);
    EXPECT_EQ(inkedPixels(), 0u);
    EXPECT_EQ(v.backgroundPalette[0], 7u);
    EXPECT_EQ(v.tPresent, 0);
    EXPECT_EQ(v.pPresent, 0);
}

TEST_F(BackgroundTest, FolderPrefixOnlyForTheSevenRenderSizes)
{
    QmVideo& v = build();
    EXPECT_EQ(v.renderSizeFilePrefix(), "data1280x800/1280x800_");
    // With the 800 checked above, these are the seven heights. The widths follow from the 8:5
    // shape, as in 540 * 8 / 5 = 864.
    for (int height : {200, 300, 480, 540, 600, 720}) {
        // The interface and its video each hold a size, so both are changed together.
        interface->width = height * 8 / 5;
        interface->height = height;
        v.setResolution(interface->width, height);
        EXPECT_EQ(v.renderSizeFilePrefix(), qmdata::renderSizePrefix(height * 8 / 5, height));
    }
}

TEST_F(BackgroundTest, RenderWidthOutsideTheSevenSizesLoadsNoHighResolutionFiles)
{
    for (char kind : {'e', 't', 'p'}) {
        // The files are valid but named for 1280x800, so a loader that fell back to that size
        // would be caught.
        writeBgz(qmdata::backgroundName(kWidth, kHeight, kind, 3001), picture(4, 4, [](int, int) { return 3; }));
    }
    QmVideo& v = build();
    // 1000x625 also has the 8:5 shape, so it is the size and not the proportions that rules out
    // the files.
    interface->width = 1000;
    interface->height = 625;
    v.setResolution(1000, 625);
    EXPECT_EQ(v.renderSizeFilePrefix(), "");
    v.loadBackground(3001);
    EXPECT_EQ(v.tPresent, 0);
    EXPECT_EQ(v.pPresent, 0);
    EXPECT_EQ(v.backgroundPalette, Palette{});
    EXPECT_EQ(inkedPixels(), 0u);
}

TEST_F(BackgroundTest, FontsHeadsAndSpecialPalettesAreReadAtConstruction)
{
    writeBgz("Font.bgz", picture(512, 512, [](int, int) { return 1; }));
    writeBgz("Font_small.bgz", picture(128, 128, [](int x, int) { return x; }));
    writeBgz("Heads.bgz", picture(6, 10, [](int x, int y) { return x + 10 * y; }));
    writeBgz(qmdata::specialPaletteName(kWidth, kHeight, 7), qmdata::paletteImage(rampPalette(0x70000, 16)));
    QmVideo& v = build();
    EXPECT_EQ(v.font.width, 512);
    EXPECT_EQ(v.smallFont.width, 128);
    EXPECT_EQ(v.smallFont.pixels[127], 127);
    EXPECT_EQ(v.heads.height, 10);
    // Index 9 * 6 + 5 is the last pixel of the 6x10 picture, and its value is 5 + 10 * 9 = 95.
    EXPECT_EQ(v.heads.pixels[9 * 6 + 5], 95); // top row first
    EXPECT_EQ(v.specialPalettes[7][15], 0x70000u + 15);
    EXPECT_EQ(v.specialPalettes[7][16], 0u);
    // Special palettes without a file stay all zero.
    EXPECT_EQ(v.specialPalettes[6], Palette{});

    // Up to a render height of 320 the small font is the font.
    QmVideo& small = build(200);
    EXPECT_EQ(small.width, 320);
    EXPECT_EQ(small.font.width, 128);
}

} // namespace
