#include "QmSfxPlayer.h"

#include "audio/Qm_AudioMgr.h"

QmSfxPlayer::QmSfxPlayer()
{
    Qm_AudioMgr::instance()->init();
}

QmSfxPlayer::~QmSfxPlayer()
{
    unloadAll();
}

void QmSfxPlayer::playSample(const std::string&, int32_t, float, float, bool, bool, int32_t) {}

void QmSfxPlayer::stopChannel(int32_t) {}

void QmSfxPlayer::releaseFinished() {}

void QmSfxPlayer::stopAll() {}

void QmSfxPlayer::unloadAll()
{
    stopAll();
}
