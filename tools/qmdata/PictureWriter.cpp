/*
 * Encodes pictures in memory with libpng's simplified API and with libjpeg, and returns the
 * finished file as bytes. The one-colour PNG form fills a whole pixel buffer and hands it to the
 * general form, while the JPEG form keeps a single row and feeds it to the encoder for every
 * scanline.
 */
#include "qmdata/PictureWriter.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

namespace qmdata {

Bytes pngPicture(int width, int height, const Bytes& rgba)
{
    // The product is computed in size_t, so it does not overflow int; a 2 x 3 picture needs
    // exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("pngPicture: pixels do not match the size");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the needed size; the second call then writes into a
    // buffer of that size. Row stride 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("pngPicture: cannot encode");
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("pngPicture: cannot encode");
    out.resize(size);
    return out;
}

Bytes pngPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Bytes rgba;
    for (long i = 0; i < static_cast<long>(width) * height; ++i)
        rgba.insert(rgba.end(), {r, g, b, a});
    return pngPicture(width, height, rgba);
}

Bytes jpegPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {r, g, b});
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer pointer and size are final after jpeg_finish_compress. Destroying the encoder
    // does not release this buffer, hence the separate free.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace qmdata
