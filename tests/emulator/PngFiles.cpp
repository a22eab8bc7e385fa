/*
 * Encodes a PngSpec into PNG bytes held in memory, and writes byte vectors to disk. libpng hands
 * its output to a callback that appends to the result vector, so no file is needed until a test
 * wants one. The rows are passed on as given, which means the spec must already hold them packed
 * for its bit depth and colour type.
 */
#include "PngFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qmtest {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

} // namespace

std::vector<uint8_t> pngBytes(const PngSpec& picture)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here, where the structures are
    // freed and the test fails with an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "cannot write the test PNG";
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) {
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    }
    if (!picture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
    }
    if (picture.trnsColour) {
        png_color_16 colour = *picture.trnsColour;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // Writes the chunks ahead of the image data, so the palette and transparency must be set by
    // now.
    png_write_info(png, info);
    // Derived from the data: 4 bytes over 2 rows gives 2 bytes a row. The height must not be zero.
    size_t rowBytes = picture.rows.size() / picture.height;
    for (png_uint_32 y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.rows.data() + y * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace qmtest
