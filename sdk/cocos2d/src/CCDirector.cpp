/*
 * Runs the game one frame at a time and holds the running scene, the scene waiting to replace it,
 * and the renderer. mainLoop measures the time since the last call; the frame then ticks the
 * scheduler, swaps in a waiting scene and draws. replaceScene and end only leave a request: the
 * swap happens inside drawScene, the teardown at the start of the next mainLoopWithDelta. That
 * teardown deletes the director itself, so pointers to it must not be kept past it.
 */
#include "CCDirector.h"

#include "CCActionManager.h"
#include "CCAutoreleasePool.h"
#include "CCEGLViewProtocol.h"
#include "CCKeypadDelegate.h"
#include "CCNullRenderer.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCTextureCache.h"
#include "CCTime.h"
#include "CCTouchDispatcher.h"
#include "FontCache.h"

namespace cocos2d {

namespace {
CCDirector*& sharedInstance()
{
    static CCDirector* instance = nullptr;
    return instance;
}
} // namespace

CCDirector* CCDirector::sharedDirector()
{
    if (!sharedInstance())
        sharedInstance() = new CCDirector();
    return sharedInstance();
}

CCDirector::CCDirector() : m_renderer(std::make_unique<CCNullRenderer>()) {}

CCDirector::~CCDirector() = default;

void CCDirector::setOpenGLView(CCEGLViewProtocol* view)
{
    m_pView = view;
    if (!view)
        return;
    m_winSize = view->getSize();
    view->setTouchDelegate(CCTouchDispatcher::sharedDispatcher());
}

void CCDirector::setRenderer(std::unique_ptr<CCRenderer> renderer)
{
    // The director always draws through some backend.
    m_renderer = renderer ? std::move(renderer) : std::make_unique<CCNullRenderer>();
}

bool CCDirector::enableRetinaDisplay(bool enabled)
{
    (void)enabled;
    return false;
}

void CCDirector::setAnimationInterval(double seconds)
{
    m_dAnimationInterval = seconds;
    if (m_intervalHook)
        m_intervalHook(seconds);
}

void CCDirector::runWithScene(CCScene* scene)
{
    // Only starts a first scene: once one is running the call is ignored.
    if (!scene || m_pRunningScene)
        return;
    replaceScene(scene);
}

void CCDirector::replaceScene(CCScene* scene)
{
    if (!scene)
        return;
    // Retained before the waiting scene is released, so passing the scene that already waits
    // cannot free it in between.
    scene->retain();
    // A scene that was waiting and is replaced before it ran never enters.
    CC_SAFE_RELEASE(m_pNextScene);
    m_pNextScene = scene;
}

void CCDirector::reshapeProjection(const CCSize& newWindowSize)
{
    m_winSize = newWindowSize;
}

CCPoint CCDirector::convertToGL(const CCPoint& viewPoint) const
{
    // The two systems differ in where y starts, so the flip is its own inverse: at height 320, y
    // 20 becomes 300, and 300 becomes 20.
    return ccp(viewPoint.x, m_winSize.height - viewPoint.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) const
{
    return ccp(glPoint.x, m_winSize.height - glPoint.y);
}

ccTime CCDirector::calculateDeltaTime()
{
    cc_timeval now;
    CCTime::gettimeofdayCocos2d(&now, nullptr);
    ccTime dt = 0;
    if (m_bHasLastTime) {
        // The microsecond part may be negative: from 10 s 900000 us to 11 s 100000 us is 1 - 0.8 =
        // 0.2 s.
        dt = static_cast<ccTime>(now.tv_sec - m_lastSec) + static_cast<ccTime>(now.tv_usec - m_lastUsec) / 1e6f;
        // A wall clock that was set back would otherwise step time backwards.
        if (dt < 0)
            dt = 0;
    }
    m_bHasLastTime = true;
    m_lastSec = now.tv_sec;
    m_lastUsec = now.tv_usec;
    return dt;
}

void CCDirector::mainLoop()
{
    mainLoopWithDelta(calculateDeltaTime());
}

void CCDirector::mainLoopWithDelta(ccTime dt)
{
    if (m_bPurgeDirectorInNextLoop) {
        // The object is gone after this call, so no member may be touched before returning.
        purgeDirector();
        return;
    }
    m_fDeltaTime = dt;
    drawScene();
    CCPoolManager::getInstance()->finalize();
}

void CCDirector::drawScene()
{
    // Ticking comes first, so a scene requested by a scheduled callback is entered and drawn in
    // this same frame.
    CCScheduler::sharedScheduler()->tick(m_fDeltaTime);
    if (m_pNextScene)
        setNextScene();
    m_renderer->beginFrame(m_winSize);
    if (m_pRunningScene)
        m_pRunningScene->visit();
    m_renderer->endFrame();
    if (m_pView)
        m_pView->swapBuffers();
    ++m_uTotalFrames;
}

void CCDirector::setNextScene()
{
    CCScene* old = m_pRunningScene;
    CCScene* next = m_pNextScene;
    // Cleared before the callbacks below, so a replaceScene made from one of them waits for the
    // next frame instead of being lost.
    m_pNextScene = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    m_pRunningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
    // The reference taken in replaceScene now belongs to the running scene; the old scene's own is
    // dropped last, when nothing here uses it any more.
    CC_SAFE_RELEASE(old);
}

void CCDirector::end()
{
    m_bPurgeDirectorInNextLoop = true;
    if (m_endHook)
        m_endHook();
}

void CCDirector::purgeDirector()
{
    if (m_pRunningScene) {
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        CC_SAFE_RELEASE_NULL(m_pRunningScene);
    }
    CC_SAFE_RELEASE_NULL(m_pNextScene);
    CCTouchDispatcher::purgeSharedDispatcher();
    CCActionManager::purgeSharedManager();
    CCScheduler::sharedScheduler()->unscheduleAllSelectors();
    CCPoolManager::getInstance()->finalize();
    CCTextureCache::purgeSharedTextureCache();
    FontCache::purge();
    CCPoolManager::getInstance()->finalize();
    if (m_pKeypadRegistry)
        m_pKeypadRegistry->purge();
    // The view goes last: the textures above were freed on its GL context.
    if (CCEGLViewProtocol* view = m_pView) {
        m_pView = nullptr;
        view->setTouchDelegate(nullptr);
        view->release();
    }
    // Cleared before the delete, so a later sharedDirector call builds a new director.
    sharedInstance() = nullptr;
    delete this;
}

} // namespace cocos2d
