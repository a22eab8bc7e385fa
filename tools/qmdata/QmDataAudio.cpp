/*
 * Makes sound files in memory and stores them under a data root. Tones start in toneSamples as
 * floats, and tonePcm converts them to 16-bit values, which the sample form of wavFile packs into
 * a data chunk for the format form to wrap. oggFile instead sends floats through a VorbisEncoder,
 * from which drainBlocks collects the pages. writeSample gzips the WAV bytes before storing them,
 * while writeMusic stores its bytes unchanged.
 */
#include "qmdata/QmDataAudio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qmdata {

Bytes wavFile(const WavFormat& format, const Bytes& data)
{
    // Bytes of one frame across the channels: 2 channels of 16 bits give 4. Multiplied by the rate
    // below, it gives the bytes per second.
    const uint16_t blockAlign = uint16_t(format.channels * format.bitsPerSample / 8);
    Bytes out;
    // Byte by byte: GCC 12 at -O3 takes a range insert into the fresh vector
    // for a write past its first 4-byte buffer (a false -Wstringop-overflow).
    auto tag = [&out](const char* name) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(name[i]));
        }
    };
    tag("RIFF");
    // Counts what follows this field: "WAVE", the fmt chunk with its header, the data header, the
    // data and its pad byte. For 3 data bytes this is 36 + 3 + 1 = 40, in a file of 48 bytes.
    putLittleEndian32(out, uint32_t(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)));
    tag("WAVE");
    tag("fmt ");
    putLittleEndian32(out, 16);
    putLittleEndian16(out, format.formatTag);
    putLittleEndian16(out, format.channels);
    putLittleEndian32(out, format.rate);
    putLittleEndian32(out, format.rate * blockAlign);
    putLittleEndian16(out, blockAlign);
    putLittleEndian16(out, format.bitsPerSample);
    tag("data");
    putLittleEndian32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // RIFF chunks are padded to an even length, but the pad byte is left out of the chunk's own
    // size above.
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

Bytes wavFile(uint16_t channels, uint16_t bitsPerSample, uint32_t rate, const std::vector<int16_t>& samples)
{
    if (bitsPerSample != 8 && bitsPerSample != 16)
        throw std::invalid_argument("PCM samples are 8 or 16 bits");
    Bytes data;
    for (int16_t sample : samples) {
        // The shift keeps the sign and the offset makes the byte unsigned: -32768 becomes 0, 0
        // becomes 128 and 32767 becomes 255.
        if (bitsPerSample == 8)
            data.push_back(uint8_t((sample >> 8) + 128));
        else
            putLittleEndian16(data, uint16_t(sample));
    }
    WavFormat format;
    format.channels = channels;
    format.rate = rate;
    format.bitsPerSample = bitsPerSample;
    return wavFile(format, data);
}

namespace {

// Owns the libvorbis encoder state.
struct VorbisEncoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};

    VorbisEncoder(int channels, long rate, float quality)
    {
        vorbis_info_init(&info);
        // A destructor does not run when its constructor throws, so info has to be cleared here.
        if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
            vorbis_info_clear(&info);
            throw std::runtime_error("vorbis_encode_init_vbr failed");
        }
        vorbis_comment_init(&comment);
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        // A serial number tells the logical streams of an Ogg file apart; with one stream, a fixed
        // number is enough.
        ogg_stream_init(&stream, 1);
    }
    ~VorbisEncoder()
    {
        // Clears in the reverse order of set-up, because the block refers to dsp and dsp refers to
        // info.
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // A copy would hold pointers into the first object, and both destructors would free the same
    // library memory.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;
};

