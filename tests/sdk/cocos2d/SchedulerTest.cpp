/*
 * Drives the shared scheduler frame by frame and checks when timers and per-frame updates fire,
 * and who keeps their targets alive. A counting node is scheduled, frames are run with a fixed
 * step, and the node's counts are compared with hand-worked ones. Several tests change the
 * schedule from inside a tick, where the scheduler must neither skip nor free what it is still
 * using. Targets come autoreleased, so a test that reads one after unscheduling it retains it
 * first. The last test swaps in another scheduler and puts the default back.
 */
#include "EngineTestSupport.h"

namespace enginetest {
namespace {

// Counts its timer calls and can unschedule things from inside them.
class Counter : public CCNode {
public:
    static Counter* make()
    {
        auto* counter = new Counter();
        counter->autorelease();
        return counter;
    }
    void tick(ccTime dt)
    {
        ++fired;
        lastElapsed = dt;
        // Unscheduling may drop the last reference to this node, yet the code below still reads
        // and writes members. The scheduler must therefore hold the target until the tick returns.
        if (stopSelf)
            CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
        if (other)
            CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(Counter::tick), other);
        // Still alive here, though the scheduler may hold the only reference.
        ++afterCalls;
    }
    // Writes through order without a null check, so order must be set before an update is
    // scheduled.
    void update(ccTime) override { order->push_back(name); }

    int fired = 0;
    int afterCalls = 0;
    // Starts negative, which tells "not called yet" from a first tick that reports 0.
    ccTime lastElapsed = -2;
    bool stopSelf = false;
    // A plain pointer; the test must keep the other counter alive.
    Counter* other = nullptr;
    std::vector<int>* order = nullptr;
    int name = 0;
};

class SchedulerTest : public EngineTest {
protected:
    CCScheduler* scheduler() { return CCScheduler::sharedScheduler(); }
};

struct TimerCase {
    ccTime interval;
    ccTime dt;
    int frames;
    int fired;
};

TEST_F(SchedulerTest, TimersFireByIntervalOverFixedFrames)
{
    // The first tick only starts the clock (elapsed 0), so an interval of 0
    // fires on every tick, the first included.
    const TimerCase cases[] = {
        {0, 0.125f, 4, 4}, {0.25f, 0.125f, 5, 2}, {0.5f, 0.25f, 2, 0}, {0.5f, 0.25f, 3, 1}, {1, 0.5f, 7, 3},
    };
    // With interval 0.25 and step 0.125, tick 1 starts the clock, ticks 2 and 3 add up to 0.25 and
    // fire, and so do 4 and 5: two firings in five frames. The steps are exact in binary, so no
    // rounding shifts a firing.
    for (const TimerCase& c : cases) {
        Counter* counter = Counter::make();
        scheduler()->scheduleSelector(schedule_selector(Counter::tick), counter, c.interval, false);
        frames(c.frames, c.dt);
        EXPECT_EQ(counter->fired, c.fired) << "interval " << c.interval << " dt " << c.dt << " frames " << c.frames;
        // Without this the counter would stay held by the scheduler and go on ticking through the
        // later cases.
        scheduler()->unscheduleAllSelectorsForTarget(counter);
    }
}

TEST_F(SchedulerTest, TimersFireWhetherOrNotTheirNodeRunsAndRepeatUntilUnscheduled)
{
    Counter* counter = Counter::make();
    counter->retain();
    ASSERT_FALSE(counter->getIsRunning());
    // The last two arguments are paused and repeat. Repeat is false here, and the timer still
    // fires on all three frames.
    scheduler()->scheduleSelector(schedule_selector(Counter::tick), counter, 0, false, false);
    frames(3);
    EXPECT_EQ(counter->fired, 3) << "the engine's scheduler repeats whatever the repeat field says";
    EXPECT_EQ(counter->lastElapsed, 0.125f);
    scheduler()->unscheduleSelector(schedule_selector(Counter::tick), counter);
    frames(2);
    EXPECT_EQ(counter->fired, 3);
    counter->release();
}

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesTheInterval)
{
    Counter* counter = Counter::make();
    scheduler()->scheduleSelector(schedule_selector(Counter::tick), counter, 10, false);
    // Asks for a pause as well, but the timer already exists and takes over just the new interval.
    // A timer still at interval 10, or one that was paused, would leave the count at 0.
    scheduler()->scheduleSelector(schedule_selector(Counter::tick), counter, 0, true);
    frames(2);
    EXPECT_EQ(counter->fired, 2) << "one timer, interval 0, not paused";
}

