/*
 * Gives each test a fresh, initialised system whose sound is mixed only when the test asks for it,
 * so results do not depend on time. A test usually builds a sound from a WAV image, plays it on a
 * free channel and then renders frames to look at the samples. The helpers check their own FMOD
 * calls and pass on the handle, except for the playing query, which hands its result code to the
 * test.
 */
#pragma once

// A system on the manually rendered loopback device and small helpers for
// making sounds and hearing them.

#include "fmod.hpp"
#include "fmod_standin.h"
#include "qmdata/QmDataAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace fmodtest {

class LoopbackSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output has to be selected before Create, since a system takes the selection current
        // at that moment.
        ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
        ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
        ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
        FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_AUTO);
    }

    // A sound made from a file image in memory.
    FMOD_SOUND* memorySound(const qmdata::Bytes& image, bool loop = false)
    {
        // The pointer passed to CreateSound carries no size, so the image length has to travel in
        // this structure.
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(image.size());
        FMOD_SOUND* sound = nullptr;
        const FMOD_MODE mode = FMOD_OPENMEMORY | FMOD_SOFTWARE | (loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        EXPECT_EQ(FMOD_System_CreateSound(system, reinterpret_cast<const char*>(image.data()), mode, &info, &sound),
                  FMOD_OK);
        return sound;
    }

    // A 16-bit mono WAV sound of `frames` samples.
    FMOD_SOUND* toneSound(size_t frames, uint32_t rate = 44100, bool loop = false)
    {
        return memorySound(qmdata::wavFile(1, 16, rate, ramp(frames)), loop);
    }

    FMOD_CHANNEL* play(FMOD_SOUND* sound)
    {
        FMOD_CHANNEL* channel = nullptr;
        EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        return channel;
    }

    // Mixes frames; returns interleaved left, right samples.
    std::vector<float> render(unsigned frames)
    {
        // Filled with -9, far outside the usual -1 to 1 range of float samples, so frames the
        // mixer did not write stand out.
        std::vector<float> out(size_t(frames) * 2, -9.0f);
        EXPECT_EQ(FMOD_Standin_Render(system, out.data(), frames), FMOD_OK);
        return out;
    }

    // Sawtooth in steps of 97 from -16000, always below 16000, so it fits 16 bits. Sample 0 is
    // -16000, sample 1 is -15903, and sample 330 wraps: 32010 % 32000 = 10 gives -15990.
    static std::vector<int16_t> ramp(size_t frames)
    {
        std::vector<int16_t> samples(frames);
        for (size_t i = 0; i < frames; ++i)
            samples[i] = int16_t(int(i * 97 % 32000) - 16000);
        return samples;
    }

    // Returns the code unchecked, so a test can also ask about a channel whose handle is expected
    // to fail.
    static FMOD_RESULT playing(FMOD_CHANNEL* channel, bool* value = nullptr)
    {
        FMOD_BOOL result = 0;
        const FMOD_RESULT code = FMOD_Channel_IsPlaying(channel, &result);
        if (value != nullptr)
            *value = result != 0;
        return code;
    }

    FMOD_SYSTEM* system = nullptr;
};

} // namespace fmodtest
