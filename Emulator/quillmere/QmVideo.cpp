/*
 * Keeps the pages that drawing goes to, and fills, copies, shows, saves and restores them. Fills,
 * copies and page selection act on the render-size set and the 320x200 set alike, with pageNumber
 * resolving an id against each set's own back and displayed numbers. Which page the interface
 * shows is tracked apart from drawing, in shownRenderPage_ and shownClassicPage_. The three state
 * functions share one field order: writeState lays it down, checkState walks it without changing
 * the video, and readState applies it only after that check, so a change to one needs the same
 * change in the others.
 */
#include "QmVideo.h"

#include "CQmInterface.h"
#include "QmEngine.h"
#include "QmSaveState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

QmVideo::QmVideo(QmEngine& ownerEngine) : engine(ownerEngine)
{
    setResolution(engine.owner.width, engine.owner.height);
    // Entry 0 cannot be a quotient, so it repeats entry 1. The others are truncated: entry 3 is
    // 16384 / 3 = 5461, and the last, 1023, is 16.
    reciprocalTable[0] = 0x4000;
    for (int i = 1; i < kReciprocalTableSize; ++i) {
        reciprocalTable[i] = static_cast<int16_t>(0x4000 / i);
    }
    loadBitmapsAndPalettes();
}

QmVideo::~QmVideo() = default;

QmVideo::Geometry QmVideo::geometryFor(int32_t ownerWidth, int32_t ownerHeight)
{
    Geometry geometry{ownerWidth, ownerHeight, static_cast<float>(ownerWidth) / kClassicWidth,
                      static_cast<float>(ownerHeight) / kClassicHeight};
    // Only a render size that is too tall is cut: 1280x960 gives scales 4 and 4.8, so the height
    // becomes 800 and both scales 4. A wide one such as 1920x1080 keeps its height and the unequal
    // scales 6 and 5.4.
    if (geometry.scaleY > geometry.scaleX) {
        geometry.scaleY = geometry.scaleX;
        geometry.height = static_cast<int32_t>(geometry.scaleX * kClassicHeight);
    }
    return geometry;
}

// Besides resizing, this resets the page roles and blanks the pages and the displayed palette, so
// earlier drawing is lost. The arguments are ignored; set the owner's size first.
void QmVideo::setResolution(int /*width*/, int /*height*/)
{
    // The size always comes from the owner interface.
    Geometry geometry = geometryFor(engine.owner.width, engine.owner.height);
    width = geometry.width;
    height = geometry.height;
    scaleX = geometry.scaleX;
    scaleY = geometry.scaleY;
    size_t pageSize = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (std::vector<uint8_t>& page : renderPages) {
        // May move the buffer, so pointers from hiResPage or shownRenderPage must be fetched again
        // after a resize.
        page.assign(pageSize, 0);
    }
    displayedPage = 0;
    backPage = workPage = 1;
    classicDisplayedPageNumber = 0;
    classicBackPageNumber = classicWorkPageNumber = 1;
    bgPalettePending = 0;
    tPresent = 0;
    // Zero is not kNoPaletteRequest: this leaves a request for palette 0 standing.
    requestedPalette = 0;
    clearPages();
    showDisplayedPages();
}

bool QmVideo::spendWork(int64_t units)
{
    return engine.spendWork(units);
}

bool QmVideo::workSpent() const
{
    // A budget of exactly 0 is not yet overspent.
    return engine.workLeft < 0;
}

void QmVideo::clearPages()
{
    // memset, not a byte loop: instrumented builds (fuzzing) would otherwise
    // spend most of a reset here.
    for (std::vector<uint8_t>& page : renderPages) {
        std::memset(page.data(), 0, page.size());
    }
    for (ClassicPage& page : classicPages) {
        std::memset(page.data(), 0, page.size());
    }
    displayPalette.fill(0);
}

// With back and displayed in 0 to 3 the result is always a valid index; an unknown id such as 0x40
// falls to page 0.
int QmVideo::pageNumber(uint8_t id, int back, int displayed)
{
    if (id <= 3) {
        return id;
    }
    if (id == kPageBack) {
        return back;
    }
    if (id == kPageDisplayed) {
        return displayed;
    }
    return 0;
}