TEST_F(SchedulerTest, UnschedulingInsideATickIsSafeAndImmediate)
{
    // The first target is held by the scheduler alone, and unschedules itself
    // and the second one, whose timer comes later in the same tick.
    Counter* first = Counter::make();
    Counter* second = Counter::make();
    first->stopSelf = true;
    first->other = second;
    // Order matters: first has to tick before second so that it can cancel second's timer within
    // the same pass.
    scheduler()->scheduleSelector(schedule_selector(Counter::tick), first, 0, false);
    scheduler()->scheduleSelector(schedule_selector(Counter::tick), second, 0, false);
    second->retain();
    // Empties the pool, so the scheduler alone holds first, while the retain above keeps second
    // readable. The baseline is counted after this, so that pool releases do not blur the
    // difference of 3.
    CCPoolManager::getInstance()->finalize();
    int before = CCObject::liveObjectCount();
    frames(1);
    EXPECT_EQ(second->fired, 0);
    EXPECT_EQ(CCObject::liveObjectCount(), before - 3) << "the first target and both timers are freed after the tick";
    second->release();
}

TEST_F(SchedulerTest, TimersAddedDuringATickFirstRunOnTheNextTick)
{
    struct Adder : CCNode {
        Counter* counter = nullptr;
        void add(ccTime)
        {
            CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(Counter::tick), counter, 0, false);
            // Unscheduling itself makes the adder run once, so the counter is scheduled a single
            // time.
            CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
        }
    };
    auto* adder = new Adder();
    Counter* counter = Counter::make();
    counter->retain();
    adder->counter = counter;
    scheduler()->scheduleSelector(schedule_selector(Adder::add), adder, 0, false);
    adder->release(); // held by the scheduler until it unschedules itself
    frames(1);
    // The new timer has interval 0 and would have fired at once had it joined the running tick.
    EXPECT_EQ(counter->fired, 0);
    frames(1);
    EXPECT_EQ(counter->fired, 1);
    scheduler()->unscheduleAllSelectorsForTarget(counter);
    counter->release();
}

TEST_F(SchedulerTest, UpdatesRunByPriorityAndPausedTargetsWait)
{
    std::vector<int> order;
    Counter* targets[3] = {Counter::make(), Counter::make(), Counter::make()};
    const int priorities[3] = {5, -1, 0};
    for (int i = 0; i < 3; ++i) {
        targets[i]->order = &order;
        // The name is the priority itself, so the recorded order reads directly as priorities,
        // lowest first.
        targets[i]->name = priorities[i];
        scheduler()->scheduleUpdateForTarget(targets[i], priorities[i], false);
    }
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 5}));

    order.clear();
    // Pauses the target with priority -1. It stays scheduled but drops out of the order until it
    // is resumed.
    scheduler()->pauseTarget(targets[1]);
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 5}));
    scheduler()->resumeTarget(targets[1]);
    // The targets write to a local vector, so they must leave the scheduler before the test
    // returns.
    for (Counter* target : targets)
        scheduler()->unscheduleUpdateForTarget(target);
}

// A scheduler of the kind the program installs: timers whose repeat field is
// false go after their first firing.
class OneShotScheduler : public CCScheduler {
protected:
    void updateTimer(CCObject* target, CCTimer* timer, ccTime dt) override
    {
        // step has to come first: it moves the timer on and tells whether it fired. With the
        // operands swapped, a repeating timer would end the test early and would not advance.
        if (timer->step(dt) && !timer->getRepeat())
            unscheduleSelector(timer->getSelector(), target);
    }
};

TEST_F(SchedulerTest, AnInstalledSchedulerCanDropOneShotTimersAndStillRunsActions)
{
    CCScheduler::setSharedScheduler(new OneShotScheduler());
    Counter* counter = Counter::make();
    counter->retain();
    scheduler()->scheduleSelector(schedule_selector(Counter::tick), counter, 0, false, false);
    CCNode* mover = runLayer(CCLayer::node());
    mover->runAction(CCMoveBy::actionWithDuration(1, ccp(8, 0)));
    frames(3, 0.25f);
    EXPECT_EQ(counter->fired, 1);
    // The first frame starts the action at 0 and the next two add 0.25 each, so half of the 8
    // units are done.
    EXPECT_EQ(mover->getPosition().x, 4);
    counter->release();
    // The running scene is torn down while the scheduler it registered with is still installed;
    // after that the scheduler is taken out, so later tests do not inherit it.
    CCDirector::sharedDirector()->purgeDirector();
    CCScheduler::setSharedScheduler(nullptr);
}

} // namespace
} // namespace enginetest
