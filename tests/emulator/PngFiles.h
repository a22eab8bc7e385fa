#pragma once

// PNG files of every colour type and depth written for the loader's tests.

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qmtest {

struct PngSpec {
    png_uint_32 width = 1;
    png_uint_32 height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<uint8_t> rows; // the file's own row bytes, rows packed
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;      // tRNS of a palette image
    std::optional<png_color_16> trnsColour; // tRNS of a grey or RGB image
};

// The whole file as bytes.
std::vector<uint8_t> pngBytes(const PngSpec& picture);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace qmtest
