/*
 * Does the part of audio management that needs no sound library: it clamps and stores the two
 * master volumes, keeps the list of players, and pauses or resumes them as a group. Setting either
 * volume has each registered player refresh its own.
 */
#include "audio/AudioMgr.h"

#include "audio/AudioPlayer.h"
#include "QmLog.h"

AudioMgr::AudioMgr() = default;

AudioMgr::~AudioMgr() = default;

float clampVolume(float volume)
{
    // NaN fails both comparisons and so ends as 0; 1.5 gives 1 and -0.2 gives 0.
    if (volume > 1.0f)
        return 1.0f;
    return volume > 0.0f ? volume : 0.0f;
}

// Group operations re-read the count at each step, as players may leave the
// list while it is walked.
void AudioMgr::pausePlaying()
{
    for (uint16_t i = 0; i < players_.count(); ++i) {
        AudioPlayer* player = players_.at(i);
        if (player->isPlaying())
            player->pause();
    }
}

void AudioMgr::resumePaused()
{
    for (uint16_t i = 0; i < players_.count(); ++i) {
        AudioPlayer* player = players_.at(i);
        // On a player that is not paused, play() would start the sound afresh, hence the check.
        if (player->isPaused())
            player->play();
    }
}

void AudioMgr::update() {}

void AudioMgr::setRateScale(float) {}

float AudioMgr::rateScale() const { return 1.0f; }

void AudioMgr::setVolume(float volume)
{
    volume_ = clampVolume(volume);
    refreshAll();
}

float AudioMgr::volume() const { return volume_; }

void AudioMgr::setPlayersVolume(float volume)
{
    playersVolume_ = clampVolume(volume);
    refreshAll();
}

float AudioMgr::playersVolume() const { return playersVolume_; }

void AudioMgr::addPlayer(AudioPlayer* player)
{
    // The caller is not told of a refusal; group operations then pass this player by.
    if (!players_.add(player))
        qmLog("audio: the player list is full");
}

AudioPlayer* AudioMgr::removePlayer(AudioPlayer* player) { return players_.remove(player); }

void AudioMgr::resume() { resumePaused(); }

void AudioMgr::pause() { pausePlaying(); }

void AudioMgr::refreshAll()
{
    for (uint16_t i = 0; i < players_.count(); ++i)
        players_.at(i)->refreshVolume();
}
