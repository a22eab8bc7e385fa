#include "QmVideo.h"

#include "CQmInterface.h"
#include "QmEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

QmVideo::QmVideo(QmEngine& ownerEngine) : engine(ownerEngine)
{
    setResolution(engine.owner.width, engine.owner.height);
    reciprocalTable[0] = 0x4000;
    for (int i = 1; i < kReciprocalTableSize; ++i) {
        reciprocalTable[i] = static_cast<int16_t>(0x4000 / i);
    }
    loadBitmapsAndPalettes();
}

QmVideo::~QmVideo() = default;

void QmVideo::setResolution(int /*width*/, int /*height*/)
{
    // The size always comes from the owner interface.
    width = engine.owner.width;
    scaleX = static_cast<float>(width) / kClassicWidth;
    height = engine.owner.height;
    scaleY = static_cast<float>(height) / kClassicHeight;
    if (scaleY > scaleX) {
        scaleY = scaleX;
        height = static_cast<int32_t>(scaleX * kClassicHeight);
    }
    size_t pageSize = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (std::vector<uint8_t>& page : renderPages) {
        page.assign(pageSize, 0);
    }
    displayedPage = 0;
    backPage = workPage = 1;
    classicDisplayedPageNumber = 0;
    classicBackPageNumber = classicWorkPageNumber = 1;
    bgPalettePending = 0;
    tPresent = 0;
    requestedPalette = 0;
    clearPages();
    publishDisplay();
}

bool QmVideo::spendWork(int64_t units)
{
    return engine.spendWork(units);
}

bool QmVideo::workSpent() const
{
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

void QmVideo::selectPage(uint8_t id)
{
    workPage = pageNumber(id, backPage, displayedPage);
    classicWorkPageNumber = pageNumber(id, classicBackPageNumber, classicDisplayedPageNumber);
}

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
    shift = std::clamp(shift, -rows, rows);
    size_t length = static_cast<size_t>(rowLength);
    size_t count = static_cast<size_t>(rows - std::abs(shift)) * length;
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
    if (scroll < -kMaxScroll || scroll > kMaxScroll) {
        return;
    }
    const int from = source & kScrollPageMask;
    const int to = pageNumber(destination, backPage, displayedPage);
    if (from == to) {
        return;
    }
    const int shift = static_cast<int>(scaleY * static_cast<float>(scroll));
    copyRowsShifted(renderPages[from].data(), renderPages[to].data(), width, height, shift);
    const int classicTo = pageNumber(destination, classicBackPageNumber, classicDisplayedPageNumber);
    copyRowsShifted(classicPages[from].data(), classicPages[classicTo].data(), kClassicWidth, kClassicHeight,
                    scroll);
}

void QmVideo::publishDisplay()
{
    engine.owner.setDisplayed(renderPages[displayedPage].data(), classicPages[classicDisplayedPageNumber].data(),
                              &displayPalette);
}
