/*
 * Checks how the interface picks its render size, turns the displayed video page into frame bytes,
 * and records reached chapters. Conversion tests write palette indices and colours directly into
 * the video, call the converters and read the bytes back, so no VM code runs. Chapter tests pass
 * part and position pairs to the interface and look at three results: its own bits, the bits in
 * the shared game state, and whether the progression file was written. Since the game state and
 * the colour mode are global, the fixture and a scope guard put them back after use.
 */
#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmGameState.h"
#include "QmTrace.h"
#include "QmVideo.h"
#include "TempDir.h"
#include "qmdata/BytecodeBuilder.h"
#include "qmdata/ResourceWriter.h"

#include <gtest/gtest.h>

#include <utility>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// No file is written for this part here, and the tests that start with it never run the VM.
constexpr int kStartPart = 16001;

// Valid for n from 0 to 63. Chapter 35, for example, is bit 3 of the second word.
bool bitSet(const std::array<uint32_t, 2>& bits, int n) { return (bits[n / 32] >> (n % 32) & 1u) != 0; }

// Packs a colour as 0x00RRGGBB, the layout of the palette entries: (240, 128, 0) becomes 0xF08000.
uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint32_t>(r) << 16 | g << 8 | b; }

// The four frame bytes of pixel i.
std::array<uint8_t, 4> pixelAt(const std::vector<uint8_t>& frame, size_t i)
{
    return {frame[i * 4], frame[i * 4 + 1], frame[i * 4 + 2], frame[i * 4 + 3]};
}

uint16_t pixel16At(const std::vector<uint8_t>& frame, size_t i)
{
    // Copying the bytes avoids reading the byte buffer through a pointer of another type. The
    // result is in the machine's own byte order.
    uint16_t value;
    std::memcpy(&value, &frame[i * 2], sizeof value);
    return value;
}

// Switches the 16-bit colour mode on for its lifetime.
struct ScopedColourMode16 {
    // The mode is global; the destructor switches it off even when a failed ASSERT leaves the test
    // early.
    ScopedColourMode16() { setFrameColourMode16(true); }
    ~ScopedColourMode16() { setFrameColourMode16(false); }
};

TEST(RenderSize, ChosenByHeight)
{
    struct Case {
        int height;
        RenderSize size;
    };
    // Each threshold appears together with the height just below it. The sizes keep a ratio of
    // 16:10, and heights above 800 still get 1280x800.
    const Case cases[] = {
        {0, {320, 200}},    {299, {320, 200}},  {300, {480, 300}},  {479, {480, 300}},   {480, {768, 480}},
        {539, {768, 480}},  {540, {864, 540}},  {599, {864, 540}},  {600, {960, 600}},   {719, {960, 600}},
        {720, {1152, 720}}, {799, {1152, 720}}, {800, {1280, 800}}, {2000, {1280, 800}},
    };
    for (const Case& c : cases) {
        RenderSize size = CQmInterface::renderSizeForHeight(c.height);
        EXPECT_EQ(size.width, c.size.width) << "height " << c.height;
        EXPECT_EQ(size.height, c.size.height) << "height " << c.height;
    }
}

TEST(Interface, ConstructionSizesFramesVideoAndClearsKeys)
{
    // A key is held beforehand so that the check below shows the constructor releasing it.
    engineKeys[kKeyJump].held = 1;
    CQmInterfaceEx interface(800, kStartPart, 0, false, QmGameState::instance().gamePath);
    EXPECT_EQ(interface.width, 1280);
    EXPECT_EQ(interface.height, 800);
    EXPECT_EQ(interface.frame.size(), 1280u * 800 * 4);
    // 320 x 200 pixels of four bytes; the classic frame does not depend on the chosen height.
    EXPECT_EQ(interface.classicFrame.size(), 256000u);
    EXPECT_EQ(interface.engine->video->width, 1280);
    EXPECT_EQ(interface.engine->video->height, 800);
    EXPECT_EQ(engineKeys[kKeyJump].held, 0);
    EXPECT_EQ(interface.currentChapter, -1);
    EXPECT_EQ(interface.chapterBits, (std::array<uint32_t, 2>{0, 0}));

    CQmInterfaceEx smaller(799, kStartPart, 0, false, QmGameState::instance().gamePath);
    EXPECT_EQ(smaller.width, 1152);
    EXPECT_EQ(smaller.height, 720);
}

