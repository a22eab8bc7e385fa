/*
 * Implements the actions that run over time. The base step adds up the elapsed seconds and hands
 * update a fraction of the duration; the simple actions use it to interpolate a node property from
 * a value read in startWithTarget. The composites retain their children and drive them: a sequence
 * or spawn converts its own fraction into each child's, while a repeat passes plain seconds to its
 * inner action. A child may run a callback that stops its container, so the containers look at
 * m_pTarget again before going on.
 */
#include "CCActionInterval.h"

#include "CCLog.h"
#include "CCNode.h"
#include "CCProtocols.h"

#include <algorithm>
#include <cfloat>
#include <limits>

namespace cocos2d {

namespace {

// Last step of the factories: sets the duration and gives the creator's reference to the
// autorelease pool.
template <class T> T* made(T* action, ccTime duration)
{
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// The list without its null entries; a null that is not the last entry is
// someone's missing action, worth a line.
std::vector<CCFiniteTimeAction*> withoutNulls(const std::vector<CCFiniteTimeAction*>& actions, const char* kind)
{
    std::vector<CCFiniteTimeAction*> kept;
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i])
            kept.push_back(actions[i]);
        else if (i + 1 != actions.size())
            CCLog("%s: action %zu is null and was left out", kind, i);
    }
    return kept;
}

CCRGBAProtocol* rgba(CCNode* node)
{
    // Gives null for a null node as well as for one without a colour and opacity, so the fades
    // below leave such targets alone.
    return dynamic_cast<CCRGBAProtocol*>(node);
}

} // namespace

bool CCActionInterval::initWithDuration(ccTime duration)
{
    m_fDuration = duration;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

// Resets the clock, so the same action object can run again from the beginning.
void CCActionInterval::startWithTarget(CCNode* target)
{
    CCFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_bFirstTick = true;
}

void CCActionInterval::step(ccTime dt)
{
    // The first tick counts as time zero whatever dt is, so the action starts exactly at its start
    // value. With a duration of 1 and ticks of 0.25, update gets 0, 0.25, 0.5 and so on.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // FLT_EPSILON keeps a duration of 0 from dividing by zero, and the cap holds the last update
    // at exactly 1.
    update(std::min(1.0f, m_elapsed / std::max(m_fDuration, FLT_EPSILON)));
}

// Sequence.

CCSequence* CCSequence::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    return actionsWithArray({one, two});
}

CCSequence* CCSequence::actionsWithArray(const std::vector<CCFiniteTimeAction*>& list)
{
    auto* sequence = new CCSequence();
    sequence->m_actions = withoutNulls(list, "CCSequence");
    ccTime start = 0;
    for (size_t i = 0; i < sequence->m_actions.size(); ++i) {
        CCFiniteTimeAction* action = sequence->m_actions[i];
        // Every kept action is retained, an endless tail included, to match the releases in the
        // destructor.
        action->retain();
        // An endless last action gets no start time and adds nothing to the duration, which covers
        // the finite part alone.
        if (action->isInfinite() && i + 1 == sequence->m_actions.size()) {
            sequence->m_bTailInfinite = true;
            break;
        }
        // Durations of 1, 0 and 2 give starts of 0, 1 and 1 and a total of 3.
        sequence->m_starts.push_back(start);
        start += action->getDuration();
    }
    return made(sequence, start);
}

CCSequence::~CCSequence()
{
    for (CCFiniteTimeAction* action : m_actions)
        action->release();
}

bool CCSequence::isDone() const
{
    return !m_bTailInfinite && CCActionInterval::isDone();
}

void CCSequence::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    m_current = 0;
    m_bCurrentStarted = false;
}

void CCSequence::stop()
{
    // Only the current child can be running: earlier ones were stopped when they ended, and later
    // ones have not been started.
    if (m_current < m_actions.size() && m_bCurrentStarted)
        m_actions[m_current]->stop();
    m_bCurrentStarted = false;
    CCActionInterval::stop();
}

void CCSequence::step(ccTime dt)
{
    // Once the tail runs, it takes the seconds directly and the sequence's own clock stands still.
    if (m_bTailInfinite && m_current == finiteCount() && m_bCurrentStarted) {
        m_actions[m_current]->step(dt);
        return;
    }
    CCActionInterval::step(dt);
}

// Turns the fraction back into seconds since the start of the sequence.
void CCSequence::update(ccTime t)
{
    // At the end every finite action has run to its end, whatever the rounding.
    advanceTo(t >= 1 ? std::numeric_limits<ccTime>::infinity() : t * m_fDuration);
}

