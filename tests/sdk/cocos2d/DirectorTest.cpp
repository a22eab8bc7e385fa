/*
 * Runs the director through whole frames and checks when scenes enter, leave and are freed, how
 * reference counts settle, and how shutdown, coordinates and drawing behave. Traced layers, a view
 * and a keypad registry append short strings to one shared journal, and comparing the whole
 * journal proves both the order of the calls and the absence of others. A scene handed to the
 * director takes effect only in a later frame, so the tests set things up, step with frames() and
 * then compare. Clearing the journal in between limits a comparison to the step after it.
 */
#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Journal = std::vector<std::string>;

// A layer that writes its life into a journal.
class TracingLayer : public CCLayer {
public:
    // The layer belongs to the autorelease pool on return, so a caller must add it to a parent or
    // retain it before the pool is drained. "init" is journalled here, before the layer is in any
    // scene.
    static TracingLayer* make(const char* name, Journal& journal)
    {
        auto* layer = new TracingLayer(name, journal);
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool init() override
    {
        // Each override logs before calling its base, so a layer's entry precedes whatever the
        // base call sets off.
        log("init");
        return CCLayer::init();
    }
    void onEnter() override
    {
        log("onEnter");
        CCLayer::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        log("onEnterTransitionDidFinish");
        CCLayer::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        log("onExit");
        CCLayer::onExit();
    }
    void cleanup() override
    {
        log("cleanup");
        CCLayer::cleanup();
    }
    // Writes through the journal reference, so the journal must still exist when the last
    // reference to the layer goes.
    ~TracingLayer() override { log("freed"); }

    // A timer callback that replaces the scene with a new traced one.
    void replaceWithB(ccTime)
    {
        log("replacing");
        CCScene* scene = CCScene::node();
        scene->addChild(TracingLayer::make("B", m_journal));
        CCDirector::sharedDirector()->replaceScene(scene);
        // The timer is scheduled with interval 0 and would otherwise stay due on the next tick.
        // The layer is still alive here, because the replacement waits until the tick is over.
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(TracingLayer::replaceWithB), this);
    }

private:
    TracingLayer(const char* name, Journal& journal) : m_name(name), m_journal(journal) {}
    void log(const char* what) { m_journal.push_back(m_name + " " + what); }
    std::string m_name;
    Journal& m_journal;
};

CCScene* tracedScene(const char* name, Journal& journal)
{
    CCScene* scene = CCScene::node();
    scene->addChild(TracingLayer::make(name, journal));
    return scene;
}

// A view and a keypad registry that write the director's purge into a journal.
class TracingView : public CCHeadlessView {
public:
    explicit TracingView(Journal& journal) : CCHeadlessView(1024, 768), m_journal(journal) {}
    void setTouchDelegate(EGLTouchDelegate* delegate) override
    {
        // Only the null delegate of the purge is journalled; installing a real one leaves no
        // entry.
        if (!delegate)
            m_journal.push_back("view touches off");
        CCHeadlessView::setTouchDelegate(delegate);
    }
    // The view is a local variable of the test, so a release is recorded and destroys nothing.
    void release() override { m_journal.push_back("view released"); }

private:
    Journal& m_journal;
};

class TracingKeypad : public CCKeypadRegistry {
public:
    explicit TracingKeypad(Journal& journal) : m_journal(journal) {}
    void addDelegate(CCKeypadDelegate*) override {}
    void removeDelegate(CCKeypadDelegate*) override {}
    void purge() override { m_journal.push_back("keypad purged"); }

private:
    Journal& m_journal;
};

class DirectorTest : public EngineTest {
protected:
    Journal journal; // outlives the scenes, which go when the director is purged
};

TEST_F(DirectorTest, ReplacementWaitsForTheNextFrameAndKeepsTheOrder)
{
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(tracedScene("A", journal));
    EXPECT_EQ(journal, Journal{"A init"}) << "nothing runs before the first frame";
    frames(1);
    EXPECT_EQ(journal, (Journal{"A init", "A onEnter", "A onEnterTransitionDidFinish"}));

    journal.clear();
    director->replaceScene(tracedScene("B", journal));
    EXPECT_EQ(journal, Journal{"B init"});
    frames(1);
    // A is left and cleaned up before B enters, but its memory goes last, once the frame's end
    // drops the remaining reference.
    EXPECT_EQ(journal,
              (Journal{"B init", "A onExit", "A cleanup", "B onEnter", "B onEnterTransitionDidFinish", "A freed"}));
}

TEST_F(DirectorTest, ReplacementFromATimerTakesEffectAfterThatTick)
{
    CCScene* a = tracedScene("A", journal);
    CCDirector::sharedDirector()->runWithScene(a);
    frames(1);
    auto* layerA = static_cast<TracingLayer*>(a->getChildren()->objectAtIndex(0));
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(TracingLayer::replaceWithB), layerA, 0, false);
    journal.clear();
    frames(1);
    // The callback runs to its end first, which puts "B init" ahead of "A onExit"; the switch then
    // follows within the same frame.
    EXPECT_EQ(journal, (Journal{"A replacing", "B init", "A onExit", "A cleanup", "B onEnter",
                                "B onEnterTransitionDidFinish", "A freed"}));
}

TEST_F(DirectorTest, AScenePendingWhenReplacedAgainNeverEnters)
{
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(tracedScene("A", journal));
    // Replaces A before any frame has run. A was never entered, so the journal expects neither an
    // exit nor a cleanup for it, just its release.
    director->replaceScene(tracedScene("B", journal));
    frames(1);
    // A goes when the frame's pool is drained.
    EXPECT_EQ(journal, (Journal{"A init", "B init", "B onEnter", "B onEnterTransitionDidFinish", "A freed"}));
}

