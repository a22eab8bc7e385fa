#include "QmGameState.h"

#include "QmTrace.h"

QmGameState& QmGameState::instance()
{
    static QmGameState state;
    return state;
}

QmGameState::QmGameState() : gamePath("./game")
{
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
        soundRequests[channel].channel = channel;
    }
}

void QmGameState::requestSound(int32_t resourceId, float volume, float frequency, bool loop, int32_t channel)
{
    if (channel < 0 || channel >= kSoundChannelCount) {
        return;
    }
    SoundRequest& request = soundRequests[channel];
    request.command = kSoundPlay;
    request.channel = channel;
    request.name = nullptr;
    request.resourceId = resourceId;
    request.volume = volume;
    request.frequency = frequency;
    request.loop = loop ? 1 : 0;
    request.variant = 0;
    qmTrace("sound %d volume %.3f frequency %.0f loop %d channel %d", resourceId, volume, frequency, loop ? 1 : 0,
            channel);
}

void QmGameState::requestMusic(int16_t id)
{
    musicId = id;
    qmTrace("music %d", id);
}

void QmGameState::stopMusic()
{
    ambienceKind = 2;
    musicId = -1;
}

void QmGameState::buildPartSfxTable() {}
