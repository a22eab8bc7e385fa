/*
 * Decodes a PNG through libpng for the tests. readPng() owns the file handle and turns failures
 * into test failures, while decode() owns the libpng structures. The caller gets a picture back
 * even after a failure, so it checks pixels before using them.
 */
#include "PngPicture.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>

namespace qmtest {

namespace {

bool decode(std::FILE* file, PngPicture& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here with a nonzero value, so this branch cleans up
    // after a failed creation and after a later read error alike.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &picture.width, &picture.height, &picture.bitDepth, &picture.colourType, &picture.interlace,
                 nullptr, nullptr);
    // Other formats keep their header values and empty pixels, and still count as decoded.
    if (picture.bitDepth == 8 && picture.colourType == PNG_COLOR_TYPE_RGBA && picture.interlace == PNG_INTERLACE_NONE) {
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 4);
        std::vector<png_bytep> rows(picture.height);
        for (png_uint_32 y = 0; y < picture.height; ++y) {
            rows[y] = &picture.pixels[static_cast<size_t>(y) * picture.width * 4];
        }
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

PngPicture readPng(const std::filesystem::path& path)
{
    PngPicture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return picture;
    }
    if (!decode(file, picture)) {
        ADD_FAILURE() << "cannot decode " << path;
    }
    std::fclose(file);
    return picture;
}

} // namespace qmtest
