/*
 * Implements the scene tree: parent links, placement, stage entry and exit, timers, actions and
 * drawing. A parent owns its children through a list, while each child holds a plain pointer back.
 * onEnter and onExit pass down the tree and resume or pause the node's timers and actions, which
 * live in the shared scheduler and action manager. Walks that call into children use a retained
 * copy of the list, since a callback may add or remove nodes. visit computes transforms from the
 * top down and draws in z order.
 */
#include "CCNode.h"

#include "CCAction.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCTouch.h"

#include <algorithm>
#include <cmath>

namespace cocos2d {

namespace {

// Shared by all nodes and raised on each add or reorder, so that siblings of equal z-order have a
// definite drawing order.
unsigned int g_orderOfArrival = 0;

constexpr float kRadiansPerDegree = 0.01745329252f;

// Holds a reference to each node of a list for the length of a walk.
class RetainedNodes {
public:
    explicit RetainedNodes(const CCArray* children)
    {
        if (!children)
            return;
        for (CCObject* child : *children) {
            child->retain();
            m_nodes.push_back(static_cast<CCNode*>(child));
        }
    }
    ~RetainedNodes()
    {
        for (CCNode* node : m_nodes)
            node->release();
    }
    // A copy would release the same nodes a second time.
    RetainedNodes(const RetainedNodes&) = delete;
    RetainedNodes& operator=(const RetainedNodes&) = delete;
    const std::vector<CCNode*>& nodes() const { return m_nodes; }

private:
    std::vector<CCNode*> m_nodes;
};

} // namespace

CCNode::CCNode() : m_tDrawTransform(CCAffineTransformMakeIdentity()) {}

CCNode::~CCNode()
{
    if (m_pChildren) {
        // A child retained elsewhere outlives this node and must not keep a pointer to it.
        for (CCObject* child : *m_pChildren)
            static_cast<CCNode*>(child)->m_pParent = nullptr;
        m_pChildren->release();
    }
}

CCNode* CCNode::node()
{
    auto* node = new CCNode();
    node->autorelease();
    return node;
}

// Children.

void CCNode::addChild(CCNode* child)
{
    addChild(child, child ? child->m_nZOrder : 0, child ? child->m_nTag : kCCNodeTagInvalid);
}

void CCNode::addChild(CCNode* child, int zOrder)
{
    addChild(child, zOrder, child ? child->m_nTag : kCCNodeTagInvalid);
}

void CCNode::addChild(CCNode* child, int zOrder, int tag)
{
    // A child has one parent at a time: one that already has a parent is left where it is, so it
    // must be removed there first.
    if (!child || child->m_pParent || child == this)
        return;
    if (!m_pChildren)
        m_pChildren = new CCArray();
    child->m_nZOrder = zOrder;
    child->m_nTag = tag;
    child->m_uOrderOfArrival = ++g_orderOfArrival;
    m_pChildren->addObject(child);
    child->setParent(this);
    // The onEnter of a running parent is already over, so a late child is taken through both stage
    // calls here.
    if (m_bIsRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::detachChild(CCNode* child, bool cleanup)
{
    // Out of the list first, alive until the exit and clean-up are over: they
    // may remove other nodes, this one included.
    child->retain();
    m_pChildren->removeObject(child);
    // The parent link is still set during exit and clean-up, so the child's handlers can reach
    // this node; it is cleared only afterwards.
    if (m_bIsRunning && child->m_bIsRunning)
        child->onExit();
    if (cleanup)
        child->cleanup();
    child->setParent(nullptr);
    child->release();
}

void CCNode::removeChild(CCNode* child, bool cleanup)
{
    if (!child || !m_pChildren || !m_pChildren->containsObject(child))
        return;
    detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int tag, bool cleanup)
{
    removeChild(getChildByTag(tag), cleanup);
}

void CCNode::removeFromParentAndCleanup(bool cleanup)
{
    if (m_pParent)
        m_pParent->removeChild(this, cleanup);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_pChildren)
        return;
    RetainedNodes children(m_pChildren);
    // An earlier child's exit may have removed a later one, hence the check before each detach.
    for (CCNode* child : children.nodes())
        if (m_pChildren->containsObject(child))
            detachChild(child, cleanup);
}

void CCNode::reorderChild(CCNode* child, int zOrder)
{
    if (!child || !m_pChildren || !m_pChildren->containsObject(child))
        return;
    child->m_nZOrder = zOrder;
    // A fresh number puts the child in front of siblings with the same z-order, even when zOrder
    // is unchanged. visit sorts, so the list itself needs no reordering.
    child->m_uOrderOfArrival = ++g_orderOfArrival;
}

CCNode* CCNode::getChildByTag(int tag) const
{
    if (!m_pChildren || tag == kCCNodeTagInvalid)
        return nullptr;
    for (CCObject* child : *m_pChildren)
        if (static_cast<CCNode*>(child)->m_nTag == tag)
            return static_cast<CCNode*>(child);
    return nullptr;
}

// Attributes.

void CCNode::setPosition(const CCPoint& position)
{
    m_tPosition = position;
}

void CCNode::setAnchorPoint(const CCPoint& anchor)
{
    m_tAnchorPoint = anchor;
    // This product must follow both anchor and size, so setContentSize computes it as well: size
    // 200 by 100 with anchor (0.5, 0.5) gives (100, 50).
    m_tAnchorPointInPoints = ccp(m_tContentSize.width * anchor.x, m_tContentSize.height * anchor.y);
}

void CCNode::setContentSize(const CCSize& size)
{
    m_tContentSize = size;
    m_tAnchorPointInPoints = ccp(size.width * m_tAnchorPoint.x, size.height * m_tAnchorPoint.y);
}

void CCNode::setScale(float scale)
{
    m_fScaleX = m_fScaleY = scale;
}

void CCNode::setScaleX(float scale)
{
    m_fScaleX = scale;
}

void CCNode::setScaleY(float scale)
{
    m_fScaleY = scale;
}

void CCNode::setRotation(float degrees)
{
    m_fRotation = degrees;
}

void CCNode::setIsRelativeAnchorPoint(bool relative)
{
    m_bIsRelativeAnchorPoint = relative;
}

CCRect CCNode::boundingBox()
{
    return CCRectApplyAffineTransform(CCRect(0, 0, m_tContentSize.width, m_tContentSize.height),
                                      nodeToParentTransform());
}

// Transforms.

CCAffineTransform CCNode::nodeToParentTransform()
{
    // Position (plus the anchor for nodes that ignore it in placement), then
    // rotation and scale around the anchor.
    CCPoint origin = m_tPosition;
    // Without rotation or scale, position (100, 100), size 40 by 20 and a centred anchor put the
    // anchor at (100, 100) and the lower left corner at (80, 90); with the relative flag off, the
    // origin becomes (120, 110) and the corner lands on (100, 100).
    if (!m_bIsRelativeAnchorPoint)
        origin = ccpAdd(origin, m_tAnchorPointInPoints);
    CCAffineTransform t = CCAffineTransformMakeIdentity();
    t = CCAffineTransformTranslate(t, origin.x, origin.y);
    // Degrees count clockwise but the transform turns counter-clockwise, hence the minus: 90
    // becomes about -1.571 radians.
    if (m_fRotation != 0)
        t = CCAffineTransformRotate(t, -m_fRotation * kRadiansPerDegree);
    if (m_fScaleX != 1 || m_fScaleY != 1)
        t = CCAffineTransformScale(t, m_fScaleX, m_fScaleY);
    return CCAffineTransformTranslate(t, -m_tAnchorPointInPoints.x, -m_tAnchorPointInPoints.y);
}

CCAffineTransform CCNode::parentToNodeTransform()
{
    return CCAffineTransformInvert(nodeToParentTransform());
}

CCAffineTransform CCNode::nodeToWorldTransform()
{
    CCAffineTransform t = nodeToParentTransform();
    // Concat applies its first argument first, so the walk must go from the node outwards to the
    // root.
    for (CCNode* p = m_pParent; p; p = p->m_pParent)
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform()
{
    return CCAffineTransformInvert(nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint)
{
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint)
{
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch)
{
    CCPoint point = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpace(point);
}

// Actions and timers.

CCAction* CCNode::runAction(CCAction* action)
{
    // Off stage the action is added paused, and onEnter resumes it; the schedule methods do the
    // same.
    CCActionManager::sharedManager()->addAction(action, this, !m_bIsRunning);
    return action;
}

void CCNode::stopAllActions()
{
    CCActionManager::sharedManager()->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action)
{
    CCActionManager::sharedManager()->removeAction(action);
}

void CCNode::stopActionByTag(int tag)
{
    CCActionManager::sharedManager()->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag)
{
    return CCActionManager::sharedManager()->getActionByTag(tag, this);
}

unsigned int CCNode::numberOfRunningActions()
{
    return CCActionManager::sharedManager()->numberOfRunningActionsInTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0);
}

void CCNode::schedule(SEL_SCHEDULE selector, ccTime interval)
{
    CCScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !m_bIsRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector)
{
    CCScheduler::sharedScheduler()->unscheduleSelector(selector, this);
}

void CCNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int priority)
{
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !m_bIsRunning);
}

void CCNode::unscheduleUpdate()
{
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
}

void CCNode::unscheduleAllSelectors()
{
    CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
}

void CCNode::pauseSchedulerAndActions()
{
    CCScheduler::sharedScheduler()->pauseTarget(this);
    CCActionManager::sharedManager()->pauseTarget(this);
}

void CCNode::resumeSchedulerAndActions()
{
    CCScheduler::sharedScheduler()->resumeTarget(this);
    CCActionManager::sharedManager()->resumeTarget(this);
}

// Stage.

void CCNode::onEnter()
{
    RetainedNodes children(m_pChildren);
    // Skips a child that an earlier sibling's onEnter has taken away.
    for (CCNode* child : children.nodes())
        if (child->m_pParent == this)
            child->onEnter();
    resumeSchedulerAndActions();
    m_bIsRunning = true;
}

void CCNode::onEnterTransitionDidFinish()
{
    RetainedNodes children(m_pChildren);
    for (CCNode* child : children.nodes())
        if (child->m_pParent == this)
            child->onEnterTransitionDidFinish();
}

void CCNode::onExit()
{
    pauseSchedulerAndActions();
    // Cleared before the children exit, so an action or timer that their handlers start on this
    // node is added paused.
    m_bIsRunning = false;
    RetainedNodes children(m_pChildren);
    for (CCNode* child : children.nodes())
        if (child->m_pParent == this)
            child->onExit();
}

void CCNode::cleanup()
{
    // The scheduler retains its targets, so a removed node with live timers would stay in memory
    // without this.
    stopAllActions();
    unscheduleAllSelectors();
    RetainedNodes children(m_pChildren);
    for (CCNode* child : children.nodes())
        child->cleanup();
}

// Drawing.

void CCNode::visit()
{
    if (!m_bIsVisible)
        return;
    // Relies on the parent having been visited first in this frame, as its stored transform
    // already includes its ancestors.
    CCAffineTransform parentToWorld = m_pParent ? m_pParent->m_tDrawTransform : CCAffineTransformMakeIdentity();
    m_tDrawTransform = CCAffineTransformConcat(nodeToParentTransform(), parentToWorld);

    RetainedNodes children(m_pChildren);
    std::vector<CCNode*> ordered = children.nodes();
    std::stable_sort(ordered.begin(), ordered.end(), [](const CCNode* a, const CCNode* b) {
        if (a->m_nZOrder != b->m_nZOrder)
            return a->m_nZOrder < b->m_nZOrder;
        return a->m_uOrderOfArrival < b->m_uOrderOfArrival;
    });
    size_t i = 0;
    // Negative z-orders are drawn behind the node itself: -1, 0, 0 gives the first child, the
    // node, then the other two by arrival.
    for (; i < ordered.size() && ordered[i]->m_nZOrder < 0; ++i)
        if (ordered[i]->m_pParent == this)
            ordered[i]->visit();
    draw();
    for (; i < ordered.size(); ++i)
        if (ordered[i]->m_pParent == this)
            ordered[i]->visit();
}

} // namespace cocos2d
