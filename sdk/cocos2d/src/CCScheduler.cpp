/*
 * Drives timed callbacks: tick scales the time, calls update on registered targets in priority
 * order, then steps the selector timers of each target. The scheduler retains a target once for
 * its timers and once for its update, and gives these references back in compact. While a tick
 * runs, removed entries are only marked or emptied and new updates wait in a pending list, so that
 * indexes stay valid; compact does the erasing and inserting afterwards. Outside a tick,
 * unscheduling compacts at once.
 */
#include "CCScheduler.h"

#include "CCActionManager.h"

#include <algorithm>

namespace cocos2d {

namespace {
CCScheduler*& sharedInstance()
{
    // Null until sharedScheduler first needs it or setSharedScheduler puts one in.
    static CCScheduler* instance = nullptr;
    return instance;
}
} // namespace

CCTimer* CCTimer::timerWithTarget(CCObject* target, SEL_SCHEDULE selector, ccTime interval, bool repeat)
{
    auto* timer = new CCTimer();
    timer->m_pTarget = target;
    timer->m_pfnSelector = selector;
    timer->m_fInterval = interval;
    timer->m_bRepeat = repeat;
    timer->autorelease();
    return timer;
}

bool CCTimer::step(ccTime dt)
{
    // -1 marks a timer that has not started: its first step only starts the count at 0 and ignores
    // dt. With interval 0.5 and steps of 0.2 the count runs 0, 0.2, 0.4, 0.6, then the selector
    // gets 0.6.
    if (m_fElapsed == -1)
        m_fElapsed = 0;
    else
        m_fElapsed += dt;
    if (m_fElapsed < m_fInterval)
        return false;
    if (m_pTarget && m_pfnSelector)
        (m_pTarget->*m_pfnSelector)(m_fElapsed);
    // The selector may have unscheduled this timer; the reference held by tickTimers keeps this
    // write valid. The excess over the interval is not carried over.
    m_fElapsed = 0;
    return true;
}

CCScheduler* CCScheduler::sharedScheduler()
{
    if (!sharedInstance())
        sharedInstance() = new CCScheduler();
    return sharedInstance();
}

void CCScheduler::setSharedScheduler(CCScheduler* scheduler)
{
    // Passing the current scheduler must not delete it.
    if (sharedInstance() == scheduler)
        return;
    // The action manager ticks as an update of the scheduler; it registers
    // again with the new one when next used.
    CCActionManager::purgeSharedManager();
    delete sharedInstance();
    sharedInstance() = scheduler;
}

void CCScheduler::purgeSharedScheduler()
{
    delete sharedInstance();
    sharedInstance() = nullptr;
}

CCScheduler::~CCScheduler()
{
    unscheduleAllSelectors();
    // Inside a tick the call above leaves the erasing to a later compact, so it is done here in
    // every case.
    compact();
}

CCScheduler::TimerTarget* CCScheduler::findTimerTarget(const CCObject* target)
{
    for (TimerTarget& entry : m_timerTargets)
        if (entry.target == target)
            return &entry;
    return nullptr;
}

const CCScheduler::TimerTarget* CCScheduler::findTimerTarget(const CCObject* target) const
{
    for (const TimerTarget& entry : m_timerTargets)
        if (entry.target == target)
            return &entry;
    return nullptr;
}

CCScheduler::UpdateTarget* CCScheduler::findUpdateTarget(const CCObject* target)
{
    // A removed entry does not count, so a target can be scheduled again in the same tick that
    // dropped it.
    for (UpdateTarget& entry : m_updates)
        if (entry.target == target && !entry.removed)
            return &entry;
    for (UpdateTarget& entry : m_pendingUpdates)
        if (entry.target == target && !entry.removed)
            return &entry;
    return nullptr;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, ccTime interval, bool paused, bool repeat)
{
    if (!selector || !target)
        return;
    TimerTarget* entry = findTimerTarget(target);
    if (!entry) {
        // One reference covers all timers of the target; compact releases it with the entry.
        target->retain();
        m_timerTargets.push_back(TimerTarget{target, {}, paused});
        entry = &m_timerTargets.back();
    }
    // Scheduling a selector twice changes only its interval; paused and repeat are then ignored.
    for (CCTimer* timer : entry->timers) {
        if (timer && timer->getSelector() == selector) {
            timer->setInterval(interval);
            return;
        }
    }
    CCTimer* timer = CCTimer::timerWithTarget(target, selector, interval, repeat);
    // The factory's timer is autoreleased, so the list takes its own reference.
    timer->retain();
    entry->timers.push_back(timer);
}

void CCScheduler::insertUpdate(const UpdateTarget& entry)
{
    // upper_bound places the entry after those of equal priority: a new 0 among 0, 0, 5 goes
    // third, so lower numbers run first and ties keep their order of insertion.
    auto position = std::upper_bound(m_updates.begin(), m_updates.end(), entry.priority,
                                     [](int priority, const UpdateTarget& e) { return priority < e.priority; });
    m_updates.insert(position, entry);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused)
{
    if (!target || findUpdateTarget(target))
        return;
    target->retain();
    UpdateTarget entry{target, priority, paused, false};
    // Inserting during a tick would shift the entries that tickUpdates is indexing.
    if (m_bInTick)
        m_pendingUpdates.push_back(entry);
    else
        insertUpdate(entry);
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target)
{
    TimerTarget* entry = findTimerTarget(target);
    if (!entry || !selector)
        return;
    for (CCTimer*& timer : entry->timers) {
        if (timer && timer->getSelector() == selector) {
            CCTimer* gone = timer;
            // The slot is emptied, not erased, as tickTimers may be walking this list by index.
            timer = nullptr;
            gone->release();
            break;
        }
    }
    if (!m_bInTick)
        compact();
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target)
{
    UpdateTarget* entry = findUpdateTarget(target);
    if (!entry)
        return;
    entry->removed = true;
    if (!m_bInTick)
        compact();
}

void CCScheduler::unscheduleAllSelectorsForTarget(CCObject* target)
{
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (CCTimer*& timer : entry->timers) {
            if (timer) {
                CCTimer* gone = timer;
                timer = nullptr;
                gone->release();
            }
        }
    }
    unscheduleUpdateForTarget(target);
    if (!m_bInTick)
        compact();
}

