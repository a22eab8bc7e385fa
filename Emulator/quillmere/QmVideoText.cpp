#include "QmVideo.h"

void QmVideo::drawString(uint16_t /*textId*/, int16_t /*column*/, int16_t /*y*/, uint8_t /*colour*/) {}

void QmVideo::drawChar(uint8_t /*code*/, int /*column*/, int /*y*/, uint8_t /*colour*/) {}

void QmVideo::drawHeadsOverlay(int16_t /*x*/, int16_t /*y*/, bool /*right*/) {}
