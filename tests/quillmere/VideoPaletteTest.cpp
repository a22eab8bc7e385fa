/*
 * Checks which colours end up in displayPalette after a palette request. Entries 0-15 come from
 * the classic bank, with bright copies in 128-143, while the bands from 16 and from 144 take a
 * background, special, "_t" or "_p" palette or one step of a fade. A test writes its palette files
 * if it needs some, calls build(), sets part and progress with setPart, fills the source palettes
 * and then calls request(), which runs one display update. Further updateDisplay calls advance a
 * fade by one step each. The helpers reach the video through the interface, so they must not be
 * used before build().
 */
#include "VideoFixture.h"

namespace {

using qmtest::rampPalette;

constexpr uint8_t kKeepPage = QmVideo::kPageDisplayed;

// Reference value for a fade: each 8-bit channel is scaled by level / 32 and truncated separately,
// so nothing carries into the next channel. fade(0x808000, 16) is 0x404000; level 32 returns the
// colour and level 0 black.
uint32_t fade(uint32_t colour, int level)
{
    auto part = [&](int shift) { return ((colour >> shift & 0xFF) * level / 32) << shift; };
    return part(16) | part(8) | part(0);
}

class PaletteTest : public qmtest::VideoTest {
protected:
    // The update consumes the request and leaves requestedPalette at kNoPaletteRequest, so later
    // updateDisplay calls run without a new palette number.
    void request(uint16_t palette)
    {
        video().requestedPalette = palette;
        video().updateDisplay(kKeepPage);
    }

    // Part and progress decide what a palette number means, so they have to be set before
    // request(). Leaving out the progress resets it to 0.
    void setPart(uint16_t part, int16_t progress = 0)
    {
        engine().currentPart = part;
        engine().vars[QmEngine::kVarProgress] = progress;
    }

    // Displayed entries first to first + count - 1 equal source entries from on.
    void expectEntries(int first, int count, const Palette& source, int from, const char* what)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // statement.
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(video().displayPalette[first + i], source[from + i]) << what << ", entry " << first + i;
        }
    }

    // Both background bands show the fade source at a level.
    void expectFadeLevel(int level, int limit = 240)
    {
        // i counts as if the bands were joined, and the jump of 16 skips the bright copies at
        // 128-143. i = 127 is entry 127 with source 111, and i = 128 is entry 144 with source 112.
        // The default limit 240 ends at entry 255; limit 120 ends at entry 119.
        for (int i = 16; i < limit; ++i) {
            int entry = i < 128 ? i : i + 16;
            ASSERT_EQ(video().displayPalette[entry], fade(video().fadeSource[i - 16], level))
                << "level " << level << ", entry " << entry;
        }
    }
};

TEST_F(PaletteTest, ClassicWordsDecodeIntoEntries0To15AndTheBrightCopies)
{
    QmVideo& v = build();
    setPart(16000);
    // Each hex digit of a word becomes the high digit of one channel: 0x0F80 gives F0, 80, 00.
    const uint16_t words[] = {0x0F80, 0x0123, 0x0FFF};
    const int colours[] = {5, 9, 15};
    for (int k = 0; k < 3; ++k) {
        // A palette is 16 words of two bytes, high byte first. Colour 5 of palette 3 is word 53,
        // stored in bytes 106 and 107.
        v.paletteBank[(3 * 16 + colours[k]) * 2] = static_cast<uint8_t>(words[k] >> 8);
        v.paletteBank[(3 * 16 + colours[k]) * 2 + 1] = static_cast<uint8_t>(words[k]);
    }
    request(3);
    EXPECT_EQ(v.displayPalette[5], 0xF08000u);
    EXPECT_EQ(v.displayPalette[9], 0x102030u);
    EXPECT_EQ(v.displayPalette[15], 0xF0F0F0u);
    // Colours 8-15 appear twice more, in 128-135 and again in 136-143.
    for (int c = 8; c < 16; ++c) {
        EXPECT_EQ(v.displayPalette[120 + c], v.displayPalette[c]);
        EXPECT_EQ(v.displayPalette[128 + c], v.displayPalette[c]);
    }
    EXPECT_EQ(v.currentPalette, 3);
    EXPECT_EQ(v.requestedPalette, QmVideo::kNoPaletteRequest);
    EXPECT_EQ(v.shownRenderPage(), v.renderPages[size_t(v.displayedPage)].data());
}

