/*
 * Checks the order in which a layer switches off touch and keypad input and lets go of its
 * children when they are all removed. The layer, its two children and a keypad registry append to
 * one shared Log, so a single comparison covers both what happened and in what order. A test calls
 * runningLayer first, which puts the layer in a running scene, enables both inputs and then
 * empties the log, leaving only the removal's own lines to compare.
 */
#include "EngineFixture.h"

#include "LayerCleanup.h"

#include <string>
#include <vector>

namespace platformtest {
namespace {

using namespace cocos2d;
using Log = std::vector<std::string>;

// Notes what the keypad registry hears.
class RecordingRegistry : public CCKeypadRegistry {
public:
    explicit RecordingRegistry(Log& log) : log_(log) {}
    void addDelegate(CCKeypadDelegate*) override { log_.push_back("keypad on"); }
    void removeDelegate(CCKeypadDelegate*) override { log_.push_back("keypad off"); }

private:
    Log& log_;
};

class RecordingLayer : public CCLayer {
public:
    void setIsTouchEnabled(bool enabled) override
    {
        CCLayer::setIsTouchEnabled(enabled);
        // The suffix is read after the base call, so a layer still registered after switching
        // touch off would log "touch off registered" and fail the comparison.
        log->push_back(std::string("touch ") + (enabled ? "on" : "off") +
                       (CCTouchDispatcher::sharedDispatcher()->isRegistered(this) ? " registered" : ""));
    }
    Log* log = nullptr;
};

class RecordingChild : public CCNode {
public:
    void onExit() override
    {
        log->push_back("child exit");
        CCNode::onExit();
    }
    void cleanup() override
    {
        log->push_back("child cleanup");
        CCNode::cleanup();
    }
    Log* log = nullptr;
};

class LayerCleanupTest : public EngineFixture {
protected:
    void TearDown() override
    {
        // The registry is a member of the test, so the shared director must let go of it first.
        CCDirector::sharedDirector()->setKeypadRegistry(nullptr);
        EngineFixture::TearDown();
    }

    RecordingLayer* runningLayer(Log& log)
    {
        CCDirector::sharedDirector()->setKeypadRegistry(&registry);
        auto* layer = new RecordingLayer();
        layer->init();
        layer->autorelease();
        // The touch override writes through this pointer unchecked, so it is set before touch is
        // enabled below.
        layer->log = &log;
        for (int i = 0; i < 2; ++i) {
            auto* child = new RecordingChild();
            child->autorelease();
            child->log = &log;
            layer->addChild(child);
        }
        CCScene* scene = CCScene::node();
        scene->addChild(layer);
        CCDirector::sharedDirector()->replaceScene(scene);
        frames(1, 0);
        layer->setIsTouchEnabled(true);
        layer->setIsKeypadEnabled(true);
        log.clear();
        return layer;
    }

    Log log;
    RecordingRegistry registry{log};
};

TEST_F(LayerCleanupTest, TouchThenKeypadGoOffBeforeTheChildrenGo)
{
    RecordingLayer* layer = runningLayer(log);
    layer->removeAllChildrenWithCleanup(true);
    // Each child exits and is cleaned up before the next one's turn; it is not all exits followed
    // by all cleanups.
    EXPECT_EQ(log, (Log{"touch off", "keypad off", "child exit", "child cleanup", "child exit", "child cleanup"}));
    EXPECT_FALSE(layer->getIsKeypadEnabled());
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(LayerCleanupTest, WithoutCleanupTheChildrenOnlyExit)
{
    RecordingLayer* layer = runningLayer(log);
    layer->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(log, (Log{"touch off", "keypad off", "child exit", "child exit"}));
}

} // namespace
} // namespace platformtest
