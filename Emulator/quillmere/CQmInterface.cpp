/*
 * Turns the video's 8-bit indexed pages into RGBA or 5-6-5 frames, picks the render size, maps VM
 * progress to chapters, and saves and restores this state. A conversion takes the page and the
 * displayed palette from the engine's video, builds a 256-entry colour table and writes one table
 * entry per pixel. A save block must pass checkState before readState, which applies the values
 * without testing them again. Both read the fields in the order in which writeState puts them, so
 * the three change together.
 */
#include "CQmInterface.h"

#include "QmEngine.h"
#include "QmGameState.h"
#include "QmLog.h"
#include "QmSaveState.h"
#include "QmTrace.h"

#include <algorithm>
#include <atomic>
#include <cstring>

CQmInterface* currentInterface = nullptr;

namespace {

// Relaxed order is enough because no other data is published through the flag. Each page
// conversion reads it once, so one converted page never mixes the two formats.
std::atomic<bool> colourMode16{false};

// The (part, position) pair tracked last in this process.
CheckpointEntry lastTrackedPair{0, 0};

// The conversion writes this many pixels per step.
constexpr size_t kPixelsPerStep = 8;

template <typename Pixel>
using ColourTable = std::array<Pixel, 256>;

// The casts keep the low 8 bits: 0x00123456 gives red 0x12, green 0x34 and blue 0x56.
uint8_t red(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }
uint8_t green(uint32_t colour) { return static_cast<uint8_t>(colour >> 8); }
uint8_t blue(uint32_t colour) { return static_cast<uint8_t>(colour); }

// Palette entries (0x00RRGGBB) as frame pixels: the bytes red, green, blue,
// 255 in memory order, whatever the machine's byte order.
ColourTable<uint32_t> rgbaTable(const Palette& palette)
{
    ColourTable<uint32_t> table;
    for (size_t i = 0; i < table.size(); ++i) {
        const uint8_t bytes[4] = {red(palette[i]), green(palette[i]), blue(palette[i]), 255};
        std::memcpy(&table[i], bytes, sizeof bytes);
    }
    return table;
}

// Palette entries as RGB 5-6-5: the top 5 bits of red in bits 15-11, the top
// 6 of green in bits 10-5, the top 5 of blue in bits 4-0.
ColourTable<uint16_t> rgb565Table(const Palette& palette)
{
    ColourTable<uint16_t> table;
    for (size_t i = 0; i < table.size(); ++i) {
        // Red 255, green 128 and blue 8 become 31, 32 and 1, packed as 0xFC01.
        table[i] = static_cast<uint16_t>((red(palette[i]) >> 3) << 11 | (green(palette[i]) >> 2) << 5 |
                                         blue(palette[i]) >> 3);
    }
    return table;
}

// Writes the table entry of every source index to destination, eight pixels
// per step; a count that is not a multiple of eight ends with single pixels.
template <typename Pixel>
void convertPixels(const uint8_t* source, size_t count, const ColourTable<Pixel>& table, uint8_t* destination)
{
    // memcpy stores a 16-bit or 32-bit pixel into the byte buffer without requiring alignment.
    auto put = [&](size_t i, uint8_t index) { std::memcpy(destination + i * sizeof(Pixel), &table[index], sizeof(Pixel)); };
    size_t i = 0;
    // With count 20 this loop runs at i = 0 and 8, and the loop below writes pixels 16 to 19.
    for (; i + kPixelsPerStep <= count; i += kPixelsPerStep) {
        uint64_t indices;
        std::memcpy(&indices, source + i, sizeof indices);
#pragma GCC unroll 8
        for (size_t k = 0; k < kPixelsPerStep; ++k) {
            put(i + k, static_cast<uint8_t>(indices >> (8 * k)));
        }
    }
    for (; i < count; ++i) {
        put(i, source[i]);
    }
}

void convertPage(const uint8_t* page, size_t count, const Palette& palette, std::vector<uint8_t>& frame)
{
    // The count is limited to the pixels that fit, so a page larger than the frame is cut off, not
    // written past the end. When page and frame have the same dimensions, 16-bit mode fills only
    // the first half of the buffer.
    if (frameColourMode16()) {
        convertPixels(page, std::min(count, frame.size() / sizeof(uint16_t)), rgb565Table(palette), frame.data());
    } else {
        convertPixels(page, std::min(count, frame.size() / sizeof(uint32_t)), rgbaTable(palette), frame.data());
    }
}

} // namespace

