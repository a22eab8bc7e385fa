/*
 * Decodes PNG and JPEG data into tightly packed RGBA, four bytes per pixel, or takes such pixels
 * ready-made. The format is chosen by the leading bytes and not by a file name. Image sizes are
 * checked from the header before the decoders allocate pixel memory.
 */
#include "CCImage.h"

#include "CCFileUtils.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace cocos2d {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The manager must stay the first member, since jpegFail() casts libjpeg's error pointer back to
// this struct.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default ends the process. Jumping back to
// decodeJpeg() turns a bad file into a plain failure.
void jpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr info)
{
    (void)info;
}

} // namespace

// The sides are tested first, so the product is formed only from values already within the limit.
bool CCImage::sizeAcceptable(long width, long height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

bool CCImage::initWithImageData(const void* data, size_t size)
{
    // The old picture is dropped first, so after a failed decode the image has zero size and no
    // pixels.
    m_width = m_height = 0;
    m_pixels.clear();
    if (!data || size == 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return decodePng(bytes, size);
    return decodeJpeg(bytes, size);
}

bool CCImage::initWithImageFile(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!CCFileUtils::getFileBytes(path, bytes))
        return false;
    return initWithImageData(bytes.data(), bytes.size());
}

// The pixel count must match exactly: 2 by 3 needs 24 bytes. A mismatch returns false and leaves
// the previous content alone.
bool CCImage::initWithRgba(int width, int height, std::vector<uint8_t> pixels)
{
    if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    m_width = width;
    m_height = height;
    m_hasAlpha = true;
    m_pixels = std::move(pixels);
    return true;
}

bool CCImage::decodePng(const uint8_t* data, size_t size)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    if (!sizeAcceptable(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // Read before the format is overwritten on the next line, which asks libpng for RGBA whatever
    // the source holds. PNG_IMAGE_SIZE also depends on that new format.
    m_hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    m_width = static_cast<int>(image.width);
    m_height = static_cast<int>(image.height);
    m_pixels = std::move(pixels);
    return true;
}

bool CCImage::decodeJpeg(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegQuiet;
    // Everything the jump may skip lives outside this frame's locals.
    std::vector<uint8_t>* pixels = new std::vector<uint8_t>();
    std::vector<uint8_t>* row = new std::vector<uint8_t>();
    bool ok = false;
    // setjmp returns 0 on the first pass, and 1 when jpegFail() jumps back. Both paths meet at the
    // cleanup below, so libjpeg's memory and the two vectors are freed either way.
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
            sizeAcceptable(static_cast<long>(info.image_width), static_cast<long>(info.image_height))) {
            info.out_color_space = JCS_RGB;
            jpeg_start_decompress(&info);
            if (info.output_components == 3) {
                size_t width = info.output_width;
                pixels->resize(width * info.output_height * 4);
                row->resize(width * 3);
                while (info.output_scanline < info.output_height) {
                    JSAMPROW rows[1] = {row->data()};
                    size_t y = info.output_scanline;
                    if (jpeg_read_scanlines(&info, rows, 1) != 1)
                        break;
                    // Rows go from three bytes per pixel to four: in an image 2 pixels wide, row 1
                    // starts at byte 8 and its second pixel at byte 12. Alpha is always 255.
                    uint8_t* out = pixels->data() + y * width * 4;
                    for (size_t x = 0; x < width; ++x) {
                        out[x * 4 + 0] = (*row)[x * 3 + 0];
                        out[x * 4 + 1] = (*row)[x * 3 + 1];
                        out[x * 4 + 2] = (*row)[x * 3 + 2];
                        out[x * 4 + 3] = 255;
                    }
                }
                ok = info.output_scanline == info.output_height;
                if (ok) {
                    // May itself fail and jump, so the members are set only after it returns.
                    jpeg_finish_decompress(&info);
                    m_width = static_cast<int>(info.output_width);
                    m_height = static_cast<int>(info.output_height);
                    m_hasAlpha = false;
                    m_pixels = std::move(*pixels);
                }
            }
        }
    } else {
        // Set again because a local changed after setjmp has no reliable value after the jump.
        ok = false;
    }
    jpeg_destroy_decompress(&info);
    delete pixels;
    delete row;
    return ok;
}

} // namespace cocos2d
