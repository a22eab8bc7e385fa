// OGG Vorbis decoding of a whole stream held in memory, with libvorbisfile.
#include "FmodDecode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace FMOD {
namespace {

// A read cursor over memory it does not own. pos stays between 0 and size; readStream relies on
// that when it subtracts the two.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Follows the fread contract: it returns whole items, not bytes. With 10 bytes left, size 4 and
// count 5, it copies 2 items, moves pos by 8 and returns 2.
size_t readStream(void* buffer, size_t size, size_t count, void* source)
{
    auto* stream = static_cast<MemoryStream*>(source);
    // Guards the division below.
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (stream->size - stream->pos) / size);
    std::memcpy(buffer, stream->data + stream->pos, items * size);
    stream->pos += items * size;
    return items;
}

int seekStream(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(stream->pos);
    else if (whence == SEEK_END)
        base = ogg_int64_t(stream->size);
    else if (whence != SEEK_SET)
        return -1;
    const ogg_int64_t target = base + offset;
    // A target equal to size is allowed, since seeking to the end is how the library learns the
    // stream's length. A refused seek leaves pos unchanged.
    if (target < 0 || target > ogg_int64_t(stream->size))
        return -1;
    stream->pos = size_t(target);
    return 0;
}

long tellStream(void* source) { return long(static_cast<MemoryStream*>(source)->pos); }

// Owns an open OggVorbis_File.
class VorbisFile {
public:
    explicit VorbisFile(MemoryStream& stream)
    {
        // No close callback is given, because the memory belongs to the caller.
        const ov_callbacks callbacks{readStream, seekStream, nullptr, tellStream};
        open_ = ov_open_callbacks(&stream, &file_, nullptr, 0, callbacks) == 0;
    }
    ~VorbisFile()
    {
        // ov_clear may only run on a file that opened successfully, hence the flag.
        if (open_)
            ov_clear(&file_);
    }
    // A copy would lead to the same decoder state being cleared twice.
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    bool isOpen() const { return open_; }
    OggVorbis_File* get() { return &file_; }

private:
    OggVorbis_File file_{};
    bool open_ = false;
};

// Sample layout requested from ov_read: signed 16-bit words, low byte first.
constexpr int kLittleEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;
constexpr size_t kReadBytes = 16384;

// count is in samples, not frames. Six stereo samples give 3 frames; three mono samples also give
// 3 frames, each value written twice.
void appendFrames(const int16_t* samples, size_t count, int channels, DecodedSound& out)
{
    const size_t frames = count / size_t(channels);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t left = samples[i * channels];
        const int16_t right = channels == 2 ? samples[i * channels + 1] : left;
        out.frames.push_back(left);
        out.frames.push_back(right);
    }
}

} // namespace

bool looksLikeOgg(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "OggS", 4) == 0;
}

FMOD_RESULT decodeOgg(const uint8_t* data, size_t size, DecodedSound& out)
{
    // Declared before file, so it outlives the decoder that reads through it.
    MemoryStream stream{data, size, 0};
    VorbisFile file(stream);
    if (!file.isOpen())
        return FMOD_ERR_FILE_BAD;
    const vorbis_info* info = ov_info(file.get(), -1);
    if (info == nullptr)
        return FMOD_ERR_FILE_BAD;
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels != 1 && channels != 2)
        return FMOD_ERR_FORMAT;
    if (rate < long(kMinSoundRate) || rate > long(kMaxSoundRate))
        return FMOD_ERR_FORMAT;

    out.rate = uint32_t(rate);
    out.frames.clear();
    // The total is in frames and serves only to reserve space; when it is unknown the value is
    // negative and the vector simply grows.
    const ogg_int64_t total = ov_pcm_total(file.get(), -1);
    if (total > 0)
        out.frames.reserve(size_t(total) * 2);
    std::vector<int16_t> buffer(kReadBytes / sizeof(int16_t));
    for (;;) {
        int link = 0;
        // May return fewer bytes than asked for, and sets link to the index of the logical stream
        // they came from.
        const long got = ov_read(file.get(), reinterpret_cast<char*>(buffer.data()), int(kReadBytes),
                                 kLittleEndian, kWordBytes, kSigned, &link);
        if (got == 0)
            return FMOD_OK;
        if (got == OV_HOLE)
            continue; // a gap in the stream: decoding goes on after it
        if (got < 0)
            return FMOD_ERR_FILE_BAD;
        // The layout is checked for each block, because a chained stream may change it midway. A
        // failure here leaves the frames decoded so far in out.
        const vorbis_info* linkInfo = ov_info(file.get(), link);
        if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate)
            return FMOD_ERR_FORMAT; // chained streams must keep one layout
        appendFrames(buffer.data(), size_t(got) / sizeof(int16_t), channels, out);
    }
}

} // namespace FMOD