void CCScheduler::unscheduleAllSelectors()
{
    // Copied first because each call below may compact the lists. A target with timers and an
    // update is listed twice; the second call finds nothing left.
    std::vector<CCObject*> targets;
    for (const TimerTarget& entry : m_timerTargets)
        targets.push_back(entry.target);
    for (const UpdateTarget& entry : m_updates)
        targets.push_back(entry.target);
    for (const UpdateTarget& entry : m_pendingUpdates)
        targets.push_back(entry.target);
    for (CCObject* target : targets)
        unscheduleAllSelectorsForTarget(target);
}

void CCScheduler::pauseTarget(CCObject* target)
{
    if (TimerTarget* entry = findTimerTarget(target))
        entry->paused = true;
    if (UpdateTarget* entry = findUpdateTarget(target))
        entry->paused = true;
}

void CCScheduler::resumeTarget(CCObject* target)
{
    if (TimerTarget* entry = findTimerTarget(target))
        entry->paused = false;
    if (UpdateTarget* entry = findUpdateTarget(target))
        entry->paused = false;
}

bool CCScheduler::isTargetPaused(CCObject* target) const
{
    const TimerTarget* entry = findTimerTarget(target);
    if (entry)
        return entry->paused;
    for (const UpdateTarget& e : m_updates)
        if (e.target == target && !e.removed)
            return e.paused;
    return false;
}

bool CCScheduler::isScheduled(SEL_SCHEDULE selector, CCObject* target) const
{
    const TimerTarget* entry = findTimerTarget(target);
    if (!entry)
        return false;
    for (const CCTimer* timer : entry->timers)
        if (timer && timer->getSelector() == selector)
            return true;
    return false;
}

void CCScheduler::tick(ccTime dt)
{
    if (m_fTimeScale != 1.0f)
        dt *= m_fTimeScale;
    m_bInTick = true;
    tickUpdates(dt);
    tickTimers(dt);
    m_bInTick = false;
    compact();
}

void CCScheduler::tickUpdates(ccTime dt)
{
    size_t count = m_updates.size();
    for (size_t i = 0; i < count; ++i) {
        // Entries never move during a tick: additions wait in the pending list.
        if (m_updates[i].removed || m_updates[i].paused)
            continue;
        m_updates[i].target->update(dt);
    }
}

void CCScheduler::tickTimers(ccTime dt)
{
    // The count is taken up front: a target added by a call waits for the next tick.
    size_t targetCount = m_timerTargets.size();
    for (size_t t = 0; t < targetCount; ++t) {
        size_t timerCount = m_timerTargets[t].timers.size();
        for (size_t i = 0; i < timerCount; ++i) {
            // Re-read every turn: a call may add targets (moving the list) or
            // unschedule anything.
            if (m_timerTargets[t].paused)
                break;
            CCTimer* timer = m_timerTargets[t].timers[i];
            if (!timer)
                continue;
            CCObject* target = m_timerTargets[t].target;
            // Keeps the timer alive if its own selector unschedules it. The target needs no such
            // care, since its entry holds a reference until compact.
            timer->retain();
            updateTimer(target, timer, dt);
            timer->release();
        }
    }
}

void CCScheduler::updateTimer(CCObject* target, CCTimer* timer, ccTime dt)
{
    (void)target;
    timer->step(dt);
}

void CCScheduler::compact()
{
    std::vector<CCObject*> released;
    for (TimerTarget& entry : m_timerTargets)
        entry.timers.erase(std::remove(entry.timers.begin(), entry.timers.end(), nullptr), entry.timers.end());
    // Entries without timers move to the end, where their targets can be collected before erasing.
    auto emptyEnd = std::stable_partition(m_timerTargets.begin(), m_timerTargets.end(),
                                          [](const TimerTarget& e) { return !e.timers.empty(); });
    for (auto it = emptyEnd; it != m_timerTargets.end(); ++it)
        released.push_back(it->target);
    m_timerTargets.erase(emptyEnd, m_timerTargets.end());

    // Pending updates go in before removed ones are filtered out, so one that was scheduled and
    // dropped within the same tick also leaves here and has its target released.
    for (const UpdateTarget& entry : m_pendingUpdates)
        insertUpdate(entry);
    m_pendingUpdates.clear();
    auto removedEnd =
        std::stable_partition(m_updates.begin(), m_updates.end(), [](const UpdateTarget& e) { return !e.removed; });
    for (auto it = removedEnd; it != m_updates.end(); ++it)
        released.push_back(it->target);
    m_updates.erase(removedEnd, m_updates.end());

    // Released last: a target's destructor may call back into the scheduler.
    for (CCObject* target : released)
        target->release();
}

} // namespace cocos2d
