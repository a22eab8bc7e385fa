#pragma once

#include "CCScheduler.h"

// The program's scheduler: the engine's, except that a timer whose repeat
// field is false fires once and is then gone. Scenes use such a timer (interval
// 0) to change the scene on the next director tick instead of inside a
// callback of the running scene.
//
// Scheduling keeps the engine's rules: a target without an entry gets one, a
// selector already scheduled on the target only takes the new interval (its
// repeat field stays), and timers added during a tick first run on the next
// one.
class OneShotScheduler : public cocos2d::CCScheduler {
protected:
    // A one-shot timer is unscheduled before its selector is called, so a
    // selector that schedules itself again from its own call gets a new timer,
    // which fires from the next tick on. The tick keeps the timer and its
    // target alive until the call returns.
    void updateTimer(cocos2d::CCObject* target, cocos2d::CCTimer* timer, cocos2d::ccTime dt) override;
};

// Makes a OneShotScheduler the director's scheduler; call at start-up, before
// anything is scheduled.
void installOneShotScheduler();
