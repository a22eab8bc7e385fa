/*
 * Turns paletted pictures held in memory into BMP files, plain or gzip-wrapped, and builds the
 * pictures and file names that go with them. The picture builders fill a BmpImage; writeBgz()
 * passes it through bgzFile() to bmpFile(), which lays out the bytes, and stores the result below
 * the BGZ folder. The name functions all start from renderSizePrefix(), so their names already
 * hold the sub-folder. No state is kept between calls.
 */
#include "qmdata/BmpWriter.h"

#include <cstdio>
#include <stdexcept>

namespace qmdata {

namespace {

// Both sizes count towards the pixel offset: with 256 colours the rows start at 14 + 40 + 1024 =
// 1078.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Indexed by slot - 1, so the order is the slot numbering: slot 1 is "e3008", slot 12 "t3001".
constexpr const char* kSpecialPaletteSuffixes[12] = {
    "e3008", "t3008", "t3009", "p23t", "p24t", "p24f", "p26t", "p26f", "e3001", "p02", "e3007", "t3001",
};

} // namespace

// Both factors are widened before the multiplication, so the product is not computed in 32 bits.
// The palette starts empty.
BmpImage::BmpImage(int32_t w, int32_t h, uint8_t fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill)
{
}

Bytes bmpFile(const BmpImage& image, const BmpFields& fields)
{
    // The members are public and can drift apart; the row loop below would read past the end of a
    // short pixel vector.
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        throw std::invalid_argument("bmpFile: pixel count does not match the size");
    }
    // Rounds up to a multiple of 4: width 5 gives 8, width 8 stays 8.
    uint32_t stride = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    uint32_t paletteSize = static_cast<uint32_t>(image.palette.size()) * 4;
    uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    uint32_t imageSize = stride * static_cast<uint32_t>(image.height);

    Bytes out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian32(out, pixelOffset + imageSize);
    putLittleEndian32(out, 0);
    putLittleEndian32(out, pixelOffset);

    putLittleEndian32(out, kInfoHeaderSize);
    // Overrides change only the number in the header; offsets, row length and data still follow
    // the image itself.
    putLittleEndian32(out, static_cast<uint32_t>(fields.width.value_or(image.width)));
    putLittleEndian32(out, static_cast<uint32_t>(fields.height.value_or(image.height)));
    putLittleEndian16(out, 1); // planes
    putLittleEndian16(out, fields.bitsPerPixel);
    putLittleEndian32(out, fields.compression);
    putLittleEndian32(out, imageSize);
    putLittleEndian32(out, 2835); // 72 dpi
    putLittleEndian32(out, 2835);
    putLittleEndian32(out, fields.coloursUsed.value_or(static_cast<uint32_t>(image.palette.size())));
    putLittleEndian32(out, 0); // important colours: all

    // The lowest byte of 0x00RRGGBB is blue, so shifting upwards gives the file's order.
    for (uint32_t colour : image.palette) {
        out.push_back(static_cast<uint8_t>(colour));
        out.push_back(static_cast<uint8_t>(colour >> 8));
        out.push_back(static_cast<uint8_t>(colour >> 16));
        out.push_back(0);
    }
    for (int32_t y = image.height - 1; y >= 0; --y) {
        auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        // Adds 0 to 3 bytes, none when the width is already a multiple of 4.
        out.insert(out.end(), stride - static_cast<uint32_t>(image.width), 0);
    }
    return out;
}

Bytes bgzFile(const BmpImage& image, const BmpFields& fields)
{
    return gzip(bmpFile(image, fields));
}

void writeBgz(const std::filesystem::path& gameFolder, const std::string& name, const BmpImage& image,
              const BmpFields& fields)
{
    writeFile(gameFolder / "BGZ" / name, bgzFile(image, fields));
}

std::string renderSizePrefix(int32_t width, int32_t height)
{
    // Four-digit sizes need 24 characters and the terminator; snprintf cuts longer text instead of
    // overrunning.
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "data%dx%d/%dx%d_", width, height, width, height);
    return prefix;
}

std::string backgroundName(int32_t width, int32_t height, char kind, int id)
{
    return renderSizePrefix(width, height) + kind + std::to_string(id) + ".bgz";
}

std::string specialPaletteName(int32_t width, int32_t height, int slot)
{
    if (slot < 1 || slot > 12) {
        throw std::invalid_argument("specialPaletteName: slot outside 1-12");
    }
    return renderSizePrefix(width, height) + kSpecialPaletteSuffixes[slot - 1] + ".bgz";
}

BmpImage paletteImage(const std::vector<uint32_t>& palette)
{
    // The single pixel has the default fill, index 0.
    BmpImage image(1, 1);
    image.palette = palette;
    return image;
}

BmpImage fontImage(int cellWidth, int cellHeight, const GlyphInk& ink)
{
    BmpImage image(cellWidth * 16, cellHeight * 16);
    image.palette = {0x000000, 0xFFFFFF};
    for (int code = 0; code < 256; ++code) {
        // With 8 x 8 cells, code 65 lands in column 1, row 4, so at left 8, top 32.
        int left = (code & 15) * cellWidth;
        int top = (code >> 4) * cellHeight;
        for (int y = 0; y < cellHeight; ++y) {
            for (int x = 0; x < cellWidth; ++x) {
                image.at(left + x, top + y) = ink(static_cast<uint8_t>(code), x, y) ? 1 : 0;
            }
        }
    }
    return image;
}

BmpImage headsImage(int quadrantWidth, int quadrantHeight, const QuadrantPixel& pixel)
{
    BmpImage image(quadrantWidth * 2, quadrantHeight * 2);
    image.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
        // Repeats i in all three channels, a grey ramp: 128 becomes 0x808080.
        image.palette[i] = static_cast<uint32_t>(i * 0x010101);
    }
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // Bit 0 picks the column and bit 1 the row: quadrant 2 starts at left 0, top
        // quadrantHeight.
        int left = (quadrant & 1) * quadrantWidth;
        int top = (quadrant >> 1) * quadrantHeight;
        for (int y = 0; y < quadrantHeight; ++y) {
            for (int x = 0; x < quadrantWidth; ++x) {
                image.at(left + x, top + y) = pixel(quadrant, x, y);
            }
        }
    }
    return image;
}

} // namespace qmdata
