/*
 * Binds an action to its node and implements the instant actions, which do their whole work in a
 * single update and ignore the time passed to it. Their step marks the action done and calls
 * update, while the sequences and spawns call update directly. The factories return autoreleased
 * objects, so whoever keeps one must retain it.
 */
#include "CCAction.h"

#include "CCActionInstant.h"
#include "CCNode.h"
#include "CCProtocols.h"

namespace cocos2d {

void CCAction::startWithTarget(CCNode* target)
{
    m_pTarget = target;
    m_pOriginalTarget = target;
}

// Leaves m_pOriginalTarget set. The running loops of the composite actions read a null m_pTarget
// as the sign that they were stopped.
void CCAction::stop()
{
    m_pTarget = nullptr;
}

void CCActionInstant::startWithTarget(CCNode* target)
{
    CCFiniteTimeAction::startWithTarget(target);
    m_bDone = false;
}

void CCActionInstant::step(ccTime dt)
{
    (void)dt;
    // Set before update, so that a callback which starts this action again does not have its fresh
    // false overwritten afterwards.
    m_bDone = true;
    update(1);
}

CCCallFunc* CCCallFunc::actionWithTarget(CCObject* target, SEL_CallFunc selector)
{
    auto* action = new CCCallFunc();
    action->m_pSelectorTarget = target;
    CC_SAFE_RETAIN(target);
    action->m_pCallFunc = selector;
    action->autorelease();
    return action;
}

CCCallFunc::~CCCallFunc()
{
    CC_SAFE_RELEASE(m_pSelectorTarget);
}

void CCCallFunc::update(ccTime t)
{
    (void)t;
    // With both values in locals, nothing of this action is read once the callback is running.
    CCObject* target = m_pSelectorTarget;
    SEL_CallFunc selector = m_pCallFunc;
    if (target && selector)
        (target->*selector)();
}

CCCallFuncN* CCCallFuncN::actionWithTarget(CCObject* target, SEL_CallFuncN selector)
{
    auto* action = new CCCallFuncN();
    action->m_pSelectorTarget = target;
    CC_SAFE_RETAIN(target);
    action->m_pCallFuncN = selector;
    action->autorelease();
    return action;
}

void CCCallFuncN::update(ccTime t)
{
    (void)t;
    CCObject* target = m_pSelectorTarget;
    SEL_CallFuncN selector = m_pCallFuncN;
    // Null once the action was stopped; the selector is still called then.
    CCNode* node = m_pTarget;
    if (target && selector)
        (target->*selector)(node);
}

CCPlace* CCPlace::actionWithPosition(const CCPoint& position)
{
    auto* action = new CCPlace();
    action->m_position = position;
    action->autorelease();
    return action;
}

void CCPlace::update(ccTime t)
{
    (void)t;
    if (m_pTarget)
        m_pTarget->setPosition(m_position);
}

CCShow* CCShow::action()
{
    auto* action = new CCShow();
    action->autorelease();
    return action;
}

void CCShow::update(ccTime t)
{
    (void)t;
    if (m_pTarget)
        m_pTarget->setIsVisible(true);
}

CCHide* CCHide::action()
{
    auto* action = new CCHide();
    action->autorelease();
    return action;
}

void CCHide::update(ccTime t)
{
    (void)t;
    if (m_pTarget)
        m_pTarget->setIsVisible(false);
}

} // namespace cocos2d
