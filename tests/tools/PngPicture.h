#pragma once

// Reading the PNG frames that qm-headless dumps.
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qmtest {

// A decoded PNG with what its header says.
struct PngPicture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    std::vector<uint8_t> pixels; // four bytes per pixel for RGBA

    std::array<uint8_t, 4> at(png_uint_32 x, png_uint_32 y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Reads a PNG; the pixels are read only when the file is 8-bit
// non-interlaced RGBA. A file that cannot be read is a test failure.
PngPicture readPng(const std::filesystem::path& path);

} // namespace qmtest
