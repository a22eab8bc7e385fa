#include "QmVideo.h"

void QmVideo::loadBitmapsAndPalettes() {}

void QmVideo::loadBackground(int16_t /*resourceId*/) {}

void QmVideo::loadHiResBackground(int16_t /*resourceId*/, uint8_t* /*destination*/) {}

bool QmVideo::readBmpPalette(const std::string& /*name*/, Palette& /*destination*/) { return false; }

std::vector<uint8_t> QmVideo::readBmp(const std::string& /*name*/, int32_t* /*width*/, int32_t* /*height*/,
                                      uint8_t* /*destination*/)
{
    return {};
}
