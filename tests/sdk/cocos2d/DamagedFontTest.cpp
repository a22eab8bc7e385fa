// Labels in a menu font whose metrics are damaged: every size stays in range,
// what can be drawn is drawn, and nothing is rasterised beyond the label.
#include "EngineTestSupport.h"
#include "FontCache.h"
#include "FontLimits.h"
#include "TempDir.h"
#include "qmdata/FontWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace enginetest {
namespace {

constexpr const char* kFontFile = "ressources/fonts/Pixel Arial 11.ttf";
constexpr int kPixelSize = 20;

// A small face: every glyph of it a 4x6 block of ink.
qmdata::PixelFace blockFace()
{
    qmdata::PixelFace face;
    face.family = "Block";
    face.codes = qmdata::codeRange(0x20, 0x7F);
    face.columns = 4;
    face.rows = 7;
    face.baselineRow = 6;
    face.advance = 5;
    face.ink = [](char32_t code, int, int y) { return code != ' ' && y < 6; };
    return face;
}

// Offset of a table in a TrueType file, from its table directory.
size_t tableOffset(const qmdata::Bytes& font, const char* tag)
{
    const size_t tables = size_t(font[4]) << 8 | font[5];
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        if (std::memcmp(font.data() + record, tag, 4) == 0)
            return size_t(font[record + 8]) << 24 | size_t(font[record + 9]) << 16 | size_t(font[record + 10]) << 8 |
                   font[record + 11];
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

void put16(qmdata::Bytes& font, const char* tag, size_t at, int value)
{
    const size_t offset = tableOffset(font, tag) + at;
    font[offset] = static_cast<uint8_t>(uint16_t(value) >> 8);
    font[offset + 1] = static_cast<uint8_t>(value & 0xFF);
}

// hhea: ascender at 4, descender at 6, line gap at 8; head: units per em at
// 18; hmtx: the advance of glyph g at 4 g (glyph 0 the missing-glyph box,
// then one glyph per code of the face).
struct Damage {
    const char* name;
    std::function<void(qmdata::PixelFace&)> face;
    std::function<void(qmdata::Bytes&)> bytes;
};

const Damage kDamages[] = {
    {"ascender below the descender", nullptr,
     [](qmdata::Bytes& font) {
         put16(font, "hhea", 4, -3000);
         put16(font, "hhea", 6, 3000);
     }},
    {"line height of 32767 units", nullptr,
     [](qmdata::Bytes& font) {
         put16(font, "hhea", 4, 32767);
         put16(font, "hhea", 6, -32768);
         put16(font, "hhea", 8, 32767);
     }},
    {"huge advances", nullptr,
     [](qmdata::Bytes& font) {
         for (size_t glyph = 0; glyph <= 0x60; ++glyph)
             put16(font, "hmtx", 4 * glyph, 0xFFFF);
     }},
    {"tiny units per em",
     [](qmdata::PixelFace& face) {
         face.unitsPerEm = 16;
         face.unitsPerPixel = 2048; // glyphs of thousands of pixels at 20 pixels per em
     },
     nullptr},
};

class DamagedFont : public EngineTest {
protected:
    void writeFont(const Damage& damage)
    {
        qmdata::PixelFace face = blockFace();
        if (damage.face)
            damage.face(face);
        qmdata::Bytes font = qmdata::trueTypeFont(face);
        if (damage.bytes)
            damage.bytes(font);
        std::filesystem::create_directories("ressources/fonts");
        qmdata::writeFile(kFontFile, font);
    }

    qmtest::TempDir dir;
    qmtest::ScopedChdir inside{dir.path()};
};

TEST_F(DamagedFont, EverySizeStaysInRangeAndTheLabelIsDrawn)
{
    const long maxSide = FontLimits::kMaxMetricFactor * kPixelSize;
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        writeFont(damage);
        for (const char* text : {"Resume game", "New game\nQuit"}) {
            RenderedText out;
            ASSERT_TRUE(
                FontCache::instance().render(kFontFile, kPixelSize, text, CCSize(0, 0), CCTextAlignmentCenter, out));
            const long characters = long(std::strlen(text));
            const long lines = long(std::count(text, text + characters, '\n')) + 1;
            EXPECT_GE(out.width, 0);
            EXPECT_LE(out.width, characters * maxSide);
            EXPECT_GE(out.height, lines);
            EXPECT_LE(out.height, lines * maxSide);
            EXPECT_EQ(out.rgba.size(), size_t(out.pixelsWide) * size_t(out.pixelsHigh) * 4);

            CCLabelTTF* label = CCLabelTTF::labelWithString(text, kFontFile, kPixelSize);
            EXPECT_EQ(label->getContentSize().width, float(out.width));
            EXPECT_EQ(label->getContentSize().height, float(out.height));
        }
        FontCache::purge(); // the next damage under the same name
    }
}

// Glyphs a font draws at a sane size are drawn whatever its line metrics say.
TEST_F(DamagedFont, GlyphsOfAFontWithBrokenLineMetricsAreDrawn)
{
    writeFont(kDamages[0]);
    RenderedText out;
    ASSERT_TRUE(FontCache::instance().render(kFontFile, kPixelSize, "Play", CCSize(0, 0), CCTextAlignmentLeft, out));
    size_t inked = 0;
    for (size_t p = 3; p < out.rgba.size(); p += 4)
        inked += out.rgba[p] != 0;
    EXPECT_GT(inked, size_t(out.pixelsWide * out.pixelsHigh) / 8);
    FontCache::purge();
}

TEST_F(DamagedFont, AGlyphLargerThanTheLimitsIsLaidOutButNotRasterised)
{
    writeFont(kDamages[3]);
    RenderedText out;
    ASSERT_TRUE(FontCache::instance().render(kFontFile, kPixelSize, "Quit", CCSize(0, 0), CCTextAlignmentLeft, out));
    EXPECT_EQ(out.width, 4 * FontLimits::kMaxMetricFactor * kPixelSize) << "advances at their limit";
    size_t inked = 0;
    for (size_t p = 3; p < out.rgba.size(); p += 4)
        inked += out.rgba[p] != 0;
    EXPECT_EQ(inked, 0u);
    FontCache::purge();
}

struct MetricCase {
    long value26;
    long lineHeight; // pixels
    long ascender;   // pixels, for a line of that height
};

// FreeType answers a font's line height with its absolute value; a height that
// is not positive still gets a line.
TEST(FontLimitsTest, SizesFromMetricsAreKeptInRange)
{
    const long max = FontLimits::kMaxMetricFactor * kPixelSize;
    const MetricCase cases[] = {
        {-5000 * 64, kPixelSize, 0},       {0, kPixelSize, 0}, {1, 1, 1}, {23 * 64 + 1, 24, 24},
        {1000000L * 64, max, 4 * max / 5},
    };
    for (const MetricCase& c : cases) {
        SCOPED_TRACE(c.value26);
        EXPECT_EQ(saneLineHeight(c.value26, kPixelSize), c.lineHeight);
        const long expected = c.ascender != 0 ? c.ascender : 4 * c.lineHeight / 5;
        EXPECT_EQ(saneAscender(c.value26, c.lineHeight), expected);
    }
    EXPECT_EQ(saneAdvance(-64, kPixelSize), 0);
    EXPECT_EQ(saneAdvance(12 * 64, kPixelSize), 12 * 64);
    EXPECT_EQ(saneAdvance(1L << 40, kPixelSize), max * 64);
    for (double side : {-1.0, std::nan(""), 0.0})
        EXPECT_EQ(saneContentSide(side), 0) << side;
    EXPECT_EQ(saneContentSide(1e30), FontLimits::kMaxContentSide);
    EXPECT_EQ(saneContentSide(150.7), 150);
}

TEST_F(DamagedFont, ATextLongerThanTheLimitIsCut)
{
    writeFont({"sound", nullptr, nullptr});
    RenderedText whole;
    RenderedText longer;
    const std::string limit(FontLimits::kMaxGlyphs, 'x');
    ASSERT_TRUE(FontCache::instance().render(kFontFile, 1, limit, CCSize(0, 0), CCTextAlignmentLeft, whole));
    ASSERT_TRUE(FontCache::instance().render(kFontFile, 1, limit + "xxxx", CCSize(0, 0), CCTextAlignmentLeft, longer));
    EXPECT_EQ(longer.width, whole.width);
    FontCache::purge();
}

} // namespace
} // namespace enginetest