uint8_t* QmVideo::hiResPage(uint8_t id) { return renderPages[pageNumber(id, backPage, displayedPage)].data(); }

uint8_t* QmVideo::classicPage(uint8_t id)
{
    return classicPages[pageNumber(id, classicBackPageNumber, classicDisplayedPageNumber)].data();
}

// Stores the resolved numbers, not the id, so the work page stays the same when backPage or
// displayedPage changes later.
void QmVideo::selectPage(uint8_t id)
{
    workPage = pageNumber(id, backPage, displayedPage);
    classicWorkPageNumber = pageNumber(id, classicBackPageNumber, classicDisplayedPageNumber);
}

// The cost is charged but the answer ignored, so the fill is completed even when the budget runs
// out. The classic page alone costs 200 * (1 + 320 / 16) = 4200 units.
void QmVideo::fillPage(uint8_t id, uint8_t colour)
{
    spendRows(height, width);
    spendRows(kClassicHeight, kClassicWidth);
    std::vector<uint8_t>& page = renderPages[pageNumber(id, backPage, displayedPage)];
    std::fill(page.begin(), page.end(), colour);
    classicPages[pageNumber(id, classicBackPageNumber, classicDisplayedPageNumber)].fill(colour);
}

namespace {

// Copies the rows of a page shifted down by `shift` rows (up when negative);
// rows of the destination outside the copied range keep their content.
void copyRowsShifted(const uint8_t* source, uint8_t* destination, int rowLength, int rows, int shift)
{
    // Keeps the row count below from going negative; a shift of a whole page copies nothing.
    shift = std::clamp(shift, -rows, rows);
    size_t length = static_cast<size_t>(rowLength);
    size_t count = static_cast<size_t>(rows - std::abs(shift)) * length;
    // With 200 rows and shift -10, source rows 10 to 199 land on rows 0 to 189, and the last 10
    // destination rows stay.
    if (shift < 0) {
        std::memmove(destination, source + static_cast<size_t>(-shift) * length, count);
    } else {
        std::memmove(destination + static_cast<size_t>(shift) * length, source, count);
    }
}

} // namespace

void QmVideo::copyPage(uint8_t source, uint8_t destination)
{
    spendRows(height, width);
    spendRows(kClassicHeight, kClassicWidth);
    constexpr uint8_t kScrollingCopy = 0x80;
    constexpr uint8_t kScrollPageMask = 3;
    constexpr int kMaxScroll = kClassicHeight - 1;

    // 0xFE and 0xFF also have bit 7 set, so they must be ruled out before that bit can mean a
    // scrolling copy.
    const bool scrolling = (source & kScrollingCopy) && source != kPageDisplayed && source != kPageBack;
    if (!scrolling) {
        int from = pageNumber(source, backPage, displayedPage);
        int to = pageNumber(destination, backPage, displayedPage);
        if (from == to) {
            return;
        }
        // Copy into the existing buffer: the interface keeps pointers to pages.
        std::copy(renderPages[from].begin(), renderPages[from].end(), renderPages[to].begin());
        int classicFrom = pageNumber(source, classicBackPageNumber, classicDisplayedPageNumber);
        int classicTo = pageNumber(destination, classicBackPageNumber, classicDisplayedPageNumber);
        classicPages[classicTo] = classicPages[classicFrom];
        return;
    }

    const int scroll = engine.vars[QmEngine::kVarScroll];
    // A scroll beyond 199 rows either way drops the copy entirely; it is not clamped.
    if (scroll < -kMaxScroll || scroll > kMaxScroll) {
        return;
    }
    // The low two bits name the page directly, 0x81 meaning page 1, so the same number serves both
    // sets.
    const int from = source & kScrollPageMask;
    const int to = pageNumber(destination, backPage, displayedPage);
    if (from == to) {
        return;
    }
    // The scroll is counted in classic rows: 10 at scaleY 5.4 moves the render page 54 rows.
    // Fractions are cut toward zero.
    const int shift = static_cast<int>(scaleY * static_cast<float>(scroll));
    copyRowsShifted(renderPages[from].data(), renderPages[to].data(), width, height, shift);
    const int classicTo = pageNumber(destination, classicBackPageNumber, classicDisplayedPageNumber);
    copyRowsShifted(classicPages[from].data(), classicPages[classicTo].data(), kClassicWidth, kClassicHeight,
                    scroll);
}