void setFrameColourMode16(bool enabled) { colourMode16.store(enabled, std::memory_order_relaxed); }

bool frameColourMode16() { return colourMode16.load(std::memory_order_relaxed); }

// A part's entries need not be adjacent: 16006 holds chapters 28 to 32 and again 34. Saves store
// chapter numbers, so reordering entries would change what they mean.
const std::array<CheckpointEntry, kChapterCount + 1> checkpointTable = {{
    {16008, 0},  {16001, 0},  {16002, 10}, {16002, 12}, {16002, 14}, {16003, 20}, {16003, 24}, {16003, 26},
    {16004, 30}, {16004, 31}, {16004, 32}, {16004, 33}, {16004, 34}, {16004, 35}, {16004, 36}, {16004, 37},
    {16004, 38}, {16004, 39}, {16004, 40}, {16004, 41}, {16004, 42}, {16004, 43}, {16004, 44}, {16004, 45},
    {16004, 46}, {16004, 47}, {16004, 48}, {16004, 49}, {16006, 64}, {16006, 65}, {16006, 66}, {16006, 67},
    {16006, 68}, {16005, 50}, {16006, 60}, {16007, 0},  {-1, -1},
}};

// Picks the largest size whose height does not exceed the request, or the smallest size below 300:
// 719 gives 960x600, 720 gives 1152x720.
RenderSize CQmInterface::renderSizeForHeight(int height)
{
    if (height < 300) return {320, 200};
    if (height < 480) return {480, 300};
    if (height < 540) return {768, 480};
    if (height < 600) return {864, 540};
    if (height < 720) return {960, 600};
    if (height < 800) return {1152, 720};
    return {1280, 800};
}

CQmInterface::CQmInterface(int requestedHeight, int startPart, int startPosition, bool onlyHighRes,
                           const std::string& gamePath)
    : resources(gamePath)
{
    RenderSize size = renderSizeForHeight(requestedHeight);
    width = size.width;
    height = size.height;
    highResOnly = onlyHighRes;
    // Four bytes per pixel in either colour mode, so switching the mode needs no reallocation.
    frame.assign(static_cast<size_t>(width) * height * 4, 0);
    classicFrame.assign(kClassicFrameSize, 0);
    engineKeys.fill(EngineKeyRecord{});
    // Built last, because the engine receives this object and may then find the sizes, buffers and
    // key records already set.
    engine = std::make_unique<QmEngine>(*this, startPart, startPosition);
}

CQmInterface::~CQmInterface()
{
    // Destroying an interface that is no longer current leaves the current one in place.
    if (currentInterface == this) {
        currentInterface = nullptr;
    }
}

void CQmInterface::trackCheckpoint(int /*part*/, int /*position*/) {}

void CQmInterface::resize(int newHeight, int newWidth)
{
    // Tested before anything changes, so a refused size leaves the frame, the stored size and the
    // video as they were.
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxRenderSide || newHeight > kMaxRenderSide) {
        qmLog("render size %dx%d refused", newWidth, newHeight);
        return;
    }
    size_t frameSize = static_cast<size_t>(newWidth) * newHeight * 4;
    if (frame.size() != frameSize) {
        frame.assign(frameSize, 0);
    }
    if (classicFrame.empty()) {
        classicFrame.assign(kClassicFrameSize, 0);
    }
    width = newWidth;
    height = newHeight;
    engine->video->setResolution(width, height);
}

void CQmInterface::convertFrame()
{
    const QmVideo& video = *engine->video;
    const uint8_t* page = video.shownRenderPage();
    if (page == nullptr) {
        // The frame keeps the pixels of its last conversion.
        return;
    }
    // Counted from the video's own size, not the interface's; convertPage limits it to what the
    // frame holds.
    size_t count = static_cast<size_t>(video.width) * static_cast<size_t>(video.height);
    convertPage(page, count, video.displayPalette, frame);
}

void CQmInterface::convertClassicFrame()
{
    const QmVideo& video = *engine->video;
    const uint8_t* page = video.shownClassicPage();
    if (page == nullptr) {
        return;
    }
    convertPage(page, QmVideo::kClassicPageSize, video.displayPalette, classicFrame);
}

CQmInterfaceEx::CQmInterfaceEx(int requestedHeight, int startPart, int startPosition, bool onlyHighRes,
                               const std::string& gamePath)
    : CQmInterface(requestedHeight, startPart, startPosition, onlyHighRes, gamePath)
{
    lastTrackedPair = {0, 0};
}

