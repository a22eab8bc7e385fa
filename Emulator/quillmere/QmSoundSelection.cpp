// Sound and music selection: the sample tables, the music tracks and the one
// music player. For now these only keep the game state's record consistent;
// the requests of the VM are in QmGameState.cpp.
#include "QmGameState.h"

#include "audio/AudioPlayer.h"
#include "audio/Qm_AudioMgr.h"

AudioPlayer* musicPlayer = nullptr;

void destroyMusicPlayer()
{
    if (!musicPlayer) {
        return;
    }
    Qm_AudioMgr::instance()->destroyPlayer(musicPlayer);
    delete musicPlayer;
    musicPlayer = nullptr;
}

void QmGameState::playMusicNamed(const std::string&, bool) {}

void QmGameState::playOggMusic(const std::string&, bool) {}

void QmGameState::buildCommonSfxTable()
{
    samplesPreloaded = true;
}

void QmGameState::unloadPartSfxTable()
{
    partSamples.clear();
}

void QmGameState::clearSfxTables()
{
    samplesPreloaded = false;
    commonSamples.clear();
    partSamples.clear();
}
