/*
 * Replaces the engine's per-timer update so that non-repeating timers fire once, while repeating
 * ones keep the engine's own step.
 */
#include "OneShotScheduler.h"

using cocos2d::CCObject;
using cocos2d::CCScheduler;
using cocos2d::ccTime;
using cocos2d::CCTimer;

void OneShotScheduler::updateTimer(CCObject* target, CCTimer* timer, ccTime dt)
{
    if (timer->getRepeat()) {
        timer->step(dt);
        return;
    }
    // An elapsed time of -1 marks a timer not yet ticked: its first tick counts as 0, so interval
    // 0 fires at once with 0.
    if (timer->m_fElapsed == -1) {
        timer->m_fElapsed = 0;
    } else {
        timer->m_fElapsed += dt;
    }
    if (timer->m_fElapsed < timer->m_fInterval) {
        return;
    }
    // Saved before the reset, since the selector receives the accumulated time.
    const ccTime elapsed = timer->m_fElapsed;
    timer->m_fElapsed = 0;
    const cocos2d::SEL_SCHEDULE selector = timer->getSelector();
    unscheduleSelector(selector, target);
    if (target != nullptr && selector != nullptr) {
        (target->*selector)(elapsed);
    }
}

void installOneShotScheduler()
{
    CCScheduler::setSharedScheduler(new OneShotScheduler());
}
