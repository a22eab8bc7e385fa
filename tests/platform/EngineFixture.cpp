/*
 * Counts live engine objects before each test and expects the same number after it, once the
 * director is purged and the scheduler and layer hook are reset.
 */
#include "EngineFixture.h"

#include "LayerCleanup.h"
#include "OneShotScheduler.h"

namespace platformtest {

using namespace cocos2d;

void EngineFixture::SetUp()
{
    // Taken before the calls below, so whatever they create must be gone too.
    baseline = CCObject::liveObjectCount();
    CCDirector::sharedDirector()->setOpenGLView(&view);
    installOneShotScheduler();
    installLayerCleanup();
}

void EngineFixture::TearDown()
{
    CCDirector::sharedDirector()->purgeDirector();
    CCScheduler::setSharedScheduler(nullptr);
    CCLayer::setChildrenRemovalHook(nullptr);
    EXPECT_EQ(CCObject::liveObjectCount(), baseline) << "engine objects left alive";
}

void EngineFixture::frames(int count, ccTime dt)
{
    for (int i = 0; i < count; ++i) {
        CCDirector::sharedDirector()->mainLoopWithDelta(dt);
    }
}

} // namespace platformtest
