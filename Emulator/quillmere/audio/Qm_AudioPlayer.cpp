#include "audio/Qm_AudioPlayer.h"

#include "QmLog.h"
#include "audio/Qm_AudioMgr.h"

#include <cmath>

namespace {

// The channel answers for an ended or reused channel are normal answers of
// the playing and paused queries.
bool isChannelAnswer(FMOD_RESULT result)
{
    return result == FMOD_OK || result == FMOD_ERR_CHANNEL_STOLEN || result == FMOD_ERR_INVALID_HANDLE;
}

} // namespace

Qm_AudioPlayer::Qm_AudioPlayer(Qm_AudioMgr* manager) : manager_(manager) {}

Qm_AudioPlayer::~Qm_AudioPlayer()
{
    // Needs the manager to be alive still. After destroyPlayer the list no longer holds this
    // player, and the call finds nothing to remove.
    manager_->removePlayer(this);
    if (sound_ != nullptr) {
        // Releasing fails only for a sound that is already gone; a destructor
        // never ends the process.
        FMOD_Sound_Release(sound_);
        sound_ = nullptr;
    }
}

bool Qm_AudioPlayer::succeeded(FMOD_RESULT result, const char* call) const
{
    return result == FMOD_OK || manager_->isShuttingDown() || fmodSucceeded(result, call, path_.c_str());
}

void Qm_AudioPlayer::releaseSound()
{
    if (sound_ == nullptr)
        return;
    const FMOD_RESULT result = FMOD_Sound_Release(sound_);
    sound_ = nullptr;
    succeeded(result, "FMOD_Sound_Release");
}

void Qm_AudioPlayer::load(const char* path)
{
    releaseSound();
    path_ = path != nullptr ? path : "";
    const FMOD_RESULT result =
        FMOD_System_CreateSound(manager_->system(), path_.c_str(), FMOD_SOFTWARE | loopMode(), nullptr, &sound_);
    if (!fmodSucceeded(result, "FMOD_System_CreateSound", path_.c_str()))
        sound_ = nullptr;
}

void Qm_AudioPlayer::loadFromMemory(const void* data, int length)
{
    releaseSound();
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = length > 0 ? unsigned(length) : 0u;
    // The caller names the image; the result is kept for it (loadResult).
    loadResult_ = FMOD_System_CreateSound(manager_->system(), static_cast<const char*>(data),
                                          FMOD_OPENMEMORY | FMOD_SOFTWARE | loopMode(), &info, &sound_);
    if (loadResult_ != FMOD_OK)
        sound_ = nullptr;
    frequency_ = -1.0f;
}

void Qm_AudioPlayer::unload()
{
    path_.clear();
    stop(); // only a channel that still plays is stopped
    releaseSound();
}

void Qm_AudioPlayer::play()
{
    if (sound_ == nullptr)
        return; // a sound that could not be loaded stays silent (its load was logged)
    if (isPaused()) {
        succeeded(FMOD_Channel_SetPaused(channel_, false), "FMOD_Channel_SetPaused");
    } else if (!succeeded(FMOD_System_PlaySound(manager_->system(), FMOD_CHANNEL_FREE, sound_, false, &channel_),
                          "FMOD_System_PlaySound")) {
        channel_ = nullptr;
        return;
    }
    if (isLoop())
        FMOD_Channel_SetMode(channel_, FMOD_LOOP_NORMAL);
    if (frequency_ > 0.0f)
        FMOD_Channel_SetFrequency(channel_, frequency_);
    setVolume(volume_);
}

void Qm_AudioPlayer::pause()
{
    if (isPlaying())
        FMOD_Channel_SetPaused(channel_, true);
}

void Qm_AudioPlayer::stop()
{
    if (channel_ == nullptr)
        return;
    if (isPlaying())
        succeeded(FMOD_Channel_Stop(channel_), "FMOD_Channel_Stop");
    channel_ = nullptr;
}

void Qm_AudioPlayer::setFrequency(float hz)
{
    frequency_ = hz;
    if (channel_ != nullptr)
        FMOD_Channel_SetFrequency(channel_, hz);
}

void Qm_AudioPlayer::setVolume(float volume)
{
    // The clamp comes after the product, so a gain above 1 lifts a quiet request but never past
    // full volume: 0.5 x 0.8 x 1.5 gives 0.6, while a gain of 4 gives 1.6, held at 1.
    volume_ = clampVolume(manager_->playersVolume() * volume * gain_);
    if (channel_ != nullptr)
        FMOD_Channel_SetVolume(channel_, volume_);
}

void Qm_AudioPlayer::setGain(float gain)
{
    gain_ = gain;
    setVolume(volume_);
}

void Qm_AudioPlayer::setLoop(bool loop)
{
    loop_ = loop;
    if (channel_ != nullptr)
        FMOD_Channel_SetMode(channel_, loopMode());
}

void Qm_AudioPlayer::setSpeed(float speed)
{
    speed_ = speed;
    // frequency_ itself stays unscaled, so repeated speed changes do not build up: 11025 Hz at
    // speed 0.9 is 9922.5, cut to 9922, however often it is set.
    if (channel_ != nullptr)
        FMOD_Channel_SetFrequency(channel_, std::trunc(speed_ * frequency_));
}

bool Qm_AudioPlayer::isPlaying() const
{
    if (channel_ == nullptr)
        return false;
    FMOD_BOOL playing = 0;
    const FMOD_RESULT result = FMOD_Channel_IsPlaying(channel_, &playing);
    if (!isChannelAnswer(result))
        succeeded(result, "FMOD_Channel_IsPlaying");
    return playing != 0;
}

bool Qm_AudioPlayer::isPaused() const
{
    if (channel_ == nullptr)
        return false;
    FMOD_BOOL paused = 0;
    const FMOD_RESULT result = FMOD_Channel_GetPaused(channel_, &paused);
    if (!isChannelAnswer(result))
        succeeded(result, "FMOD_Channel_GetPaused");
    return paused != 0;
}

uint32_t Qm_AudioPlayer::position() const
{
    if (channel_ == nullptr)
        return 0;
    unsigned int ms = 0;
    // Unlike the playing and paused queries, this one treats no failure as fatal; a lost channel
    // simply reads as 0.
    if (FMOD_Channel_GetPosition(channel_, &ms, FMOD_TIMEUNIT_MS) != FMOD_OK)
        return 0;
    return ms;
}

void Qm_AudioPlayer::setPosition(uint32_t ms)
{
    if (channel_ == nullptr)
        return;
    // A position past the end of the sound (a save state's) keeps the one the
    // sound has; any other failure is logged as for every other call.
    const FMOD_RESULT result = FMOD_Channel_SetPosition(channel_, ms, FMOD_TIMEUNIT_MS);
    if (result == FMOD_ERR_INVALID_POSITION)
        qmLog("position %u ms is past the end of %s; kept where it is", ms, path_.c_str());
    else
        succeeded(result, "FMOD_Channel_SetPosition");
}