// Runs the children in order up to the given time, finishing every one that ends on the way, so a
// long frame skips none. With durations 1, 0 and 2 and a time of 1.5, the first two each get
// update(1) and stop, and the third gets (1.5 - 1) / 2 = 0.25.
void CCSequence::advanceTo(ccTime time)
{
    while (m_pTarget && m_current < m_actions.size()) {
        CCFiniteTimeAction* action = m_actions[m_current];
        CCNode* target = m_pTarget;
        if (m_current == finiteCount()) {
            // The endless tail: started here, stepped from now on.
            if (!m_bCurrentStarted) {
                m_bCurrentStarted = true;
                action->startWithTarget(target);
                // A step of 0 uses up the first tick of an interval action, so the next dt counts
                // in full.
                action->step(0);
            }
            return;
        }
        // A child is started only when its turn comes, so it reads the position or scale that the
        // one before it left on the node.
        if (!m_bCurrentStarted) {
            m_bCurrentStarted = true;
            action->startWithTarget(target);
        }
        ccTime start = m_starts[m_current];
        ccTime duration = action->getDuration();
        if (time < start + duration) {
            action->update(duration > 0 ? (time - start) / duration : 1);
            return;
        }
        action->update(1);
        if (!m_pTarget)
            return; // stopped by the action itself (a callback)
        action->stop();
        m_bCurrentStarted = false;
        ++m_current;
    }
}

// Spawn.

CCSpawn* CCSpawn::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    return actionsWithArray({one, two});
}

CCSpawn* CCSpawn::actionsWithArray(const std::vector<CCFiniteTimeAction*>& list)
{
    auto* spawn = new CCSpawn();
    spawn->m_actions = withoutNulls(list, "CCSpawn");
    ccTime duration = 0;
    for (CCFiniteTimeAction* action : spawn->m_actions) {
        action->retain();
        // The spawn lasts as long as its longest child.
        duration = std::max(duration, action->getDuration());
    }
    return made(spawn, duration);
}

CCSpawn::~CCSpawn()
{
    for (CCFiniteTimeAction* action : m_actions)
        action->release();
}

void CCSpawn::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    for (CCFiniteTimeAction* action : m_actions)
        action->startWithTarget(target);
}

void CCSpawn::stop()
{
    for (CCFiniteTimeAction* action : m_actions)
        action->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(ccTime t)
{
    for (CCFiniteTimeAction* action : m_actions) {
        // An earlier child's callback may have stopped the spawn, and then the rest must not be
        // updated.
        if (!m_pTarget)
            return;
        ccTime d = action->getDuration();
        // Rescales the spawn's fraction to the child's own length: in a spawn of 2 seconds, a
        // child of 1 second gets 0.5 at t = 0.25 and stays at 1 from t = 0.5 on.
        action->update(d > 0 ? std::min(1.0f, t * m_fDuration / d) : 1);
    }
}

// Repeat for ever.

CCRepeatForever* CCRepeatForever::actionWithAction(CCActionInterval* action)
{
    auto* repeat = new CCRepeatForever();
    repeat->m_pInner = action;
    CC_SAFE_RETAIN(action);
    return made(repeat, action ? action->getDuration() : 0);
}

CCRepeatForever::~CCRepeatForever()
{
    CC_SAFE_RELEASE(m_pInner);
}

void CCRepeatForever::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    if (m_pInner)
        m_pInner->startWithTarget(target);
}

void CCRepeatForever::stop()
{
    if (m_pInner)
        m_pInner->stop();
    CCActionInterval::stop();
}

// Bypasses the base step: the inner action keeps the time, and this action's own elapsed time does
// not advance.
void CCRepeatForever::step(ccTime dt)
{
    if (!m_pInner || !m_pTarget)
        return;
    m_pInner->step(dt);
    // The inner step may have run a callback that stopped this action, so the target is checked
    // before a new round.
    if (!m_pTarget || !m_pInner->isDone())
        return;
    // Start over, carrying the time past the end into the new round.
    ccTime over = m_pInner->getElapsed() - m_pInner->getDuration();
    // Restarting zeroes the inner clock, which is why the excess is taken beforehand, and step(0)
    // uses up the first tick that would swallow it. With a duration of 1, an elapsed 0.9 and a dt
    // of 0.3, the new round begins at 0.2.
    m_pInner->startWithTarget(m_pTarget);
    m_pInner->step(0);
    if (m_pTarget && over > 0)
        m_pInner->step(over);
}

// Simple interval actions.

CCDelayTime* CCDelayTime::actionWithDuration(ccTime duration)
{
    return made(new CCDelayTime(), duration);
}

CCMoveTo* CCMoveTo::actionWithDuration(ccTime duration, const CCPoint& position)
{
    auto* action = new CCMoveTo();
    action->m_endPosition = position;
    return made(action, duration);
}

void CCMoveTo::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    // Read at the start rather than in the factory, so the move sets out from wherever the node is
    // by then. From (10, 0) to (30, 40) the delta is (20, 40), and t = 0.5 gives (20, 20).
    m_startPosition = target->getPosition();
    m_delta = ccpSub(m_endPosition, m_startPosition);
}