// The bank holds 64 palettes: a higher number leaves the classic colours as
// they are, but still counts as its own number (here: not palette 2 of the
// alternation in part 16001).
TEST_F(PaletteTest, NumbersAbove63LeaveTheClassicColoursAndKeepTheirNumber)
{
    QmVideo& v = build();
    setPart(16001);
    v.paletteBank.fill(0x0F);
    request(2);
    Palette before = v.displayPalette;
    // The alternation has to be running here, or finding it at 0 after the next request would show
    // nothing.
    ASSERT_NE(v.alternation, 0);
    // 66 is 2 modulo 64. If the number were reduced to fit the bank, it would start the
    // alternation again and currentPalette would read 2.
    for (uint16_t number : {64, 66, 255}) {
        request(number);
        EXPECT_EQ(v.currentPalette, number);
        EXPECT_EQ(v.alternation, 0);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(v.displayPalette[i], before[i]) << "palette " << number << ", entry " << i;
        }
    }
}

TEST_F(PaletteTest, Part16001ShowsSpecialPalettesAndAlternatesSlots9And10)
{
    // The files must exist before build(), as the interface loads them when it is constructed. The
    // slot number sits in the top colour byte, so a displayed value names its source: entry 5 of
    // slot 7 is 0x070005.
    for (int slot = 1; slot <= 12; ++slot) {
        writeBgz(qmdata::specialPaletteName(kWidth, kHeight, slot),
                 qmdata::paletteImage(rampPalette(static_cast<uint32_t>(slot) << 16)));
    }
    QmVideo& v = build();
    setPart(16001);
    EXPECT_EQ(v.specialPalettes[7][5], (7u << 16) + 5);

    struct Step {
        uint16_t palette;
        int lowSlot;  // shown in entries 16-119
        int highSlot; // shown in entries 144-247, 0: still black
    };
    // The steps depend on their order, since each starts from the bands and the alternation the
    // previous one left. Palette 2 writes only the low band, so after 21 the high band still shows
    // slot 3. A fixed pair ends the alternation, which is why the next 2 or 25 begins with slot 9
    // again.
    const Step steps[] = {
        {2, 9, 0},   {2, 10, 0}, {2, 9, 0},   {21, 1, 3},   {2, 9, 3},   {22, 1, 2}, {23, 11, 4},
        {24, 6, 5},  {26, 8, 7}, {25, 9, 12}, {25, 10, 12}, {5, 10, 12}, // any other number ends the alternation
        {5, 10, 12},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("palette " + std::to_string(step.palette));
        request(step.palette);
        expectEntries(16, 104, v.specialPalettes[step.lowSlot], 0, "low band");
        expectEntries(144, 104, v.specialPalettes[step.highSlot], 0, "high band");
        // A special palette supplies 104 entries per band, so the entries just behind, 120 and
        // 248, stay black.
        EXPECT_EQ(v.displayPalette[120], 0u);
        EXPECT_EQ(v.displayPalette[248], 0u);
    }
    EXPECT_EQ(v.alternation, 0);
}

// What one palette request shows in the two bands when a background palette
// is pending: the special slots, the background (the pending palette was
// applied) or the marker the bands held before.
constexpr int kShowsMarker = -1;
// Slots are numbered from 1, so 0 and -1 are free to serve as codes in the same columns.
constexpr int kShowsBackground = 0;

// One row of the table below. The alternation column is the value after the request: 2 once slot 9
// has been shown by palette 2 or 25, otherwise 0.
struct SpecialRequestCase {
    uint16_t part;
    uint16_t palette;
    int low;  // entries 16-119: a slot, kShowsBackground or kShowsMarker
    int high; // entries 144-247: the same
    int32_t alternation;
};