TEST_F(DirectorTest, RetainCountsReturnToTheirStartAfterTheSceneIsReplaced)
{
    CCLayer* layer = CCLayer::node();
    layer->retain();
    CCSprite* sprite = new CCSprite();
    sprite->init();
    layer->addChild(sprite);
    // Empties the pool before the counts are taken. The layer is then held by the retain above,
    // the sprite by its new and by its parent; a leftover pool reference would make the starting
    // counts too high.
    CCPoolManager::getInstance()->finalize();
    unsigned int layerStart = layer->retainCount();
    unsigned int spriteStart = sprite->retainCount();

    runLayer(layer);
    layer->setIsTouchEnabled(true);
    layer->scheduleUpdate();
    layer->schedule(schedule_selector(CCObject::update), 0.5f);
    // This action never finishes by itself, so only the teardown of the scene can end its hold on
    // the sprite.
    sprite->runAction(CCRepeatForever::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(1, 0))));
    sprite->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(5),
                                          CCCallFunc::actionWithTarget(layer, callfunc_selector(CCNode::cleanup)),
                                          NULL));
    frames(3);
    // Makes sure that extra references really exist, since otherwise the equal counts below would
    // prove nothing.
    EXPECT_GT(layer->retainCount(), layerStart);

    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    frames(1);
    EXPECT_EQ(layer->retainCount(), layerStart);
    EXPECT_EQ(sprite->retainCount(), spriteStart);
    // Gives back the test's own references, from the retain and the new above.
    layer->release();
    sprite->release();
}

TEST_F(DirectorTest, EndRunsTheHookAndPurgesAtTheNextFrame)
{
    CCDirector* director = CCDirector::sharedDirector();
    int hookCalls = 0;
    double interval = 0;
    director->setEndHook([&] { ++hookCalls; });
    director->setAnimationIntervalHook([&](double seconds) { interval = seconds; });
    director->setAnimationInterval(1.0 / 60);
    EXPECT_DOUBLE_EQ(interval, 1.0 / 60);
    EXPECT_FALSE(director->enableRetinaDisplay(true));
    EXPECT_EQ(director->getWinSize().width, kWidth);

    TracingView tracingView(journal);
    TracingKeypad keypad(journal);
    director->setOpenGLView(&tracingView);
    director->setKeypadRegistry(&keypad);
    director->runWithScene(tracedScene("A", journal));
    frames(1);
    unsigned int swaps = tracingView.swapCount();
    director->end();
    // The hook runs inside end() itself, while the purge waits for the next main loop call.
    EXPECT_EQ(hookCalls, 1);
    journal.clear();
    director->mainLoopWithDelta(0.1f);
    // The scenes go first, the view last (it is released once, with its
    // touches off).
    EXPECT_EQ(journal, (Journal{"A onExit", "A cleanup", "A freed", "keypad purged", "view touches off",
                                "view released"}));
    EXPECT_EQ(tracingView.swapCount(), swaps) << "the purging frame draws nothing";
    // Fetches the shared director again, because the pointer held since the start refers to the
    // purged one.
    EXPECT_EQ(CCDirector::sharedDirector()->getOpenGLView(), nullptr) << "a new director";
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame)
{
    // The count goes from 1, owned by the pool, to 2 with the retain, and back to 1 when the frame
    // drains the pool.
    CCObject* object = (new CCObject())->autorelease();
    object->retain();
    EXPECT_EQ(object->retainCount(), 2u);
    frames(1);
    EXPECT_EQ(object->retainCount(), 1u);
    object->release();
}

TEST_F(DirectorTest, ConvertsBetweenViewAndDirectorCoordinates)
{
    CCDirector* director = CCDirector::sharedDirector();
    // The conversion flips y within the window height: 0 becomes kHeight and 700 becomes kHeight -
    // 700. After the reshape to 800x600 the same 0 gives 600.
    EXPECT_EQ(director->convertToGL(ccp(10, 0)).y, kHeight);
    EXPECT_EQ(director->convertToGL(ccp(10, 700)).y, kHeight - 700);
    EXPECT_EQ(director->convertToUI(director->convertToGL(ccp(3, 4))).y, 4);
    director->reshapeProjection(CCSize(800, 600));
    EXPECT_EQ(director->convertToGL(ccp(0, 0)).y, 600);
}

// A backend that counts the frames it was given.
class CountingRenderer : public CCNullRenderer {
public:
    // The counter lives in the test because the director owns the renderer, and the count is read
    // again after that renderer has been replaced.
    explicit CountingRenderer(int& frames) : frames_(frames) {}
    void endFrame() override
    {
        CCNullRenderer::endFrame();
        ++frames_;
    }

private:
    int& frames_;
};

TEST_F(DirectorTest, DrawsThroughTheInstalledRendererAndNeverThroughNone)
{
    CCDirector* director = CCDirector::sharedDirector();
    int counted = 0;
    director->setRenderer(std::make_unique<CountingRenderer>(counted));
    frames(2);
    EXPECT_EQ(counted, 2);
    director->setRenderer(nullptr);
    ASSERT_NE(director->getRenderer(), nullptr) << "no renderer: the null one";
    frames(1);
    EXPECT_EQ(counted, 2);
    // The substitute renderer has drawn just the one frame since it was installed, and the old
    // counter stays at 2.
    EXPECT_EQ(renderer().framesDrawn(), 1u);
}

} // namespace
} // namespace enginetest