void CCMoveTo::update(ccTime t)
{
    if (m_pTarget)
        m_pTarget->setPosition(ccp(m_startPosition.x + m_delta.x * t, m_startPosition.y + m_delta.y * t));
}

CCMoveBy* CCMoveBy::actionWithDuration(ccTime duration, const CCPoint& delta)
{
    auto* action = new CCMoveBy();
    action->m_delta = delta;
    return made(action, duration);
}

// Takes a new start position but keeps the given delta, so a repeated move goes on from where the
// node stands.
void CCMoveBy::startWithTarget(CCNode* target)
{
    CCPoint delta = m_delta;
    CCActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    m_delta = delta;
}

CCScaleTo* CCScaleTo::actionWithDuration(ccTime duration, float scale)
{
    return actionWithDuration(duration, scale, scale);
}

CCScaleTo* CCScaleTo::actionWithDuration(ccTime duration, float scaleX, float scaleY)
{
    auto* action = new CCScaleTo();
    action->m_fEndX = scaleX;
    action->m_fEndY = scaleY;
    return made(action, duration);
}

void CCScaleTo::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    m_fStartX = target->getScaleX();
    m_fStartY = target->getScaleY();
}

void CCScaleTo::update(ccTime t)
{
    if (!m_pTarget)
        return;
    m_pTarget->setScaleX(m_fStartX + (m_fEndX - m_fStartX) * t);
    m_pTarget->setScaleY(m_fStartY + (m_fEndY - m_fStartY) * t);
}

CCScaleBy* CCScaleBy::actionWithDuration(ccTime duration, float scale)
{
    return actionWithDuration(duration, scale, scale);
}

CCScaleBy* CCScaleBy::actionWithDuration(ccTime duration, float scaleX, float scaleY)
{
    auto* action = new CCScaleBy();
    action->m_fByX = scaleX;
    action->m_fByY = scaleY;
    return made(action, duration);
}

void CCScaleBy::startWithTarget(CCNode* target)
{
    CCScaleTo::startWithTarget(target);
    // The end is a multiple of the scale found at the start: 2 with a factor of 1.5 ends at 3, and
    // a second run would end at 4.5.
    m_fEndX = m_fStartX * m_fByX;
    m_fEndY = m_fStartY * m_fByY;
}

CCRotateBy* CCRotateBy::actionWithDuration(ccTime duration, float angle)
{
    auto* action = new CCRotateBy();
    action->m_fAngle = angle;
    return made(action, duration);
}

void CCRotateBy::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    m_fStart = target->getRotation();
}

void CCRotateBy::update(ccTime t)
{
    // Computed from the stored start each time, so rounding does not build up over the ticks.
    if (m_pTarget)
        m_pTarget->setRotation(m_fStart + m_fAngle * t);
}

CCRotateTo* CCRotateTo::actionWithDuration(ccTime duration, float angle)
{
    auto* action = new CCRotateTo();
    action->m_fEnd = angle;
    return made(action, duration);
}

void CCRotateTo::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    m_fStart = target->getRotation();
}

void CCRotateTo::update(ccTime t)
{
    // Follows the plain difference of the two angles, so going from 350 to 10 passes through 180.
    if (m_pTarget)
        m_pTarget->setRotation(m_fStart + (m_fEnd - m_fStart) * t);
}

CCFadeTo* CCFadeTo::actionWithDuration(ccTime duration, GLubyte opacity)
{
    auto* action = new CCFadeTo();
    action->m_toOpacity = opacity;
    return made(action, duration);
}

void CCFadeTo::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* node = rgba(target))
        m_fromOpacity = node->getOpacity();
}

void CCFadeTo::update(ccTime t)
{
    // Going from 200 to 100, t = 0.5 gives 150; the cast drops any fraction.
    if (CCRGBAProtocol* node = rgba(m_pTarget))
        node->setOpacity(static_cast<GLubyte>(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t));
}

CCFadeIn* CCFadeIn::actionWithDuration(ccTime duration)
{
    return made(new CCFadeIn(), duration);
}

void CCFadeIn::update(ccTime t)
{
    // Ignores the opacity the node had: the first tick sets 0, t = 0.5 gives 127 and the end gives
    // 255.
    if (CCRGBAProtocol* node = rgba(m_pTarget))
        node->setOpacity(static_cast<GLubyte>(255 * t));
}

CCFadeOut* CCFadeOut::actionWithDuration(ccTime duration)
{
    return made(new CCFadeOut(), duration);
}

void CCFadeOut::update(ccTime t)
{
    // Likewise begins at 255 whatever the node's opacity was, and ends at 0.
    if (CCRGBAProtocol* node = rgba(m_pTarget))
        node->setOpacity(static_cast<GLubyte>(255 * (1 - t)));
}

} // namespace cocos2d
