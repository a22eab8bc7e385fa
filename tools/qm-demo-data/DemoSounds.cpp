// The demo's samples and music: a short tone for the sound each part plays,
// in the remaster's folder and the classic one, and a track for the music
// each part asks for, so that the demo is heard with either sound set.
#include "DemoData.h"

#include "qmdata/QmDataAudio.h"

#include <string>
#include <vector>

namespace demo {

namespace {

struct DemoSample {
    const char* name;
    double hz;
};

// The sounds of parts 16001, 16002 and 16003.
constexpr DemoSample kSamples[] = {{"file005", 660.0}, {"file008", 520.0}, {"file100", 880.0}};

struct DemoTrack {
    const char* name;
    double hz;
    double seconds;
};

// The intro of part 16001 (remastered and classic) and the ambiences of
// parts 16002 and 16003.
constexpr DemoTrack kTracks[] = {
    {"Intro_Brightwell", 262.0, 2.0},
    {"original/intro", 262.0, 2.0},
    {"amb5001", 196.0, 1.5},
    {"amb5006", 147.0, 1.5},
};

constexpr uint32_t kRemasteredRate = 44100;
constexpr uint32_t kClassicRate = 22050;
constexpr double kSampleSeconds = 0.12;
constexpr double kSampleAmplitude = 0.4;
constexpr double kTrackAmplitude = 0.2;

qmdata::Bytes sampleWav(double hz, uint32_t rate)
{
    const size_t frames = size_t(kSampleSeconds * rate);
    return qmdata::wavFile(1, 16, rate, qmdata::tonePcm(hz, rate, frames, 1, kSampleAmplitude));
}

} // namespace

void writeSounds(const std::filesystem::path& root)
{
    for (const DemoSample& sample : kSamples) {
        qmdata::writeSample(root, sample.name, qmdata::SampleSet::Remastered, sampleWav(sample.hz, kRemasteredRate));
        qmdata::writeSample(root, sample.name, qmdata::SampleSet::Classic, sampleWav(sample.hz, kClassicRate));
    }
    for (const DemoTrack& track : kTracks) {
        const size_t frames = size_t(track.seconds * kRemasteredRate);
        qmdata::writeMusic(root, track.name,
                           qmdata::oggFile(2, kRemasteredRate,
                                           qmdata::toneSamples(track.hz, kRemasteredRate, frames, 2, kTrackAmplitude)));
    }
}

} // namespace demo
