#pragma once

// The process-wide audio manager on the manually rendered loopback device,
// emptied after each test.

#include "audio/Qm_AudioMgr.h"
#include "audio/Qm_AudioPlayer.h"
#include "fmod_standin.h"
#include "qmdata/QmDataAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace audiotest {

class AudioManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
        ASSERT_EQ(FMOD_Standin_SelectOutput(FMOD_STANDIN_OUTPUT_LOOPBACK_MANUAL), FMOD_OK);
        manager = Qm_AudioMgr::instance();
        manager->init();
        ASSERT_EQ(manager->playerCount(), 0);
    }
    void TearDown() override
    {
        manager->releaseAll();
        manager->setPlayersVolume(1.0f);
        render(FMOD_STANDIN_MIXRATE); // let detached sounds that still play end
    }

    std::vector<float> render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(FMOD_Standin_Render(manager->system(), out.data(), frames), FMOD_OK);
        return out;
    }

    // A registered player holding a 16-bit mono WAV of constant samples.
    AudioPlayer* constantPlayer(size_t frames, int16_t value = 8192, uint32_t rate = FMOD_STANDIN_MIXRATE)
    {
        const qmdata::Bytes image = qmdata::wavFile(1, 16, rate, std::vector<int16_t>(frames, value));
        AudioPlayer* player = manager->createPlayer();
        player->loadFromMemory(image.data(), int(image.size()));
        return player;
    }

    Qm_AudioMgr* manager = nullptr;
};

} // namespace audiotest
