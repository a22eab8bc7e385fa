#pragma once

#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <vector>

namespace qmdata {

// The "fmt " chunk of a WAV file. Format tag 1 is PCM.
struct WavFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bitsPerSample = 16;
};

// A RIFF WAVE file with the given format and the bytes of its data chunk.
Bytes wavFile(const WavFormat& format, const Bytes& data);

// A PCM WAV file of interleaved samples. For 8-bit files each sample keeps
// its high byte (stored unsigned, as 8-bit WAV samples are).
Bytes wavFile(uint16_t channels, uint16_t bitsPerSample, uint32_t rate, const std::vector<int16_t>& samples);

// An OGG Vorbis file (libvorbisenc, variable bit rate) of interleaved samples
// in -1.0 .. 1.0.
Bytes oggFile(int channels, long rate, const std::vector<float>& samples, float quality = 0.4f);

} // namespace qmdata
