#include "HeadlessAudio.h"

#include "fmod_standin.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace {

// Low byte first whatever the host's byte order: 44100 in 4 bytes gives 44 AC 00 00 in
// hexadecimal.
void putLittleEndian(std::vector<char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

} // namespace

void HeadlessAudio::selectOutput()
{
    FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL);
}

void HeadlessAudio::advance(FMOD_SYSTEM* system, double seconds)
{
    // The target comes from the running total, so rounding does not pile up: steps of 1/64 s are
    // 689.0625 frames, rendered as 689 fifteen times and then 690. Negative steps count as zero.
    seconds_ += std::max(seconds, 0.0);
    const auto target = static_cast<uint64_t>(std::floor(seconds_ * kRate));
    if (target <= framesRendered_ || system == nullptr) {
        return;
    }
    // Time that passed while system was null is still owed, and is rendered here in one go.
    const auto frames = static_cast<unsigned>(target - framesRendered_);
    mix_.resize(size_t(frames) * kChannels);
    if (FMOD_Standin_Render(system, mix_.data(), frames) != FMOD_OK) {
        // A failed render becomes silence of the same length, which keeps later sound at its
        // proper time.
        std::fill(mix_.begin(), mix_.end(), 0.0f);
    }
    framesRendered_ = target;
    if (keep_) {
        for (float value : mix_) {
            samples_.push_back(static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f)));
        }
    }
}

bool HeadlessAudio::writeWav(const std::filesystem::path& path) const
{
    const auto dataBytes = static_cast<uint32_t>(samples_.size() * sizeof(int16_t));
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size of what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    putLittleEndian(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // PCM
    putLittleEndian(out, kChannels, 2);
    putLittleEndian(out, kRate, 4);
    putLittleEndian(out, kRate * kChannels * 2, 4);
    putLittleEndian(out, kChannels * 2, 2);
    putLittleEndian(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(out, dataBytes, 4);
    for (int16_t sample : samples_) {
        putLittleEndian(out, static_cast<uint16_t>(sample), 2);
    }
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        // An earlier failure to open or write also shows here, before the target is touched. The
        // block closes the file ahead of the rename.
        if (!file.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}
