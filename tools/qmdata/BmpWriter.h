#pragma once

#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qmdata {

// An 8-bit paletted picture, top row first.
struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;
    Bytes pixels;                  // width * height palette indices
    std::vector<uint32_t> palette; // 0x00RRGGBB, any count

    BmpImage() = default;
    BmpImage(int32_t w, int32_t h, uint8_t fill = 0);
    uint8_t& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Header fields that the writer normally derives, for writing odd files.
struct BmpFields {
    std::optional<uint32_t> coloursUsed; // default: the palette's size
    uint16_t bitsPerPixel = 8;
    uint32_t compression = 0;
    std::optional<int32_t> width;  // default: the image's
    std::optional<int32_t> height; // default: the image's
};

// A Windows BMP file: 14-byte file header, 40-byte information header, the
// palette (blue, green, red, 0 per entry), then the rows bottom-up, each
// padded to a multiple of 4 bytes.
Bytes bmpFile(const BmpImage& image, const BmpFields& fields = {});

// The ".bgz" form: the BMP file gzip-wrapped.
Bytes bgzFile(const BmpImage& image, const BmpFields& fields = {});

// Writes a ".bgz" file under the game folder: name "Heads.bgz" goes to
// <game>/BGZ/Heads.bgz, "data1280x800/1280x800_e3001.bgz" to its sub-folder.
void writeBgz(const std::filesystem::path& gameFolder, const std::string& name, const BmpImage& image,
              const BmpFields& fields = {});

// The render sizes that have a background folder, smallest first.
struct RenderSize {
    int32_t width;
    int32_t height;
};
constexpr RenderSize kRenderSizes[] = {
    {320, 200}, {480, 300}, {768, 480}, {864, 540}, {960, 600}, {1152, 720}, {1280, 800},
};

// The prefix of a render size's background files, "data1280x800/1280x800_".
std::string renderSizePrefix(int32_t width, int32_t height);

// A high-resolution background file of a render size: kind 'e' (picture and
// palette), 't' or 'p' (palettes), e.g. "data1280x800/1280x800_e3001.bgz".
std::string backgroundName(int32_t width, int32_t height, char kind, int id);

// The file of special palette slot 1-12 of a render size, e.g. slot 7 at
// 1280x800 is "data1280x800/1280x800_p26t.bgz".
std::string specialPaletteName(int32_t width, int32_t height, int slot);

// A 1x1 picture that carries only a palette (the special, "_t" and "_p" files).
BmpImage paletteImage(const std::vector<uint32_t>& palette);

// A font: a grid of 16 x 16 glyph cells of the given size; glyph c is in
// cell column c & 15, cell row c >> 4. ink(c, x, y) tells whether pixel
// (x, y) of glyph c is set; ink pixels get colour 1, the rest 0.
using GlyphInk = std::function<bool(uint8_t code, int x, int y)>;
BmpImage fontImage(int cellWidth, int cellHeight, const GlyphInk& ink);

// The Heads picture: 2 x 2 quadrants of the given size (0 upper left,
// 1 upper right, 2 lower left, 3 lower right); pixel(q, x, y) gives each
// quadrant's pixels.
using QuadrantPixel = std::function<uint8_t(int quadrant, int x, int y)>;
BmpImage headsImage(int quadrantWidth, int quadrantHeight, const QuadrantPixel& pixel);

} // namespace qmdata
