#pragma once

#include "qmdata/QmDataFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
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

// A sine tone of `hz` cycles per second: `frames` frames at `rate`, the same
// on each of `channels` interleaved channels, peak `amplitude` (0 .. 1).
std::vector<float> toneSamples(double hz, uint32_t rate, size_t frames, int channels = 1, double amplitude = 0.5);

// The same tone as 16-bit PCM samples.
std::vector<int16_t> tonePcm(double hz, uint32_t rate, size_t frames, int channels = 1, double amplitude = 0.5);

// A sample file ".wgz": the WAV file gzip-wrapped.
Bytes wgzFile(const Bytes& wav);

// Where the game reads a sample of a data root (the folder that holds
// "game"): "game/WGZ/<name>.wgz" for the remaster's, "game/WGZ/original/<name>.wgz"
// for the classic one.
enum class SampleSet { Remastered, Classic };
std::filesystem::path samplePath(const std::filesystem::path& root, const std::string& name, SampleSet set);
void writeSample(const std::filesystem::path& root, const std::string& name, SampleSet set, const Bytes& wav);

// Where the game reads a track: "game/OGG/<name>.ogg" ("original/intro" is
// "game/OGG/original/intro.ogg").
std::filesystem::path musicPath(const std::filesystem::path& root, const std::string& name);
void writeMusic(const std::filesystem::path& root, const std::string& name, const Bytes& ogg);

} // namespace qmdata