// An exact match later in the table beats the part's first entry: (16006, 60) passes chapter 28
// and returns 34, while (16006, 99) returns 28.
int CQmInterfaceEx::chapterFor(int part, int position)
{
    int firstOfPart = -1;
    for (int chapter = 0; chapter < kChapterCount; ++chapter) {
        const CheckpointEntry& entry = checkpointTable[chapter];
        if (entry.part != part) {
            continue;
        }
        if (entry.position == position) {
            return chapter;
        }
        if (firstOfPart < 0) {
            firstOfPart = chapter;
        }
    }
    return firstOfPart;
}

void CQmInterfaceEx::trackCheckpoint(int part, int position)
{
    // Reports come at every VM frame; without this test each one would write the progression
    // again.
    if (part == lastTrackedPair.part && position == lastTrackedPair.position) {
        return;
    }
    // Stored before the lookup, so a repeated pair that has no chapter is not searched for again
    // either.
    lastTrackedPair = {part, position};
    int chapter = chapterFor(part, position);
    if (chapter < 0) {
        return;
    }
    reachChapter(chapter);
    currentChapter = chapter;
}

void CQmInterfaceEx::reachChapter(int chapter)
{
    if (chapter < 0 || chapter >= kChapterBitCount) {
        return;
    }
    // Chapter 34 sets bit 2 of chapterBits[1]; the range test above keeps the index at 0 or 1.
    chapterBits[chapter / 32] |= 1u << (chapter % 32);
    QmGameState& state = QmGameState::instance();
    // Chapter 0 gets its bit and the write below, but is not reported to the game state.
    if (chapter >= 1) {
        state.setChapterReached(chapter);
    }
    state.saveProgression();
    qmTrace("chapter %d", chapter);
}

namespace {

constexpr int32_t kNoDisplayedPage = QmVideo::kNoShownPage;

// The height selects the size and both sides must then match: 480x300 passes, while 480x301
// selects 480x300 and fails.
bool isRenderSize(int32_t width, int32_t height)
{
    if (height <= 0) {
        return false;
    }
    RenderSize size = CQmInterface::renderSizeForHeight(height);
    return size.width == width && size.height == height;
}

} // namespace

void CQmInterface::writeState(qmsave::Writer& out) const
{
    out.int32(qmsave::kInterfaceStateTag);
    out.uint32(chapterBits[0]);
    out.uint32(chapterBits[1]);
    out.int32(currentChapter);
    out.int32(width);
    out.int32(height);
    engine->writeState(out);
    out.int32(engine->video->shownPageNumber());
    out.int32(qmsave::kInterfaceStateTag);
}

bool CQmInterface::checkState(qmsave::Reader& in, bool highResOnly)
{
    if (!in.tag(qmsave::kInterfaceStateTag, "interface")) {
        return false;
    }
    // The two words of chapter bits, for which every value is accepted.
    in.skip(8);
    const int32_t chapter = in.int32();
    const int32_t savedWidth = in.int32();
    const int32_t savedHeight = in.int32();
    // -1 is valid and means that no chapter has been recorded yet. The ok() test keeps a failed
    // read from being judged as a chapter number.
    if (in.ok() && (chapter < -1 || chapter >= kChapterCount)) {
        return in.fail("chapter out of range");
    }
    if (in.ok() && !isRenderSize(savedWidth, savedHeight)) {
        return in.fail("render size out of range");
    }
    // The engine's block is checked against the saved size, since readState resizes to it before
    // the engine reads.
    if (!QmEngine::checkState(in, savedWidth, savedHeight, highResOnly)) {
        return false;
    }
    const int32_t displayed = in.int32();
    if (in.ok() && (displayed < kNoDisplayedPage || displayed >= QmVideo::kPageCount)) {
        return in.fail("displayed page out of range");
    }
    return in.tag(qmsave::kInterfaceStateTag, "interface");
}

void CQmInterface::readState(qmsave::Reader& in)
{
    in.skip(4);
    chapterBits[0] = in.uint32();
    chapterBits[1] = in.uint32();
    currentChapter = in.int32();
    const int32_t savedWidth = in.int32();
    const int32_t savedHeight = in.int32();
    resize(savedHeight, savedWidth);
    engine->readState(in);
    // The page number follows the engine's block in the stream, so it can be read and shown only
    // after the engine has restored its state.
    engine->video->showPage(in.int32(), !highResOnly);
    in.skip(4);
}