TEST_F(PaletteTest, SpecialPalettesOnlyForTheirNumbersAndOnlyInPart16001)
{
    for (int slot = 1; slot <= 12; ++slot) {
        writeBgz(qmdata::specialPaletteName(kWidth, kHeight, slot),
                 qmdata::paletteImage(rampPalette(static_cast<uint32_t>(slot) << 16)));
    }
    QmVideo& v = build();
    constexpr uint32_t kMarker = 0xABCDEF;
    constexpr uint32_t kBackgroundBase = 0xEE0000;
    // Starting with the alternation off: 2 and 25 start it (the first
    // application shows slot 9); 21-24 and 26 show fixed pairs; every other
    // number, and every number in other parts, applies the pending background.
    const SpecialRequestCase cases[] = {
        {16001, 0, kShowsBackground, kShowsBackground, 0},
        {16001, 1, kShowsBackground, kShowsBackground, 0},
        {16001, 2, 9, kShowsMarker, 2},
        {16001, 3, kShowsBackground, kShowsBackground, 0},
        {16001, 20, kShowsBackground, kShowsBackground, 0},
        {16001, 21, 1, 3, 0},
        {16001, 22, 1, 2, 0},
        {16001, 23, 11, 4, 0},
        {16001, 24, 6, 5, 0},
        {16001, 25, 9, 12, 2},
        {16001, 26, 8, 7, 0},
        {16001, 27, kShowsBackground, kShowsBackground, 0},
        {16001, 63, kShowsBackground, kShowsBackground, 0},
        {16000, 2, kShowsBackground, kShowsBackground, 0},
        {16000, 21, kShowsBackground, kShowsBackground, 0},
        {16000, 25, kShowsBackground, kShowsBackground, 0},
        {16002, 26, kShowsBackground, kShowsBackground, 0},
        {16007, 22, kShowsBackground, kShowsBackground, 0},
    };
    for (const SpecialRequestCase& c : cases) {
        SCOPED_TRACE("part " + std::to_string(c.part) + ", palette " + std::to_string(c.palette));
        setPart(c.part);
        // The cases share one video, so the state they leave is reset. With an alternation still
        // running, 25 could show slot 10 instead of 9, and a leftover fade could paint over the
        // marker.
        v.alternation = 0;
        v.fadeMode = QmVideo::kFadeNone;
        v.displayPalette.fill(kMarker);
        std::vector<uint32_t> background = rampPalette(kBackgroundBase);
        std::copy(background.begin(), background.end(), v.backgroundPalette.begin());
        v.bgPalettePending = 1;
        request(c.palette);
        // A background runs on across the gap: the low band takes its entries from 0 and the high
        // band from 112. Entry 150 is therefore 0xEE0000 + 118 = 0xEE0076. A special slot starts
        // at its own entry 0 in both bands, so slot 3 gives 0x030006 there.
        auto expected = [&](int shows, int entry, int bandStart, int backgroundFrom) {
            if (shows == kShowsMarker) {
                return kMarker;
            }
            if (shows == kShowsBackground) {
                return kBackgroundBase + static_cast<uint32_t>(backgroundFrom + entry - bandStart);
            }
            return v.specialPalettes[shows][entry - bandStart];
        };
        for (int i = 16; i < 120; ++i) {
            ASSERT_EQ(v.displayPalette[i], expected(c.low, i, 16, 0)) << "entry " << i;
        }
        for (int i = 144; i < 248; ++i) {
            ASSERT_EQ(v.displayPalette[i], expected(c.high, i, 144, 112)) << "entry " << i;
        }
        EXPECT_EQ(v.alternation, c.alternation);
        // The pending background waits while a special palette shows.
        EXPECT_EQ(v.bgPalettePending, c.low == kShowsBackground ? 0 : 1);
    }
}

