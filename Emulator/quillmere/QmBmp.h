#pragma once

#include "QmVideo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A view of an 8-bit Windows BMP file held in memory (the content of a ".bgz"
// file): a 14-byte file header, a 40-byte information header, the palette at
// offset 54 and then the pixel rows, stored bottom-up and padded to 4 bytes.
// The file's own pixel-offset field is not used: the pixels follow the palette.
struct QmBmp {
    static constexpr size_t kHeaderSize = 54;
    static constexpr int32_t kMaximumSide = 8192;
    static constexpr int kMaximumColours = 256;

    int32_t width = 0;
    int32_t height = 0;
    int colourCount = 0;
    size_t rowStride = 0;
    const uint8_t* palette = nullptr; // colourCount entries of blue, green, red, unused
    const uint8_t* pixels = nullptr;  // height rows of rowStride bytes, bottom row first

    // Row y of the picture counted from the top.
    const uint8_t* rowFromTop(int32_t y) const { return pixels + static_cast<size_t>(height - 1 - y) * rowStride; }

    // Palette entry i as 0x00RRGGBB.
    uint32_t colour(int i) const;

    // Entries 0 to colourCount - 1 of destination := the palette.
    void copyPalette(Palette& destination) const;
};

// Checks the headers against the data: 8 bits per pixel, no compression, a
// width and a height of 1 to 8192, the palette and every row inside the data.
// Anything else yields nothing. The view points into file, which must outlive it.
std::optional<QmBmp> parseBmp(const std::vector<uint8_t>& file);
