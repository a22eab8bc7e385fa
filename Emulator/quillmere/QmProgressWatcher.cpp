#include "QmProgressWatcher.h"

void QmProgressWatcher::update() {}

void QmProgressWatcher::clearSession()
{
    for (auto& word : session) {
        word.store(0);
    }
}

void QmProgressWatcher::clearPersistent()
{
    deathCount = 0;
    for (auto& flag : achievements) {
        flag.store(0);
    }
    firstDeathSeen = 0;
    for (auto& flag : tipShown) {
        flag.store(0);
    }
}