class FrameConversion : public ::testing::Test {
protected:
    FrameConversion()
        : interface(800, kStartPart, 0, false, QmGameState::instance().gamePath), video(*interface.engine->video)
    {
    }

    // Both helpers look up the page number on each call, so they follow a page switch. A reference
    // obtained earlier keeps naming the old page.
    std::vector<uint8_t>& displayedRenderPage() { return video.renderPages[video.displayedPage]; }
    QmVideo::ClassicPage& displayedClassicPage() { return video.classicPages[video.classicDisplayedPageNumber]; }

    // Every index 0-255 in turn over the whole page, and a palette whose
    // every entry differs in all three components.
    void fillPagesAndPalette()
    {
        // 7 and 3 are odd, so any 256 neighbouring pixels run through all the indices once, and
        // the different steps keep the two pages from being alike.
        for (size_t i = 0; i < displayedRenderPage().size(); ++i) {
            displayedRenderPage()[i] = static_cast<uint8_t>(i * 7);
        }
        for (size_t i = 0; i < displayedClassicPage().size(); ++i) {
            displayedClassicPage()[i] = static_cast<uint8_t>(i * 3);
        }
        // Each component alone takes 256 different values over the palette, so a wrong index or
        // swapped channels shows up. Entry 1 is (1, 254, 6); the blue of entry 51 wraps from 256
        // to 0.
        for (int i = 0; i < 256; ++i) {
            video.displayPalette[i] = rgb(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                          static_cast<uint8_t>(i * 5 + 1));
        }
    }

    static std::array<uint8_t, 4> expected(const Palette& palette, uint8_t index)
    {
        uint32_t c = palette[index];
        return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
    }

    // Must be declared before video, which is a reference into this object's engine and is bound
    // during construction.
    CQmInterfaceEx interface;
    QmVideo& video;
};

