#include "QmVideo.h"

void QmVideo::drawShapeHiRes(uint16_t /*shape*/, int16_t /*x*/, int16_t /*y*/, uint16_t /*zoom*/, uint8_t /*colour*/) {}

void QmVideo::drawShapeClassic(uint16_t /*shape*/, int16_t /*x*/, int16_t /*y*/, uint16_t /*zoom*/, uint8_t /*colour*/)
{
}

void QmVideo::drawPointHiRes(uint8_t /*colour*/, int16_t /*x*/, int16_t /*y*/) {}
