#pragma once

#include "audio/RefArray.h"

class AudioPlayer;

// The audio manager: two master volumes, the list of registered players
// (not owned), and the operations on all of them.
class AudioMgr {
public:
    AudioMgr();
    virtual ~AudioMgr();
    AudioMgr(const AudioMgr&) = delete;
    AudioMgr& operator=(const AudioMgr&) = delete;

    virtual void init() = 0;
    // Stops, unloads and deletes every registered player.
    virtual void releaseAll() = 0;
    virtual void pausePlaying();
    virtual void resumePaused();
    virtual void update();
    virtual AudioPlayer* createPlayerWithFile(const char* path, int unused) = 0;
    virtual AudioPlayer* createPlayer() = 0;
    // Stops and unloads the player and takes it off the list; its owner
    // deletes it.
    virtual void destroyPlayer(AudioPlayer* player) = 0;
    virtual void setFlag(bool flag) = 0;
    virtual void stopAll() = 0;
    virtual void pauseEvery() = 0;
    virtual void setRateScale(float scale);
    virtual float rateScale() const;
    virtual void setVolume(float volume);
    virtual float volume() const;
    // The factor of every player's effective volume.
    virtual void setPlayersVolume(float volume);
    virtual float playersVolume() const;
    virtual void addPlayer(AudioPlayer* player);
    // Returns the player, or null when it was not registered.
    virtual AudioPlayer* removePlayer(AudioPlayer* player);
    virtual void resume();
    virtual void pause();

    uint16_t playerCount() const { return players_.count(); }
    AudioPlayer* playerAt(uint16_t index) const { return players_.at(index); }
    uint16_t playerCapacity() const { return players_.capacity(); }

protected:
    void refreshAll();

    float volume_ = 1.0f;
    float playersVolume_ = 1.0f;
    RefArray<AudioPlayer> players_;
};

// Clamps a volume to 0.0 .. 1.0 (anything not above 0, NaN included, is 0).
float clampVolume(float volume);
