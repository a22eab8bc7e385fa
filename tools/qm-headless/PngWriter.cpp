/*
 * Encodes a pixel buffer as a PNG through libpng. The public function builds a table of row
 * pointers into the caller's pixels, lets the encoder fill a temporary file, and renames that file
 * over the target once both encoding and closing succeeded. On failure after opening, the
 * temporary file is removed and the target is not replaced.
 */
#include "PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <vector>

namespace {

constexpr int kCompressionLevel = 1;

// Encodes into an open file; libpng reports errors by longjmp, so nothing in
// here owns resources that need a destructor.
bool encode(std::FILE* file, const png_bytep* rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error below jumps back here with a non-zero value, so this one branch frees both
    // structures for a failed allocation and for a failed write.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Dumps are written every frame: favour speed over size.
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writeRgbaPng(const std::filesystem::path& path, const uint8_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Four bytes per pixel: with width 320, row 2 starts at byte 2560.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width * 4);
    }

    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool encoded = encode(file, rows.data(), width, height);
    // Closing flushes buffered data, so a full disk may show up only here.
    bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (encoded && closed) {
        std::filesystem::rename(temporary, path, error);
        if (!error) {
            return true;
        }
    }
    std::filesystem::remove(temporary, error);
    return false;
}
