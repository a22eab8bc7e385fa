#include "QmVideo.h"

#include "CQmInterface.h"
#include "QmEngine.h"

#include <algorithm>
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

void QmVideo::fillPage(uint8_t /*id*/, uint8_t /*colour*/) {}

void QmVideo::copyPage(uint8_t /*source*/, uint8_t /*destination*/) {}

void QmVideo::publishDisplay()
{
    engine.owner.setDisplayed(renderPages[displayedPage].data(), classicPages[classicDisplayedPageNumber].data(),
                              &displayPalette);
}
