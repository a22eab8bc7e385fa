#pragma once

#include "CCObject.h"

#include <climits>
#include <vector>

namespace cocos2d {

// Priority of the engine's own per-frame work (the action manager): before
// every target of the program.
inline constexpr int kCCPrioritySystem = INT_MIN;

// One selector scheduled on one target. Elapsed starts at -1: the first update
// only sets it to 0, so an interval of 0 fires on the first tick after the
// timer was made. The repeat field is kept for the program's one-shot timers;
// the engine's scheduler fires every timer until it is unscheduled.
class CCTimer : public CCObject {
public:
    static CCTimer* timerWithTarget(CCObject* target, SEL_SCHEDULE selector, ccTime interval, bool repeat);

    // Advances the timer; calls the selector when the interval is reached.
    // Returns whether it fired.
    bool step(ccTime dt);

    CCObject* getTarget() const { return m_pTarget; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    ccTime getInterval() const { return m_fInterval; }
    void setInterval(ccTime interval) { m_fInterval = interval; }
    ccTime getElapsed() const { return m_fElapsed; }
    bool getRepeat() const { return m_bRepeat; }

    CCObject* m_pTarget = nullptr;
    SEL_SCHEDULE m_pfnSelector = nullptr;
    ccTime m_fInterval = 0;
    ccTime m_fElapsed = -1;
    int m_nScriptHandler = 0;
    bool m_bRepeat = true;
};

// Fires per-frame updates (by priority, then order of registration) and
// selector timers on every tick. Every call may be made from inside a tick:
// removed timers and targets stay alive until the tick is over, and timers or
// targets added during a tick first run on the next one. Targets are retained
// while they have an update or a timer.
//
// The program installs its own scheduler with setSharedScheduler; tick,
// scheduleSelector and updateTimer are the places it changes.
class CCScheduler {
public:
    static CCScheduler* sharedScheduler();
    // Replaces the shared scheduler (taking ownership); call before anything is
    // scheduled.
    static void setSharedScheduler(CCScheduler* scheduler);
    static void purgeSharedScheduler();

    CCScheduler() = default;
    virtual ~CCScheduler();
    CCScheduler(const CCScheduler&) = delete;
    CCScheduler& operator=(const CCScheduler&) = delete;

    ccTime getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(ccTime scale) { m_fTimeScale = scale; }

    virtual void tick(ccTime dt);

    // A target without an entry gets one with the given paused state; a
    // selector already scheduled on the target only takes the new interval.
    virtual void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, ccTime interval, bool paused,
                                  bool repeat = true);
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllSelectorsForTarget(CCObject* target);
    void unscheduleAllSelectors();

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target) const;

    // Inspection for tests: whether the selector is scheduled on the target.
    bool isScheduled(SEL_SCHEDULE selector, CCObject* target) const;

protected:
    // One timer's turn in a tick; the timer and its target stay alive for it.
    virtual void updateTimer(CCObject* target, CCTimer* timer, ccTime dt);

    void tickUpdates(ccTime dt);
    void tickTimers(ccTime dt);
    // Applies what calls during the tick left pending.
    void compact();

    struct TimerTarget {
        CCObject* target = nullptr;
        std::vector<CCTimer*> timers; // null slots: unscheduled during a tick
        bool paused = false;
    };
    struct UpdateTarget {
        CCObject* target = nullptr;
        int priority = 0;
        bool paused = false;
        bool removed = false;
    };

    TimerTarget* findTimerTarget(const CCObject* target);
    const TimerTarget* findTimerTarget(const CCObject* target) const;
    UpdateTarget* findUpdateTarget(const CCObject* target);
    void insertUpdate(const UpdateTarget& entry);

    std::vector<TimerTarget> m_timerTargets;
    std::vector<UpdateTarget> m_updates;        // by priority, then registration
    std::vector<UpdateTarget> m_pendingUpdates; // registered during a tick
    ccTime m_fTimeScale = 1.0f;
    bool m_bInTick = false;
};

} // namespace cocos2d