TEST_F(FrameConversion, PaletteEntryBecomesRedGreenBlueAndOpaqueAlpha)
{
    video.displayPalette[5] = rgb(240, 128, 0);
    // The last pixel of each page is used, so a conversion that stops short is noticed. Pixel 0
    // keeps index 0, whose black colour must still get alpha 255.
    displayedRenderPage()[1280 * 799 + 1279] = 5;
    displayedClassicPage()[320 * 199 + 319] = 5;
    interface.convertFrame();
    interface.convertClassicFrame();
    EXPECT_EQ(pixelAt(interface.frame, 1280 * 799 + 1279), (std::array<uint8_t, 4>{240, 128, 0, 255}));
    EXPECT_EQ(pixelAt(interface.frame, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(interface.classicFrame, 320 * 199 + 319), (std::array<uint8_t, 4>{240, 128, 0, 255}));
}

TEST_F(FrameConversion, EveryPixelOfBothFramesGoesThroughThePalette)
{
    fillPagesAndPalette();
    interface.convertFrame();
    interface.convertClassicFrame();
    for (size_t i = 0; i < displayedRenderPage().size(); ++i) {
        ASSERT_EQ(pixelAt(interface.frame, i), expected(video.displayPalette, displayedRenderPage()[i])) << i;
    }
    for (size_t i = 0; i < displayedClassicPage().size(); ++i) {
        ASSERT_EQ(pixelAt(interface.classicFrame, i), expected(video.displayPalette, displayedClassicPage()[i])) << i;
    }
}

TEST_F(FrameConversion, FollowsThePageAndPaletteThatTheVideoDisplays)
{
    video.renderPages[video.displayedPage][0] = 1;
    video.renderPages[video.backPage][0] = 2;
    // Shows the back page, so index 2 is now at pixel 0 of the displayed page. The second half
    // changes only the palette: the next conversion has to pick that up without another page
    // switch.
    video.updateDisplay(QmVideo::kPageBack);
    video.displayPalette[1] = rgb(10, 20, 30);
    video.displayPalette[2] = rgb(40, 50, 60);
    interface.convertFrame();
    EXPECT_EQ(pixelAt(interface.frame, 0), (std::array<uint8_t, 4>{40, 50, 60, 255}));

    video.displayPalette[2] = rgb(70, 80, 90);
    interface.convertFrame();
    EXPECT_EQ(pixelAt(interface.frame, 0), (std::array<uint8_t, 4>{70, 80, 90, 255}));
}

TEST_F(FrameConversion, SixteenBitModeWritesRgb565)
{
    ScopedColourMode16 mode16;
    video.displayPalette[5] = rgb(240, 128, 0);
    video.displayPalette[6] = rgb(0xFF, 0xFF, 0xFF);
    // The low bits are cut and not rounded: blue 0x0F >> 3 is 1. With red and green also reduced
    // to 1, the pixel is 2048 + 32 + 1 = 2081.
    video.displayPalette[7] = rgb(0x08, 0x04, 0x0F);
    std::vector<uint8_t>& page = displayedRenderPage();
    page[0] = 5;
    page[1] = 6;
    page[page.size() - 1] = 7;
    displayedClassicPage()[9] = 5;
    interface.convertFrame();
    interface.convertClassicFrame();
    // Red 240 becomes 30 and green 128 becomes 32, giving 0xF400. Pixels are packed two bytes
    // apart in this mode, within the same frame buffer.
    EXPECT_EQ(pixel16At(interface.frame, 0), (240 >> 3) << 11 | (128 >> 2) << 5);
    EXPECT_EQ(pixel16At(interface.frame, 1), 0xFFFF);
    EXPECT_EQ(pixel16At(interface.frame, page.size() - 1), 1 << 11 | 1 << 5 | 1);
    EXPECT_EQ(pixel16At(interface.classicFrame, 9), (240 >> 3) << 11 | (128 >> 2) << 5);
}

TEST_F(FrameConversion, ResizeReallocatesFrameAndConvertsSizesThatAreNoMultipleOfEight)
{
    // 1001 pixels wide gives the video 1001x625 pages: 625,625 pixels.
    interface.resize(626, 1001);
    EXPECT_EQ(interface.width, 1001);
    EXPECT_EQ(interface.height, 626);
    EXPECT_EQ(interface.frame.size(), 1001u * 626 * 4);
    ASSERT_EQ(video.width, 1001);
    ASSERT_EQ(video.height, 625);
    fillPagesAndPalette();
    interface.convertFrame();
    size_t last = displayedRenderPage().size() - 1;
    EXPECT_EQ(pixelAt(interface.frame, last), expected(video.displayPalette, displayedRenderPage()[last]));
    // The first pixel of row 625 has no page pixel behind it. It keeps the zeros of the new
    // buffer, alpha included, which shows that the conversion ends with the page.
    EXPECT_EQ(pixelAt(interface.frame, last + 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(FrameConversion, ResizeRefusesSizesThatAreNotPositiveOrTooLarge)
{
    // A refused size must leave the width, the height and the frame buffer as they were; one bad
    // dimension is enough for a refusal.
    for (RenderSize bad : {RenderSize{0, 800}, RenderSize{1280, -1}, RenderSize{100000, 800}}) {
        interface.resize(bad.height, bad.width);
        EXPECT_EQ(interface.width, 1280);
        EXPECT_EQ(interface.height, 800);
        EXPECT_EQ(interface.frame.size(), 1280u * 800 * 4);
    }
}

TEST(CheckpointTable, ThirtySixDistinctChaptersEndedByMinusOne)
{
    // Every entry by value: (part, position) of chapters 0-35.
    constexpr std::pair<int, int> kChapters[kChapterCount] = {
        {16008, 0},  {16001, 0},  {16002, 10}, {16002, 12}, {16002, 14}, {16003, 20}, {16003, 24}, {16003, 26},
        {16004, 30}, {16004, 31}, {16004, 32}, {16004, 33}, {16004, 34}, {16004, 35}, {16004, 36}, {16004, 37},
        {16004, 38}, {16004, 39}, {16004, 40}, {16004, 41}, {16004, 42}, {16004, 43}, {16004, 44}, {16004, 45},
        {16004, 46}, {16004, 47}, {16004, 48}, {16004, 49}, {16006, 64}, {16006, 65}, {16006, 66}, {16006, 67},
        {16006, 68}, {16005, 50}, {16006, 60}, {16007, 0},
    };
    for (int chapter = 0; chapter < kChapterCount; ++chapter) {
        const std::pair<int, int> entry(checkpointTable[chapter].part, checkpointTable[chapter].position);
        EXPECT_EQ(entry, kChapters[chapter]) << "chapter " << chapter;
    }
    // The table holds one entry more than kChapterCount, and this last one marks its end.
    EXPECT_EQ(checkpointTable[kChapterCount].part, -1);
    EXPECT_EQ(checkpointTable[kChapterCount].position, -1);
    for (int chapter = 0; chapter < kChapterCount; ++chapter) {
        // The way back from pair to number also proves that no pair occurs twice, because one of
        // the duplicates would then give the wrong chapter.
        EXPECT_EQ(CQmInterfaceEx::chapterFor(checkpointTable[chapter].part, checkpointTable[chapter].position), chapter);
    }
}

// Chapter recording against the game state's progression record, which the
// fixture clears; every test starts with a fresh interface, which forgets the
// last tracked pair. Each progression write leaves "progression.dat" in the
// game folder under the test's HOME.
class Chapters : public ::testing::Test {
protected:
    // The file is removed after the interface has been built, so anything left from before does
    // not count as a write of the test.
    Chapters() : state(QmGameState::instance())
    {
        state.chapterBits = {0, 0};
        state.lastChapter = 1;
        state.gameStarted = true;
        interface = std::make_unique<CQmInterfaceEx>(800, kStartPart, 0, false, QmGameState::instance().gamePath);
        progressionFile = QmGameState::gameFolder() + "/progression.dat";
        std::filesystem::remove(progressionFile);
    }
    ~Chapters() override
    {
        setTraceSink(nullptr);
        state.gameStarted = false;
        std::filesystem::remove(progressionFile);
    }

    // Whether the progression was written since the last call.
    bool progressionWritten() { return std::filesystem::remove(progressionFile); }

    QmGameState& state;
    std::unique_ptr<CQmInterfaceEx> interface;
    std::string progressionFile;
};

TEST_F(Chapters, PairMapsToExactEntryElseFirstEntryOfThePartElseNothing)
{
    struct Case {
        int part;
        int position;
        int chapter;
    };
    // 16004 has no position 99, so its first entry, 8, is taken. 16006 with 60 is an exact match
    // at 34, although the part's first entry is 28. The pair (-1, -1) equals the end marker and
    // must still give no chapter, not 36.
    const Case cases[] = {
        {16004, 37, 15}, {16004, 99, 8}, {16006, 60, 34}, {16005, 0, 33}, {16007, 0, 35},
        {16009, 0, -1},  {16000, 0, -1}, {0, 0, -1},      {-1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " position " << c.position);
        // A new interface starts without chapter bits or a tracked pair. The game state keeps its
        // bits from row to row, but the rows name different chapters, so each bit checked there is
        // new.
        interface = std::make_unique<CQmInterfaceEx>(800, kStartPart, 0, false, QmGameState::instance().gamePath);
        interface->trackCheckpoint(c.part, c.position);
        EXPECT_EQ(interface->currentChapter, c.chapter);
        if (c.chapter < 0) {
            EXPECT_EQ(interface->chapterBits, (std::array<uint32_t, 2>{0, 0}));
            EXPECT_FALSE(progressionWritten());
        } else {
            EXPECT_TRUE(bitSet(interface->chapterBits, c.chapter));
            EXPECT_TRUE(bitSet(state.chapterBits, c.chapter));
            EXPECT_TRUE(progressionWritten());
        }
    }
}

TEST_F(Chapters, SamePairTwiceRecordsOnceAndAChangeRecordsAgain)
{
    interface->trackCheckpoint(16004, 37);
    EXPECT_TRUE(progressionWritten());
    interface->trackCheckpoint(16004, 37);
    EXPECT_FALSE(progressionWritten());
    EXPECT_EQ(state.lastChapter, 15);

    interface->trackCheckpoint(16004, 38);
    EXPECT_TRUE(progressionWritten());
    // Only the last pair is remembered, so going back to 37 counts as a change and writes again,
    // though chapter 15 is already set.
    interface->trackCheckpoint(16004, 37);
    EXPECT_TRUE(progressionWritten());
    EXPECT_EQ(interface->currentChapter, 15);
    EXPECT_EQ(interface->chapterBits[0], 1u << 15 | 1u << 16);
}

TEST_F(Chapters, ChapterZeroSetsOnlyTheInterfaceBitButWritesTheProgression)
{
    interface->trackCheckpoint(16008, 0);
    EXPECT_EQ(interface->currentChapter, 0);
    EXPECT_EQ(interface->chapterBits[0], 1u);
    // The shared record takes no bit for chapter 0, yet the file is written all the same.
    EXPECT_EQ(state.chapterBits, (std::array<uint32_t, 2>{0, 0}));
    EXPECT_TRUE(progressionWritten());
}

TEST_F(Chapters, ReachChapterSetsBitsInBothWordsAndIgnoresNumbersOutsideThem)
{
    interface->reachChapter(1);
    interface->reachChapter(35);
    EXPECT_EQ(interface->chapterBits, (std::array<uint32_t, 2>{1u << 1, 1u << 3}));
    EXPECT_EQ(state.chapterBits, (std::array<uint32_t, 2>{1u << 1, 1u << 3}));
    EXPECT_EQ(state.lastChapter, 35);
    EXPECT_TRUE(progressionWritten());
    // reachChapter() sets bits but leaves currentChapter alone; trackCheckpoint() is what changes
    // it.
    EXPECT_EQ(interface->currentChapter, -1);

    // The interface keeps 64 chapter bits, the progression chapters 0-35.
    interface->reachChapter(40);
    EXPECT_EQ(interface->chapterBits, (std::array<uint32_t, 2>{1u << 1, 1u << 3 | 1u << 8}));
    EXPECT_EQ(state.chapterBits, (std::array<uint32_t, 2>{1u << 1, 1u << 3}));
    EXPECT_EQ(state.lastChapter, 35);
    EXPECT_TRUE(progressionWritten());

    // 64 and -1 lie outside the two words. They are ignored completely, so not even the file is
    // written, unlike 40 above.
    interface->reachChapter(64);
    interface->reachChapter(-1);
    EXPECT_EQ(interface->chapterBits, (std::array<uint32_t, 2>{1u << 1, 1u << 3 | 1u << 8}));
    EXPECT_FALSE(progressionWritten());
}

TEST_F(Chapters, NewGameAtTheLastTrackedPairStillRecordsItsChapter)
{
    // Part 16004 only yields; the VM reports the current part and variable
    // 0x00 at the start of every VM frame.
    qmtest::TempDir dir;
    qmtest::ScopedChdir cd(dir.path());
    qmdata::BytecodeBuilder code;
    qmdata::BytecodeBuilder::Label loop = code.here();
    code.yield();
    code.jump(loop);
    qmdata::writePart(dir.path(), 16004, qmdata::PaletteBank{}, code.finish(), qmdata::Bytes(16, 0));

    // Position 37 reaches variable 0x00 as the start checkpoint, so the first VM frame reports the
    // pair (16004, 37), which is chapter 15.
    interface = std::make_unique<CQmInterfaceEx>(800, 16004, 37, false, QmGameState::instance().gamePath);
    interface->engine->runThreads();
    EXPECT_EQ(interface->currentChapter, 15);
    EXPECT_TRUE(progressionWritten());

    interface = std::make_unique<CQmInterfaceEx>(800, 16004, 37, false, QmGameState::instance().gamePath);
    interface->engine->runThreads();
    EXPECT_EQ(interface->currentChapter, 15);
    EXPECT_TRUE(bitSet(interface->chapterBits, 15));
    EXPECT_TRUE(progressionWritten());

    // Same interface, same pair: the report of the next VM frame writes nothing.
    interface->engine->runThreads();
    EXPECT_FALSE(progressionWritten());
}

TEST_F(Chapters, TraceNamesEveryRecordedChapter)
{
    std::vector<std::string> lines;
    setTraceSink([&](const std::string& line) { lines.push_back(line); });
    interface->trackCheckpoint(16004, 37);
    interface->trackCheckpoint(16004, 37);
    interface->trackCheckpoint(16009, 0);
    interface->reachChapter(0);
    // The repeated pair and the part without a chapter add no line, while a direct reachChapter(0)
    // does.
    EXPECT_EQ(lines, (std::vector<std::string>{"chapter 15", "chapter 0"}));
}

} // namespace
