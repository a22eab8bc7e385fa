/*
 * Decodes a PNG into 8-bit pixels placed at the top left of a zero-filled, power-of-two image.
 * decodePng checks the signature, readHeader sets limits and transformations and reports the
 * resulting layout, and only then is the buffer sized and filled by readRows. That order matters,
 * because row size and channel count are final only after the transformations. Every failure
 * returns a default PngImage, and the file is left open for the caller.
 */
#include "PngDecoder.h"

#include "QmLog.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <limits>

namespace {

constexpr size_t kSignatureSize = 8;
// Ancillary chunks (text, profiles) are skipped by the decode, but libpng still
// buffers them: keep a hostile file from making it buffer much.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 64;

// Must not return: libpng would then print the message itself and jump.
void logPngError(png_structp png, png_const_charp message)
{
    qmLog("cannot decode PNG: %s", message);
    // Lands in whichever of readHeader or readRows set the jump point last, making it return
    // false.
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

// What the header says once the transformations are set.
struct DecodedLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    int bitDepth = 0;
    size_t rowBytes = 0;
};

// libpng reports errors by longjmp to the point set here: these two functions
// hold only trivially destructible locals, so nothing is skipped by the jump.
bool readHeader(png_structp png, png_infop info, FILE* file, png_uint_32 maxSide, DecodedLayout& layout)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    // decodePng has already read the eight signature bytes, so libpng must not expect them again.
    png_set_sig_bytes(png, kSignatureSize);
    // Set before the header is read, so an oversized picture fails there, ahead of any pixel
    // allocation.
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_read_info(png, info);

    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Palette indices become RGB, and grey below 8 bits becomes RGB too, while 8-bit grey keeps
    // one channel. Transparency data adds an alpha channel, so a palette picture with it ends up
    // with four.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Lets png_read_image combine all passes of an interlaced file into full rows.
    png_set_interlace_handling(png);
    // From here the getters describe the transformed rows instead of those in the file.
    png_read_update_info(png, info);

    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    layout.channels = png_get_channels(png, info);
    layout.bitDepth = png_get_bit_depth(png, info);
    layout.rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(png_structp png, png_infop info, png_bytepp rows)
{
    // Set again because readHeader has returned, and jumping into a finished function is
    // undefined.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

// The padded size in bytes, or 0 when it overflows or exceeds the bound.
size_t paddedBytes(int32_t textureWidth, int32_t textureHeight, int channels)
{
    if (textureWidth <= 0 || textureHeight <= 0) {
        return 0;
    }
    size_t row = static_cast<size_t>(textureWidth) * static_cast<size_t>(channels);
    // Dividing the bound avoids a product that could overflow before it is compared.
    if (row > kPngMaxBytes / static_cast<size_t>(textureHeight)) {
        return 0;
    }
    return row * static_cast<size_t>(textureHeight);
}

// Owns libpng's read and info structures.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, logPngError, ignorePngWarning);
        if (png) {
            info = png_create_info_struct(png);
        }
    }
    // The info pointer is passed only if it was created; destroying a null read structure does
    // nothing.
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

} // namespace

int32_t nextPowerOfTwo(int32_t n)
{
    // Gives 8 for 5 and for 8, and 1 for zero or less. Counting in 64 bits lets inputs above 2^30
    // reach 2^31, which does not fit the result and becomes 0.
    int64_t size = 1;
    while (size < n) {
        size *= 2;
    }
    return size > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(size);
}

PngImage decodePng(FILE* file, int32_t maxSide)
{
    png_byte signature[kSignatureSize];
    if (!file || std::fread(signature, 1, kSignatureSize, file) != kSignatureSize ||
        png_sig_cmp(signature, 0, kSignatureSize) != 0) {
        return {};
    }
    PngReader reader;
    if (!reader.info) {
        return {};
    }
    DecodedLayout layout;
    png_uint_32 side = static_cast<png_uint_32>(std::clamp(maxSide, 1, kPngMaxSide));
    if (!readHeader(reader.png, reader.info, file, side, layout)) {
        return {};
    }
    // libpng writes rowBytes into each row, so a size other than width times channels could run
    // past the space reserved below.
    if (layout.bitDepth != 8 || layout.channels < 1 || layout.channels > 4 ||
        layout.rowBytes != static_cast<size_t>(layout.width) * static_cast<size_t>(layout.channels)) {
        qmLog("cannot decode PNG: unexpected pixel layout");
        return {};
    }

    PngImage image;
    image.width = static_cast<int32_t>(layout.width);
    image.height = static_cast<int32_t>(layout.height);
    image.textureWidth = nextPowerOfTwo(image.width);
    image.textureHeight = nextPowerOfTwo(image.height);
    size_t bytes = paddedBytes(image.textureWidth, image.textureHeight, layout.channels);
    if (bytes == 0) {
        qmLog("cannot decode PNG: %dx%d is too large", image.width, image.height);
        return {};
    }
    image.pixels.assign(bytes, 0);
    // A 5x3 RGB picture gets an 8x4 texture with a stride of 24 and 96 bytes in all. Its rows
    // start at 0, 24 and 48, each with 15 bytes of pixels and 9 of zero padding.
    size_t stride = static_cast<size_t>(image.textureWidth) * static_cast<size_t>(layout.channels);
    // Held here and not in readRows, where an error jump would skip the vector's destructor.
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        rows[y] = image.pixels.data() + y * stride;
    }
    // A file that breaks off midway gives no image, even if some rows were already decoded.
    if (!readRows(reader.png, reader.info, rows.data())) {
        return {};
    }
    image.channels = layout.channels;
    return image;
}
