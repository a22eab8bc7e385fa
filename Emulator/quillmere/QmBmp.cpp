/*
 * Checks an 8-bit uncompressed BMP held in memory and describes it without copying. parseBmp
 * points palette and pixels into the caller's vector, so that vector must outlive the QmBmp and
 * keep its storage; colour and copyPalette read through those pointers.
 */
#include "QmBmp.h"

namespace {

constexpr size_t kWidthOffset = 18;
constexpr size_t kHeightOffset = 22;
constexpr size_t kBitsPerPixelOffset = 28;
constexpr size_t kCompressionOffset = 30;
constexpr size_t kColoursUsedOffset = 46;
constexpr uint16_t kBitsPerPixel = 8;
constexpr uint32_t kNoCompression = 0;

uint32_t readLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t readLittleEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool validSide(int32_t side)
{
    // Requiring a positive side also refuses BMPs stored top-down, which have a negative height.
    return side > 0 && side <= QmBmp::kMaximumSide;
}

} // namespace

uint32_t QmBmp::colour(int i) const
{
    // Entries are stored blue, green, red, unused: bytes 40 80 FF 00 give 0x00FF8040. The index is
    // not tested and must be below colourCount.
    const uint8_t* entry = palette + static_cast<size_t>(i) * 4;
    return uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
}

void QmBmp::copyPalette(Palette& destination) const
{
    // Destination entries from colourCount on keep their old values.
    for (int i = 0; i < colourCount; ++i) {
        destination[i] = colour(i);
    }
}

std::optional<QmBmp> parseBmp(const std::vector<uint8_t>& file)
{
    if (file.size() < QmBmp::kHeaderSize) {
        return std::nullopt;
    }
    const uint8_t* data = file.data();
    QmBmp bmp;
    bmp.width = static_cast<int32_t>(readLittleEndian32(data + kWidthOffset));
    bmp.height = static_cast<int32_t>(readLittleEndian32(data + kHeightOffset));
    if (readLittleEndian16(data + kBitsPerPixelOffset) != kBitsPerPixel ||
        readLittleEndian32(data + kCompressionOffset) != kNoCompression || !validSide(bmp.width) ||
        !validSide(bmp.height)) {
        return std::nullopt;
    }
    // A colour-used field of 0, or one above 256, means a full palette.
    uint32_t coloursUsed = readLittleEndian32(data + kColoursUsedOffset);
    bmp.colourCount = coloursUsed == 0 || coloursUsed > QmBmp::kMaximumColours ? QmBmp::kMaximumColours
                                                                               : static_cast<int>(coloursUsed);
    // Rows are padded to four bytes: width 5 gives stride 8, width 8 stays 8.
    bmp.rowStride = (static_cast<size_t>(bmp.width) + 3) & ~size_t{3};
    size_t pixelOffset = QmBmp::kHeaderSize + 4 * static_cast<size_t>(bmp.colourCount);
    // The last row needs its pixels, not its padding.
    size_t pixelSize = bmp.rowStride * static_cast<size_t>(bmp.height - 1) + static_cast<size_t>(bmp.width);
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (pixelOffset > file.size() || pixelSize > file.size() - pixelOffset) {
        return std::nullopt;
    }
    bmp.palette = data + QmBmp::kHeaderSize;
    bmp.pixels = data + pixelOffset;
    return bmp;
}