// The fade covers both bands (entries 16-239 of its source) unless the high
// band shows the "_t" palette or the "_p" palette replaces the background:
// then only the low band (16-119) fades.
TEST_F(PaletteTest, FadeLimitFollowsTheTAndPPalettes)
{
    struct Case {
        uint8_t tPresent;
        uint8_t useAltPalette;
        uint8_t pPresent;
        int limit;
    };
    // Either tPresent alone or useAltPalette together with pPresent lowers the limit to 120. One
    // of the last two without the other leaves it at 240.
    const Case cases[] = {
        {0, 0, 0, 240}, {1, 0, 0, 120}, {0, 1, 1, 120}, {1, 1, 1, 120}, {0, 1, 0, 240}, {0, 0, 1, 240},
    };
    QmVideo& v = build();
    setPart(16000);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "t " << int(c.tPresent) << ", alt " << int(c.useAltPalette) << ", p " << int(c.pPresent));
        constexpr uint32_t kMarker = 0x010203;
        v.displayPalette.fill(kMarker);
        std::vector<uint32_t> source = rampPalette(0x808000);
        std::copy(source.begin(), source.end(), v.fadeSource.begin());
        v.tPresent = c.tPresent;
        v.useAltPalette = c.useAltPalette;
        v.pPresent = c.pPresent;
        // With no background pending, and applyPaletteEffects called directly instead of through
        // request(), the fade is the only source of new band colours.
        v.bgPalettePending = 0;
        v.fadeMode = QmVideo::kFadeOut;
        v.fadeLevel = 16;
        v.applyPaletteEffects();
        expectFadeLevel(16, c.limit);
        // For limit 120 this is entry 120, so 120-127 and 144-255 must keep the marker. For limit
        // 240 it is 256 and the loop has nothing to check.
        int firstUnfaded = c.limit < 128 ? c.limit : c.limit + 16;
        for (int entry = firstUnfaded; entry < 256; ++entry) {
            if (entry < 128 || entry >= 144) {
                ASSERT_EQ(v.displayPalette[entry], kMarker) << "entry " << entry;
            }
        }
        // The colours are shown at the current level first and the level moves by 4 afterwards: 16
        // was displayed, 12 is next.
        EXPECT_EQ(v.fadeLevel, 12);
    }
}

TEST_F(PaletteTest, Part16002FadesOutFromPalette17AndRestartsWhileProgressIs5)
{
    QmVideo& v = build();
    setPart(16002, 5);
    for (int i = 0; i < 256; ++i) {
        v.backgroundPalette[i] = 0xFF8000u + static_cast<uint32_t>(i);
    }
    // The request itself shows the first step, at full level 32. While progress is 5 each update
    // starts the fade over, so the level does not fall.
    request(17);
    expectFadeLevel(32);
    for (int update = 0; update < 3; ++update) {
        v.updateDisplay(kKeepPage);
        expectFadeLevel(32);
    }
    engine().vars[QmEngine::kVarProgress] = 6;
    // Once progress is 6, eight updates show 28, 24 and so on down to 0. The mode is checked
    // before each update because it must not switch off until level 0 has been displayed.
    for (int level = 28; level >= 0; level -= 4) {
        ASSERT_EQ(v.fadeMode, QmVideo::kFadeOut);
        v.updateDisplay(kKeepPage);
        expectFadeLevel(level);
    }
    EXPECT_EQ(v.fadeMode, QmVideo::kFadeNone);
    // A finished fade must no longer write the bands, so a colour planted here has to survive the
    // next update.
    v.displayPalette[16] = 0x123456;
    v.updateDisplay(kKeepPage);
    EXPECT_EQ(v.displayPalette[16], 0x123456u);
}

TEST_F(PaletteTest, Part16006FadesInFromPalette27UntilProgress235)
{
    QmVideo& v = build();
    setPart(16006, 203);
    v.backgroundPalette.fill(0xFFFFFF);
    v.bgPalettePending = 1;
    // The fade in begins black: the request shows level 0 and eight updates raise it to 32. After
    // that the mode is off and the full colours stay.
    request(27);
    expectFadeLevel(0);
    for (int level = 4; level <= 32; level += 4) {
        v.updateDisplay(kKeepPage);
        expectFadeLevel(level);
    }
    EXPECT_EQ(v.fadeMode, QmVideo::kFadeNone);
    v.updateDisplay(kKeepPage);
    expectFadeLevel(32);

    // Progress 235 ends a running fade at the level it reached.
    v.bgPalettePending = 1;
    // The same number starts a new fade from 0, which reaches 4 after one more update. The update
    // at progress 235 must neither step on to 8 nor jump to 32.
    request(27);
    v.updateDisplay(kKeepPage);
    expectFadeLevel(4);
    engine().vars[QmEngine::kVarProgress] = 235;
    v.updateDisplay(kKeepPage);
    EXPECT_EQ(v.fadeMode, QmVideo::kFadeNone);
    expectFadeLevel(4);
}

