#pragma once

#include "cocos2d.h"

#include <gtest/gtest.h>

namespace platformtest {

// A headless director running the program's own scheduler and layer clean-up.
// Every test ends with the director purged, the engine's defaults back, and
// every engine object it made freed.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Director frames of dt seconds.
    void frames(int count, cocos2d::ccTime dt = 0.125f);

    cocos2d::CCScheduler* scheduler() { return cocos2d::CCScheduler::sharedScheduler(); }

    cocos2d::CCHeadlessView view{1024, 768};
    int baseline = 0;
};

} // namespace platformtest
