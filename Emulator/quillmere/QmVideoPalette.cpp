#include "QmVideo.h"

void QmVideo::updateDisplay(uint8_t id)
{
    if (id == kPageBack) {
        std::swap(backPage, displayedPage);
        std::swap(classicBackPageNumber, classicDisplayedPageNumber);
    } else if (id != kPageDisplayed) {
        displayedPage = pageNumber(id, backPage, displayedPage);
        classicDisplayedPageNumber = pageNumber(id, classicBackPageNumber, classicDisplayedPageNumber);
    }
    publishDisplay();
}

void QmVideo::decodePalette() {}

void QmVideo::applyPaletteEffects() {}