// The page points into memory owned by the stream state, which later stream calls may reuse, so
// its bytes are copied out at once.
void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Takes each block the encoder can form from the samples so far, turns it into packets through the
// bitrate stage and appends the pages that are full. Packets that do not yet fill a page stay in
// enc.stream for the next call or for oggFile's last flush.
void drainBlocks(VorbisEncoder& enc, Bytes& out)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
        vorbis_analysis(&enc.block, nullptr);
        vorbis_bitrate_addblock(&enc.block);
        while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
            ogg_stream_packetin(&enc.stream, &packet);
            while (ogg_stream_pageout(&enc.stream, &page) != 0)
                appendPage(out, page);
        }
    }
}

} // namespace

Bytes oggFile(int channels, long rate, const std::vector<float>& samples, float quality)
{
    VorbisEncoder enc(channels, rate, quality);
    Bytes out;
    ogg_packet header, commentHeader, codeHeader;
    // A decoder needs these three packets first and in this order: identification, comments,
    // codebooks.
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&enc.stream, &header);
    ogg_stream_packetin(&enc.stream, &commentHeader);
    ogg_stream_packetin(&enc.stream, &codeHeader);
    ogg_page page;
    // Flushing, unlike pageout, also emits a page that is not full, so the audio starts on a page
    // of its own as Vorbis in Ogg requires.
    while (ogg_stream_flush(&enc.stream, &page) != 0)
        appendPage(out, page);

    constexpr size_t kChunkFrames = 1024;
    // The division drops an incomplete last frame: 5 samples on 2 channels make 2 frames.
    const size_t frames = samples.size() / size_t(channels);
    for (size_t done = 0; done < frames;) {
        const size_t count = std::min(kChunkFrames, frames - done);
        float** buffer = vorbis_analysis_buffer(&enc.dsp, int(count));
        // Splits the interleaved samples into one array per channel: with 2 channels, frame 3 of
        // channel 1 comes from samples[7].
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&enc.dsp, int(count));
        drainBlocks(enc, out);
        done += count;
    }
    // A count of 0 marks the end of the input. The encoder then releases its remaining blocks and
    // flags the last packet as the end of the stream, and the flush writes the page left unfilled.
    vorbis_analysis_wrote(&enc.dsp, 0);
    drainBlocks(enc, out);
    while (ogg_stream_flush(&enc.stream, &page) != 0)
        appendPage(out, page);
    return out;
}

std::vector<float> toneSamples(double hz, uint32_t rate, size_t frames, int channels, double amplitude)
{
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<float> out;
    out.reserve(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index rather than a running sum, so rounding errors do
        // not add up. At 1000 Hz, rate 4000 and amplitude 0.5 the values are about 0, 0.5, 0,
        // -0.5.
        const float value = float(amplitude * std::sin(kTwoPi * hz * double(i) / double(rate)));
        out.insert(out.end(), size_t(channels), value);
    }
    return out;
}

std::vector<int16_t> tonePcm(double hz, uint32_t rate, size_t frames, int channels, double amplitude)
{
    std::vector<int16_t> out;
    // The clamp keeps amplitudes above 1 from overflowing 16 bits. A value of 0.5 scales to
    // 16383.5, which lround takes to 16384.
    for (float value : toneSamples(hz, rate, frames, channels, amplitude))
        out.push_back(int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f)));
    return out;
}

Bytes wgzFile(const Bytes& wav)
{
    return gzip(wav);
}

std::filesystem::path samplePath(const std::filesystem::path& root, const std::string& name, SampleSet set)
{
    std::filesystem::path folder = root / "game" / "WGZ";
    if (set == SampleSet::Classic)
        folder /= "original";
    // The suffix is joined as text, so a dot within the name is kept.
    return folder / (name + ".wgz");
}

void writeSample(const std::filesystem::path& root, const std::string& name, SampleSet set, const Bytes& wav)
{
    writeFile(samplePath(root, name, set), wgzFile(wav));
}

std::filesystem::path musicPath(const std::filesystem::path& root, const std::string& name)
{
    return root / "game" / "OGG" / (name + ".ogg");
}

void writeMusic(const std::filesystem::path& root, const std::string& name, const Bytes& ogg)
{
    writeFile(musicPath(root, name), ogg);
}

} // namespace qmdata
