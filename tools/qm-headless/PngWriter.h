#pragma once

#include <cstdint>
#include <filesystem>

// Writes a picture of width x height pixels, four bytes each (red, green,
// blue, alpha), rows top to bottom, as an 8-bit non-interlaced RGBA PNG. The
// file is written beside the target under a temporary name and renamed over
// it. Returns false when the file cannot be written.
bool writeRgbaPng(const std::filesystem::path& path, const uint8_t* pixels, int width, int height);
