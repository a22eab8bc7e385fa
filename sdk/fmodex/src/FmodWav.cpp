// RIFF WAVE reader: a "fmt " chunk with PCM (format tag 1) in 8 or 16 bits,
// one or two channels, and a "data" chunk. Chunks are walked in order with
// their pad byte; every read is bounded by the image.
#include "FmodDecode.h"

#include <cstring>

namespace FMOD {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kFmtMinSize = 16;

uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
// shifted by 24 would run into the sign bit.
uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct WavFormat {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint16_t blockAlign = 0;
};

FMOD_RESULT readFormat(const uint8_t* chunk, size_t size, WavFormat& format)
{
    // A longer chunk is accepted and its bytes past the first 16 are ignored.
    if (size < kFmtMinSize)
        return FMOD_ERR_FILE_BAD;
    if (readLe16(chunk) != kFormatPcm)
        return FMOD_ERR_FORMAT;
    format.channels = readLe16(chunk + 2);
    format.rate = readLe32(chunk + 4);
    format.blockAlign = readLe16(chunk + 12);
    format.bits = readLe16(chunk + 14);
    if (format.channels != 1 && format.channels != 2)
        return FMOD_ERR_FORMAT;
    if (format.bits != 8 && format.bits != 16)
        return FMOD_ERR_FORMAT;
    if (format.rate < kMinSoundRate || format.rate > kMaxSoundRate)
        return FMOD_ERR_FORMAT;
    // For 16-bit stereo this demands 2 * 16 / 8 = 4. Passing it leaves blockAlign at 1, 2 or 4, so
    // convert can divide by it and step through whole frames.
    if (format.blockAlign != format.channels * format.bits / 8)
        return FMOD_ERR_FILE_BAD;
    return FMOD_OK;
}

// Widens 8-bit samples to the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
int16_t sampleAt(const uint8_t* p, uint16_t bits)
{
    if (bits == 8)
        return int16_t((int(p[0]) - 128) * 256); // 8-bit PCM is unsigned
    return int16_t(readLe16(p));
}

// Produces interleaved stereo whatever the input, writing a mono sample to both sides. Ten bytes
// of 16-bit stereo give 10 / 4 = 2 frames, so four values. The format must have passed readFormat.
void convert(const uint8_t* data, size_t bytes, const WavFormat& format, DecodedSound& out)
{
    const size_t count = bytes / format.blockAlign; // a partial last frame is dropped
    const size_t sampleBytes = format.bits / 8;
    out.rate = format.rate;
    out.frames.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* frame = data + i * format.blockAlign;
        const int16_t left = sampleAt(frame, format.bits);
        const int16_t right = format.channels == 2 ? sampleAt(frame + sampleBytes, format.bits) : left;
        out.frames[2 * i] = left;
        out.frames[2 * i + 1] = right;
    }
}

} // namespace

bool looksLikeWav(const uint8_t* data, size_t size)
{
    // The size test comes first so that memcmp never reads past a short image. Bytes 4 to 7, the
    // RIFF length, are not examined.
    return size >= kRiffHeaderSize && std::memcmp(data, "RIFF", 4) == 0 &&
           std::memcmp(data + 8, "WAVE", 4) == 0;
}

FMOD_RESULT decodeWav(const uint8_t* data, size_t size, DecodedSound& out)
{
    if (!looksLikeWav(data, size))
        return FMOD_ERR_FORMAT;
    WavFormat format;
    bool haveFormat = false;
    size_t pos = kRiffHeaderSize;
    // pos never exceeds size, so this unsigned subtraction cannot wrap; the test before the
    // advance below keeps it that way.
    while (size - pos >= kChunkHeaderSize) {
        const uint8_t* header = data + pos;
        const size_t available = size - pos - kChunkHeaderSize;
        const size_t declared = readLe32(header + 4);
        const uint8_t* body = header + kChunkHeaderSize;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (declared > available)
                return FMOD_ERR_FILE_BAD;
            const FMOD_RESULT result = readFormat(body, declared, format);
            if (result != FMOD_OK)
                return result;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // Samples cannot be interpreted before their format is known, so "fmt " has to precede
            // "data".
            if (!haveFormat)
                return FMOD_ERR_FILE_BAD;
            // A data chunk cut short by the end of the file plays what is there.
            convert(body, declared < available ? declared : available, format, out);
            return FMOD_OK;
        }
        // A chunk that reaches or passes the end has nothing after it. Otherwise declared is at
        // least one less than available, which leaves room for the pad byte: declared 3 of
        // available 4 advances 4 and lands exactly on the end.
        if (declared >= available)
            break;
        pos += kChunkHeaderSize + declared + (declared & 1);
    }
    return FMOD_ERR_FILE_BAD;
}

// Picks the decoder by the leading bytes of the image alone; data that neither test recognises is
// a format error.
FMOD_RESULT decodeSoundFile(const uint8_t* data, size_t size, DecodedSound& out)
{
    if (data == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (looksLikeWav(data, size))
        return decodeWav(data, size, out);
    if (looksLikeOgg(data, size))
        return decodeOgg(data, size, out);
    return FMOD_ERR_FORMAT;
}

} // namespace FMOD
