// The demo's samples and music: a short tone for the sound each part plays,
// in the remaster's folder and the classic one, and a track for the music
// each part asks for, so that the demo is heard with either sound set. The
// rest of the game's sound set (every sample that the sample tables cache,
// every track that a music request can start) is there too, as short quiet
// tones: the program loads them whether or not the demo's parts play them,
// and a missing track ends the program.
#include "DemoData.h"

#include "qmdata/QmDataAudio.h"

#include <cstdio>
#include <string>
#include <utility>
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

// The classic sample ids of the common table and of the part tables of
// parts 16001 to 16007 that the demo's own samples above do not cover.
constexpr int kGameSampleIds[] = {
    3,   9,   10,  11,  12,  13,  14,  15,  16,  32,  44,  45,  46,  47,  48,  49,  50,  51,  53,  54,  55,  56,  57,
    58,  60,  61,  62,  63,  64,  65,  66,  74,  75,  77,  78,  79,  80,  81,  82,  84,  85,  86,  87,  88,  89,  90,
    91,  92,  93,  94,  95,  96,  97,  98,  99,  101, 102, 103, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
    116, 117, 119, 120, 121, 122, 123, 124, 132, 136, 139, 140, 141, 142, 146, 147, 148, 149, 150, 151, 152, 153, 154,
    156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177,
};

// The remaster's variants of sounds 81, 85, 96 and 163: remastered set only.
constexpr const char* kRemasteredVariants[] = {
    "file081-EX-1", "file081-EX-2", "file081-EX-3", "file085-EX-1", "file085-EX-2", "file085-IN-1", "file085-IN-2",
    "file096-EX-1", "file096-EX-2", "file096-EX-3", "file096-GR-1", "file096-GR-2", "file096-GR-3", "file096-IN-1",
    "file096-IN-2", "file096-IN-3", "file163-EX-1", "file163-GR-1", "file163-IN-1",
};

// Every other track a music request names: the classic ending and the
// remaster's ambiences amb5001 to amb5011.
constexpr const char* kGameTrackNames[] = {
    "original/ending", "amb5002", "amb5003", "amb5004", "amb5005",
    "amb5007",         "amb5008", "amb5009", "amb5010", "amb5011",
};

constexpr double kGameSampleHz = 440.0;
constexpr double kGameSampleSeconds = 0.05;
constexpr double kGameTrackHz = 220.0;
constexpr double kGameTrackSeconds = 0.5;
constexpr double kGameSoundAmplitude = 0.05;

constexpr uint32_t kRemasteredRate = 44100;
constexpr uint32_t kClassicRate = 22050;
constexpr double kSampleSeconds = 0.12;
constexpr double kSampleAmplitude = 0.4;
constexpr double kTrackAmplitude = 0.2;

qmdata::Bytes sampleWav(double hz, uint32_t rate, double seconds = kSampleSeconds, double amplitude = kSampleAmplitude)
{
    const size_t frames = size_t(seconds * rate);
    return qmdata::wavFile(1, 16, rate, qmdata::tonePcm(hz, rate, frames, 1, amplitude));
}

qmdata::Bytes trackOgg(double hz, double seconds, double amplitude)
{
    const size_t frames = size_t(seconds * kRemasteredRate);
    return qmdata::oggFile(2, kRemasteredRate, qmdata::toneSamples(hz, kRemasteredRate, frames, 2, amplitude));
}

void writeGameSoundSet(const std::filesystem::path& root)
{
    char name[16];
    for (int id : kGameSampleIds) {
        std::snprintf(name, sizeof name, "file%03d", id);
        for (auto [set, rate] : {std::pair{qmdata::SampleSet::Remastered, kRemasteredRate},
                                 std::pair{qmdata::SampleSet::Classic, kClassicRate}}) {
            qmdata::writeSample(root, name, set,
                                sampleWav(kGameSampleHz, rate, kGameSampleSeconds, kGameSoundAmplitude));
        }
    }
    for (const char* variant : kRemasteredVariants) {
        qmdata::writeSample(root, variant, qmdata::SampleSet::Remastered,
                            sampleWav(kGameSampleHz, kRemasteredRate, kGameSampleSeconds, kGameSoundAmplitude));
    }
    for (const char* track : kGameTrackNames) {
        qmdata::writeMusic(root, track, trackOgg(kGameTrackHz, kGameTrackSeconds, kGameSoundAmplitude));
    }
}

} // namespace

void writeSounds(const std::filesystem::path& root)
{
    for (const DemoSample& sample : kSamples) {
        qmdata::writeSample(root, sample.name, qmdata::SampleSet::Remastered, sampleWav(sample.hz, kRemasteredRate));
        qmdata::writeSample(root, sample.name, qmdata::SampleSet::Classic, sampleWav(sample.hz, kClassicRate));
    }
    for (const DemoTrack& track : kTracks) {
        qmdata::writeMusic(root, track.name, trackOgg(track.hz, track.seconds, kTrackAmplitude));
    }
    writeGameSoundSet(root);
}

} // namespace demo
