#pragma once

// A data folder in a temporary directory, the game state's sample player and
// sound selection emptied before and after each test, the trace lines, and
// the audio rendered through the loopback output the tests drive.
#include "QmGameState.h"
#include "QmLog.h"
#include "QmSfxPlayer.h"
#include "QmTrace.h"
#include "TempDir.h"
#include "audio/Qm_AudioMgr.h"
#include "fmod_standin.h"
#include "qmdata/QmDataAudio.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qmtest {

class SoundTest : public ::testing::Test {
protected:
    SoundTest() : chdir_(dir.path())
    {
        ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
        reset();
        state.musicRemastering = true;
        state.sampleRate = 44100;
        setTraceSink([this](const std::string& line) { trace.push_back(line); });
        setLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~SoundTest() override
    {
        reset();
        setTraceSink(nullptr);
        setLogSink(nullptr);
        render(FMOD_STANDIN_MIXRATE); // lets detached sounds that still play end
    }

    void reset()
    {
        state.stopMusic();
        state.clearSfxTables();
        state.sampleTablePart = QmGameState::kNoSampleTablePart;
        state.ambienceKind = 1;
        for (int channel = 0; channel < kSoundChannelCount; ++channel) {
            state.soundRequests[size_t(channel)] = SoundRequest{};
            state.soundRequests[size_t(channel)].channel = channel;
        }
    }

    // Stereo frames of the mix, left and right interleaved.
    std::vector<float> render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(FMOD_Standin_Render(state.audioManager->system(), out.data(), frames), FMOD_OK);
        return out;
    }

    // A 16-bit WAV of a sine tone lasting `seconds`.
    static qmdata::Bytes toneWav(double hz, uint32_t rate, double seconds, uint16_t channels = 1)
    {
        const size_t frames = size_t(seconds * rate);
        return qmdata::wavFile(channels, 16, rate, qmdata::tonePcm(hz, rate, frames, channels));
    }

    void writeSample(const std::string& name, const qmdata::Bytes& wav,
                     qmdata::SampleSet set = qmdata::SampleSet::Remastered)
    {
        qmdata::writeSample(dir.path(), name, set, wav);
    }

    // The pitch of the left channel in Hz, from its rising zero crossings.
    static double pitch(const std::vector<float>& stereo)
    {
        size_t crossings = 0;
        for (size_t i = 2; i < stereo.size(); i += 2) {
            if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) {
                ++crossings;
            }
        }
        return double(crossings) * FMOD_STANDIN_MIXRATE / double(stereo.size() / 2);
    }

    TempDir dir;
    QmGameState& state = QmGameState::instance();
    QmSfxPlayer& player = state.startAudio();
    std::vector<std::string> trace;
    std::vector<std::string> log;

private:
    ScopedChdir chdir_;
};

} // namespace qmtest
