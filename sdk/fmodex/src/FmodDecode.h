#pragma once

#include "fmod.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FMOD {

// A whole sound decoded to 16-bit stereo frames (left, right); mono sources
// are sent to both sides, so every sound mixes the same way.
struct DecodedSound {
    uint32_t rate = 0;
    std::vector<int16_t> frames; // interleaved left, right
    size_t frameCount() const { return frames.size() / 2; }
};

// Sample rates a sound may declare.
constexpr uint32_t kMinSoundRate = 1;
constexpr uint32_t kMaxSoundRate = 768000;

// Decodes a complete sound file image: a RIFF WAVE file with 8- or 16-bit PCM
// in one or two channels, or an OGG Vorbis stream of one or two channels.
// Anything else answers FMOD_ERR_FORMAT; a damaged file FMOD_ERR_FILE_BAD.
FMOD_RESULT decodeSoundFile(const uint8_t* data, size_t size, DecodedSound& out);

FMOD_RESULT decodeWav(const uint8_t* data, size_t size, DecodedSound& out);
FMOD_RESULT decodeOgg(const uint8_t* data, size_t size, DecodedSound& out);

// True when the image starts like a WAV or an OGG file.
bool looksLikeWav(const uint8_t* data, size_t size);
bool looksLikeOgg(const uint8_t* data, size_t size);

} // namespace FMOD
