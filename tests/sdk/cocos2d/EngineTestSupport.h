#pragma once

#include "cocos2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginetest {

using namespace cocos2d;

// A headless director with a 1024x768 view. Every test ends with the director
// purged and checks that every engine object it made is freed.
class EngineTest : public ::testing::Test {
protected:
    static constexpr float kWidth = 1024;
    static constexpr float kHeight = 768;

    void SetUp() override
    {
        baseline = CCObject::liveObjectCount();
        CCDirector::sharedDirector()->setOpenGLView(&view);
    }

    void TearDown() override
    {
        CCDirector::sharedDirector()->purgeDirector();
        EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
    }

    // Frames of exactly dt seconds.
    void frames(int count, ccTime dt = 0.125f)
    {
        for (int i = 0; i < count; ++i)
            CCDirector::sharedDirector()->mainLoopWithDelta(dt);
    }

    // A running scene holding one layer; returns the layer.
    template <class L = CCLayer> L* runLayer(L* layer)
    {
        CCScene* scene = CCScene::node();
        scene->addChild(layer);
        CCDirector::sharedDirector()->replaceScene(scene);
        frames(1, 0);
        return layer;
    }

    CCNullRenderer& renderer() { return *static_cast<CCNullRenderer*>(CCDirector::sharedDirector()->getRenderer()); }

    CCHeadlessView view{kWidth, kHeight};
    int baseline = 0;
};

// Collects the engine's log lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        CCLogSetSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { CCLogSetSink(nullptr); }
    std::vector<std::string> lines;
};

} // namespace enginetest
