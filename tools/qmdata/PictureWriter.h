#pragma once

#include "qmdata/QmDataFiles.h"

#include <cstdint>

namespace qmdata {

// Picture files for tests and the demo data: an 8-bit RGBA PNG, and a baseline
// RGB JPEG (quality 90), both of one colour per picture or from given pixels
// (RGBA, rows top to bottom).
Bytes pngPicture(int width, int height, const Bytes& rgba);
Bytes pngPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
Bytes jpegPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b);

} // namespace qmdata