TEST_F(PaletteTest, FadeWithATPaletteCoversEntries16To119Only)
{
    QmVideo& v = build();
    setPart(16002, 5);
    v.backgroundPalette.fill(0x808080);
    v.tPresent = 1;
    v.displayPalette.fill(0x010101);
    request(17);
    // At progress 5 the fade would restart at 32; leaving that value lets the next update step to
    // 28.
    v.engine.vars[QmEngine::kVarProgress] = 0;
    v.updateDisplay(kKeepPage);
    expectFadeLevel(28, 120);
    // Entries 120 and 144 are the first ones behind the faded range in each band and must keep the
    // filler colour.
    EXPECT_EQ(v.displayPalette[120], 0x010101u);
    EXPECT_EQ(v.displayPalette[144], 0x010101u);
}

// One background case. From highCount on, the rest of the high band is expected to be black, as in
// a newly built video.
struct BandCase {
    const char* name;
    uint16_t part;
    int16_t progress;
    uint16_t palette;
    uint8_t tPresent;
    uint8_t pPresent;
    uint32_t lowBase;  // base of the palette shown in 16-127
    uint32_t highBase; // base of the palette shown from 144 on
    int highCount;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of PaletteTest.
class BackgroundBandTest : public PaletteTest, public ::testing::WithParamInterface<BandCase> {};

// The bases differ above the low byte and a ramp adds at most 255, so a displayed value shows both
// its palette and its index.
constexpr uint32_t kBackground = 0x100000, kT = 0x200000, kP = 0x300000;

TEST_P(BackgroundBandTest, PendingBackgroundPaletteFillsTheBands)
{
    const BandCase& c = GetParam();
    QmVideo& v = build();
    setPart(c.part, c.progress);
    std::vector<uint32_t> background = rampPalette(kBackground), t = rampPalette(kT), p = rampPalette(kP);
    std::copy(background.begin(), background.end(), v.backgroundPalette.begin());
    std::copy(t.begin(), t.end(), v.tPalette.begin());
    std::copy(p.begin(), p.end(), v.pPalette.begin());
    v.tPresent = c.tPresent;
    v.pPresent = c.pPresent;
    v.bgPalettePending = 1;
    request(c.palette);
    EXPECT_EQ(v.bgPalettePending, 0);
    for (int i = 0; i < 112; ++i) {
        ASSERT_EQ(v.displayPalette[16 + i], c.lowBase + i) << "entry " << 16 + i;
    }
    for (int i = 0; i < 112; ++i) {
        // Background and "_p" continue at index 112 in the high band, whereas "_t" starts there at
        // its own entry 0 and ends after 104. Entry 150 is 0x100076 from the background but
        // 0x200006 from "_t", and with "_t" entries 248-255 stay 0.
        uint32_t expected = i < c.highCount ? c.highBase + (c.highBase == kT ? i : 112 + i) : 0;
        ASSERT_EQ(v.displayPalette[144 + i], expected) << "entry " << 144 + i;
    }
}

// The "_p" palette needs pPresent and a matching pair of part and palette number. In part 16003,
// number 14 with it present and number 15 without it both fall back to the background. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundBandTest,
    ::testing::Values(BandCase{"Background", 16000, 0, 3, 0, 0, kBackground, kBackground, 112},
                      BandCase{"TPalette", 16000, 0, 3, 1, 0, kBackground, kT, 104},
                      BandCase{"Part16003Palette15", 16003, 1, 15, 0, 1, kP, kP, 112},
                      BandCase{"Part16003OtherPalette", 16003, 1, 14, 0, 1, kBackground, kBackground, 112},
                      BandCase{"Part16003WithoutP", 16003, 1, 15, 0, 0, kBackground, kBackground, 112},
                      BandCase{"Part16006Palette2", 16006, 75, 2, 0, 1, kP, kP, 112}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

} // namespace
