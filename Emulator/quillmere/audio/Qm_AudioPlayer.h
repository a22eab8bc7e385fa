#pragma once

#include "audio/AudioPlayer.h"

#include "fmod.hpp"

#include <string>

class Qm_AudioMgr;

// A player of one FMOD sound on one FMOD channel.
class Qm_AudioPlayer : public AudioPlayer {
public:
    explicit Qm_AudioPlayer(Qm_AudioMgr* manager);
    ~Qm_AudioPlayer() override;
    Qm_AudioPlayer(const Qm_AudioPlayer&) = delete;
    Qm_AudioPlayer& operator=(const Qm_AudioPlayer&) = delete;

    // A file that cannot be opened or decoded gives one log line naming it;
    // the player then holds no sound and plays nothing.
    void load(const char* path) override;
    // A refused image is not logged here (the caller knows its name):
    // hasSound() is false and loadResult() holds FMOD's answer.
    void loadFromMemory(const void* data, int length) override;
    void unload() override;
    // Resumes a paused channel, else starts the sound on a free channel.
    void play() override;
    void pause() override;
    void stop() override;
    void setFrequency(float hz) override;
    float frequency() const override { return frequency_; }
    void setVolume(float volume) override;
    float volume() const override { return volume_; }
    void setGain(float gain) override;
    void setLoop(bool loop) override;
    void setSpeed(float speed) override;
    bool isLoop() const override { return loop_; }
    bool isPlaying() const override;
    bool isPaused() const override;
    uint32_t position() const override;
    void setPosition(uint32_t ms) override;

    const std::string& path() const { return path_; }
    bool hasSound() const { return sound_ != nullptr; }
    FMOD_RESULT loadResult() const { return loadResult_; }

private:
    // True for FMOD_OK; a failure is logged (naming the player's file), except
    // at process exit, and the caller goes on without the sound.
    bool succeeded(FMOD_RESULT result, const char* call) const;
    void releaseSound();
    FMOD_MODE loopMode() const { return loop_ ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF; }

    float volume_ = 1.0f; // effective: players volume x requested x gain
    float gain_ = 1.0f;
    FMOD_CHANNEL* channel_ = nullptr;
    FMOD_SOUND* sound_ = nullptr;
    float frequency_ = -1.0f; // Hz; not above 0: the sound's own rate
    float speed_ = 1.0f;
    Qm_AudioMgr* manager_;
    std::string path_;
    bool loop_ = false;
    FMOD_RESULT loadResult_ = FMOD_OK;
};
