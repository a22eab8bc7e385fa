// The progression record: chapters reached and the last chapter. For now it
// lives in memory only; writes are counted.
#include "QmGameState.h"

void QmGameState::loadProgression() {}

void QmGameState::saveProgression()
{
    ++progressionWrites;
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

void QmGameState::resetProgression()
{
    chapterBits = {0, 0};
    lastChapter = 1;
    chapterBits[0] |= 1u << 1;
    watcher.clearPersistent();
    saveProgression();
}
