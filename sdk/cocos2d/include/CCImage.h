#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cocos2d {

// A decoded picture: RGBA, 8 bits per channel, rows top to bottom.
//
// Decoding refuses what it cannot trust: malformed or truncated data, and
// pictures larger than kMaxImageSide on a side or kMaxImagePixels in all.
class CCImage {
public:
    static constexpr int kMaxImageSide = 8192;
    static constexpr long kMaxImagePixels = 4096L * 4096L * 2;

    // PNG when the data starts like one, JPEG otherwise.
    bool initWithImageData(const void* data, size_t size);
    bool initWithImageFile(const char* path);
    bool initWithRgba(int width, int height, std::vector<uint8_t> pixels);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const uint8_t* getData() const { return m_pixels.data(); }
    bool hasAlpha() const { return m_hasAlpha; }

    static bool sizeAcceptable(long width, long height);

private:
    bool decodePng(const uint8_t* data, size_t size);
    bool decodeJpeg(const uint8_t* data, size_t size);

    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = true;
    std::vector<uint8_t> m_pixels;
};

} // namespace cocos2d
