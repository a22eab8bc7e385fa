/*
 * A window-sized node that can receive touches and key presses. Enabling either input only records
 * a wish; the layer is registered while it is both enabled and running, and the sync methods
 * compare that with the last known state on each change.
 */
#include "CCLayer.h"

#include "CCDirector.h"
#include "CCKeypadDelegate.h"
#include "CCTouchDispatcher.h"

namespace cocos2d {

namespace {
CCLayer::ChildrenRemovalHook g_childrenRemovalHook = nullptr;
} // namespace

CCLayer::CCLayer()
{
    m_bIsRelativeAnchorPoint = false;
    setAnchorPoint(ccp(0.5f, 0.5f));
}

CCLayer::~CCLayer() = default;

CCLayer* CCLayer::node()
{
    auto* layer = new CCLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CCLayer::init()
{
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

// Subclasses can override this to register differently, but syncTouch() always unregisters through
// the shared touch dispatcher.
void CCLayer::registerWithTouchDispatcher()
{
    CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

// Registration follows (running and enabled); each change of that pair
// registers or unregisters exactly once.
void CCLayer::syncTouch(bool running)
{
    bool wanted = running && m_bIsTouchEnabled;
    if (wanted == m_bTouchRegistered)
        return;
    // Updated before the call, so a nested sync sees the new state and does not register twice.
    m_bTouchRegistered = wanted;
    if (wanted)
        registerWithTouchDispatcher();
    else
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCLayer::syncKeypad(bool running)
{
    bool wanted = running && m_bIsKeypadEnabled;
    if (wanted == m_bKeypadRegistered)
        return;
    m_bKeypadRegistered = wanted;
    CCKeypadRegistry* registry = CCDirector::sharedDirector()->getKeypadRegistry();
    if (!registry)
        return;
    if (wanted)
        registry->addDelegate(this);
    else
        registry->removeDelegate(this);
}

void CCLayer::setIsTouchEnabled(bool enabled)
{
    m_bIsTouchEnabled = enabled;
    // Before the layer enters, this only stores the flag; onEnter() then does the registration.
    syncTouch(m_bIsRunning);
}

void CCLayer::setIsKeypadEnabled(bool enabled)
{
    m_bIsKeypadEnabled = enabled;
    syncKeypad(m_bIsRunning);
}

void CCLayer::onEnter()
{
    // The running state is passed in because the base onEnter() has not run yet at this point.
    syncTouch(true);
    syncKeypad(true);
    CCNode::onEnter();
}

void CCLayer::onExit()
{
    syncTouch(false);
    syncKeypad(false);
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish()
{
    CCNode::onEnterTransitionDidFinish();
}

void CCLayer::removeAllChildrenWithCleanup(bool cleanup)
{
    // The hook is shared by all layers and runs while the children are still attached, so it can
    // inspect them. A null hook turns it off.
    if (g_childrenRemovalHook)
        g_childrenRemovalHook(this);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

void CCLayer::setChildrenRemovalHook(ChildrenRemovalHook hook)
{
    g_childrenRemovalHook = hook;
}

} // namespace cocos2d
