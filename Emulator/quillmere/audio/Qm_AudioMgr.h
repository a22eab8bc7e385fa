#pragma once

#include "audio/AudioMgr.h"
#include "audio/Singleton.h"

#include "fmod.hpp"

// The audio manager on FMOD Ex: owns the FMOD system. One per process, built
// on first use by instance() and destroyed at process exit.
class Qm_AudioMgr : public AudioMgr, public Singleton<Qm_AudioMgr> {
public:
    // FMOD channels mixed at most.
    static constexpr int kMaxChannels = 8;

    static Qm_AudioMgr* instance();
    ~Qm_AudioMgr() override;

    void init() override;
    void releaseAll() override;
    void update() override;
    AudioPlayer* createPlayerWithFile(const char* path, int unused) override;
    AudioPlayer* createPlayer() override;
    void destroyPlayer(AudioPlayer* player) override;
    void setFlag(bool flag) override;
    void stopAll() override;
    void pauseEvery() override;
    void resume() override;
    void pause() override;

    FMOD_SYSTEM* system() const { return system_; }
    bool isInitialised() const { return initialised_; }
    // True while the manager is being destroyed at process exit, when
    // failures of FMOD calls are not logged.
    bool isShuttingDown() const { return shuttingDown_; }

private:
    Qm_AudioMgr();

    FMOD_SYSTEM* system_ = nullptr;
    bool flag_ = false;
    bool initialised_ = false;
    bool shuttingDown_ = false;
};

// True when an FMOD call succeeded; a failure gives one log line with FMOD's
// code and text, the call and `subject` (the file, when there is one), and
// the caller goes on without that sound: no failure of the sound system ends
// the program.
bool fmodSucceeded(FMOD_RESULT result, const char* call, const char* subject = "");