// Takes a snapshot of the page numbers; a later change of displayedPage is not shown until this
// runs again.
void QmVideo::showDisplayedPages()
{
    shownRenderPage_ = displayedPage;
    shownClassicPage_ = classicDisplayedPageNumber;
}

// An invalid number shows nothing in either set, and without withClassicPage only the render page
// is shown.
void QmVideo::showPage(int page, bool withClassicPage)
{
    const bool valid = page >= 0 && page < kPageCount;
    shownRenderPage_ = valid ? page : kNoShownPage;
    shownClassicPage_ = valid && withClassicPage ? page : kNoShownPage;
}

// Looks the pointer up on each call, so it follows a buffer that a resize has moved.
const uint8_t* QmVideo::shownRenderPage() const
{
    return shownRenderPage_ == kNoShownPage ? nullptr : renderPages[size_t(shownRenderPage_)].data();
}

const uint8_t* QmVideo::shownClassicPage() const
{
    return shownClassicPage_ == kNoShownPage ? nullptr : classicPages[size_t(shownClassicPage_)].data();
}

namespace {

// currentSegment as a save state stores it: the segment it lies in and the
// offset from that segment's first byte.
enum SegmentKind : int32_t { kNoSegment = -1, kPartSegment = 1, kSharedSegment = 2 };

void writePalette(qmsave::Writer& out, const Palette& palette)
{
    for (uint32_t colour : palette) {
        out.uint32(colour);
    }
}

void readPalette(qmsave::Reader& in, Palette& palette)
{
    for (uint32_t& colour : palette) {
        colour = in.uint32();
    }
}

// The size of what writePalette emits, which checkState uses to step over palettes.
constexpr size_t kPaletteBytes = 256 * 4;

} // namespace

// Pages are written without a length, so a reader has to know their size from the geometry.
// Polygon data is not part of the block, only which segment was current.
void QmVideo::writeState(qmsave::Writer& out) const
{
    out.int32(qmsave::kVideoTag);
    out.int32(fadeMode);
    out.uint16(requestedPalette);
    out.uint16(currentPalette);
    out.int32(fadeLevel);
    out.int32(alternation);
    out.int32(width);
    out.int32(height);
    out.float32(scaleX);
    out.float32(scaleY);
    for (const std::vector<uint8_t>& page : renderPages) {
        out.raw(page.data(), page.size());
    }
    // Nothing in this block records whether the classic pages were left out; checkState and
    // readState must work with the same highResOnly setting.
    if (!engine.owner.highResOnly) {
        for (const ClassicPage& page : classicPages) {
            out.raw(page.data(), page.size());
        }
    }
    // Only the render set's numbers are stored; readState gives them to the classic set too.
    out.int32(backPage);
    out.int32(displayedPage);
    out.int32(workPage);
    out.uint8(bgPalettePending);
    out.uint8(useAltPalette);
    writePalette(out, backgroundPalette);
    writePalette(out, tPalette);
    writePalette(out, pPalette);
    out.uint8(reservedZero);
    out.uint8(tPresent);
    out.uint8(pPresent);
    writePalette(out, displayPalette);
    writePalette(out, fadeSource);
    if (currentSegment == &partPolygons) {
        out.int32(kPartSegment);
    } else if (currentSegment == &sharedPolygons) {
        out.int32(kSharedSegment);
    } else {
        out.int32(kNoSegment);
    }
    // The interpreter only ever points currentSegment at a segment's first byte.
    out.int32(0);
    out.int32(qmsave::kVideoTag);
}

