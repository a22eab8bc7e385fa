#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "fmod.hpp"

// The game's audio in a headless run: the audio manager renders through the
// loopback output that only this class drives, as game time advances, so the
// sound of a run is the same on every run and machine.
class HeadlessAudio {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    // Chooses the manually rendered loopback output. Call before the game
    // state builds the audio manager.
    static void selectOutput();

    // `keep`: whether the rendered samples are kept for writeWav.
    explicit HeadlessAudio(bool keep) : keep_(keep) {}

    // Renders the mix up to `seconds` more of game time; the fraction of a
    // sample frame carries over to the next call.
    void advance(FMOD_SYSTEM* system, double seconds);

    // The kept samples, 16-bit stereo interleaved.
    const std::vector<int16_t>& samples() const { return samples_; }

    // Writes the kept samples as a 16-bit stereo 44,100 Hz WAV file, beside
    // the target under a temporary name renamed over it; false on failure.
    bool writeWav(const std::filesystem::path& path) const;

private:
    bool keep_;
    double seconds_ = 0.0;
    uint64_t framesRendered_ = 0;
    std::vector<int16_t> samples_;
    std::vector<float> mix_;
};
