#include "MultiplayerUpdater.h"

#include "EmulatorHost.h"

MultiplayerUpdater* MultiplayerUpdater::instance()
{
    static MultiplayerUpdater* updater = new MultiplayerUpdater();
    return updater;
}

void MultiplayerUpdater::update(cocos2d::ccTime)
{
    // The input source is part of the one host, built on first use.
    static bool sourceMade = false;
    if (!sourceMade) {
        sourceMade = true;
        EmulatorHost::instance();
    }
}
