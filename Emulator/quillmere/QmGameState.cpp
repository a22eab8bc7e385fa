#include "QmGameState.h"

#include "QmSfxPlayer.h"
#include "audio/Qm_AudioMgr.h"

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
    audioManager = Qm_AudioMgr::instance();
    audioManager->init();
    samplePlayer = std::make_unique<QmSfxPlayer>();
}

QmGameState::~QmGameState()
{
    stopMusic();
    clearSfxTables();
}

void QmGameState::setChapterReached(int chapter)
{
    if (chapter < 0 || chapter >= 64) {
        return;
    }
    chapterBits[chapter / 32] |= 1u << (chapter % 32);
    if (chapter > lastChapter) {
        lastChapter = chapter;
    }
}

void QmGameState::saveProgression() { ++progressionWrites; }