bool QmVideo::checkState(qmsave::Reader& in, int32_t ownerWidth, int32_t ownerHeight, bool highResOnly)
{
    if (!in.tag(qmsave::kVideoTag, "video")) {
        return false;
    }
    // Fade mode, the two palette numbers, fade level and alternation.
    in.skip(4 + 2 + 2 + 4 + 4);
    const Geometry expected = geometryFor(ownerWidth, ownerHeight);
    const int32_t pageWidth = in.int32();
    const int32_t pageHeight = in.int32();
    const float savedScaleX = in.float32();
    const float savedScaleY = in.float32();
    // Testing ok() first keeps a short read from being reported as a size mismatch. Exact float
    // comparison works because geometryFor yields the same scales for the same size.
    if (in.ok() && (pageWidth != expected.width || pageHeight != expected.height || savedScaleX != expected.scaleX ||
                    savedScaleY != expected.scaleY)) {
        return in.fail("video size does not match the render size");
    }
    in.skip(static_cast<size_t>(kPageCount) * static_cast<size_t>(expected.width) *
            static_cast<size_t>(expected.height));
    if (!highResOnly) {
        in.skip(static_cast<size_t>(kPageCount) * kClassicPageSize);
    }
    // Back, displayed and work page, in that order; readState stores them unchecked and they index
    // the page arrays.
    for (int role = 0; role < 3; ++role) {
        const int32_t page = in.int32();
        if (in.ok() && (page < 0 || page >= kPageCount)) {
            return in.fail("page number out of range");
        }
    }
    // Five flag bytes and five palettes of 1024 bytes, 5125 in all, in the order of writeState.
    in.skip(2 + 3 * kPaletteBytes + 3 + 2 * kPaletteBytes);
    const int32_t kind = in.int32();
    const int32_t offset = in.int32();
    if (in.ok() && !(kind == kNoSegment || kind == kPartSegment || kind == kSharedSegment)) {
        return in.fail("polygon segment kind out of range");
    }
    if (in.ok() && offset != 0) {
        return in.fail("polygon segment offset out of range");
    }
    // The closing tag is found only if every skip above matched the written layout.
    return in.tag(qmsave::kVideoTag, "video");
}

// Call only after checkState has accepted the block, since nothing is verified here. The shown
// pages are left alone; showPage or showDisplayedPages sets them.
void QmVideo::readState(qmsave::Reader& in)
{
    in.skip(4);
    fadeMode = in.int32();
    requestedPalette = in.uint16();
    currentPalette = in.uint16();
    fadeLevel = in.int32();
    alternation = in.int32();
    width = in.int32();
    height = in.int32();
    scaleX = in.float32();
    scaleY = in.float32();
    // Into the existing buffers, which the owner has already sized.
    for (std::vector<uint8_t>& page : renderPages) {
        if (const uint8_t* bytes = in.bytes(page.size())) {
            std::copy(bytes, bytes + page.size(), page.begin());
        }
    }
    if (!engine.owner.highResOnly) {
        for (ClassicPage& page : classicPages) {
            if (const uint8_t* bytes = in.bytes(page.size())) {
                std::copy(bytes, bytes + page.size(), page.begin());
            }
        }
    }
    backPage = classicBackPageNumber = in.int32();
    displayedPage = classicDisplayedPageNumber = in.int32();
    workPage = classicWorkPageNumber = in.int32();
    bgPalettePending = in.uint8();
    useAltPalette = in.uint8();
    readPalette(in, backgroundPalette);
    readPalette(in, tPalette);
    readPalette(in, pPalette);
    reservedZero = in.uint8();
    tPresent = in.uint8();
    pPresent = in.uint8();
    readPalette(in, displayPalette);
    readPalette(in, fadeSource);
    const int32_t kind = in.int32();
    in.skip(4);
    // An address would mean nothing in another run, so the stored kind is turned back into a
    // pointer to this object's own array.
    currentSegment = kind == kPartSegment ? &partPolygons : kind == kSharedSegment ? &sharedPolygons : nullptr;
    in.skip(4);
}
