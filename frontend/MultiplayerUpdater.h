#pragma once

#include "CCObject.h"

// Runs every director frame from start-up on; its first frame makes sure the
// emulator host's input source exists (local player 1, not ready).
class MultiplayerUpdater : public cocos2d::CCObject {
public:
    // The one updater, made on first use and never released.
    static MultiplayerUpdater* instance();

    void update(cocos2d::ccTime dt) override;
};
