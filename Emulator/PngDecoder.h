#pragma once

// Decoding of PNG pictures into texture-ready pixels, without GL: every colour
// type becomes 8-bit grey, grey with alpha, RGB or RGBA, padded to a
// power-of-two size. Outside input: the size is bounded and every libpng
// error ends the decode with an empty result.

#include <cstdint>
#include <cstdio>
#include <vector>

struct PngImage {
    int32_t width = 0; // the picture's size
    int32_t height = 0;
    int32_t textureWidth = 0; // powers of two, at least the picture's size
    int32_t textureHeight = 0;
    int32_t channels = 0; // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA; 0 when empty
    // textureWidth x textureHeight x channels bytes, rows top first, the
    // padding zero.
    std::vector<uint8_t> pixels;

    bool empty() const { return channels == 0; }
};

// Largest picture side and decoded size accepted, whatever GL allows: a
// header claiming more is rejected before any pixel memory is taken.
constexpr int32_t kPngMaxSide = 8192;
constexpr size_t kPngMaxBytes = size_t{64} << 20;

// The smallest power of two that is at least n (1 for n <= 1); 0 when no
// int32 power of two is large enough.
int32_t nextPowerOfTwo(int32_t n);

// Decodes the PNG that `file` is positioned at (its signature included).
// Width and height above maxSide (capped at kPngMaxSide), a padded size above
// kPngMaxBytes, a bad signature or any decoding error give an empty image.
// The file is not closed.
PngImage decodePng(FILE* file, int32_t maxSide);
