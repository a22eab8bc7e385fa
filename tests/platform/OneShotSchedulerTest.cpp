/*
 * Checks when the scheduler calls one-shot selectors, what happens when a selector is scheduled
 * twice or from inside a call, and who keeps the target alive. A Probe notes the fixture's frame
 * number on each call, and run() raises that number just before each tick, so the first tick after
 * scheduling is frame 1.
 */
#include "EngineFixture.h"

#include <vector>

namespace platformtest {
namespace {

using namespace cocos2d;

// Notes the frame of every call of its selectors; can schedule itself again
// (one-shot) from its own call, or schedule its other selector.
class Probe : public CCNode {
public:
    static Probe* make()
    {
        auto* probe = new Probe();
        probe->autorelease();
        return probe;
    }
    void fire(ccTime elapsed)
    {
        // Read unchecked, so frame must point at a counter before the first tick.
        calls.push_back(*frame);
        elapsedSeen.push_back(elapsed);
        if (rescheduleTimes > 0) {
            // Counted down before scheduling again, so a start value of 2 gives three calls in
            // all.
            --rescheduleTimes;
            // The last argument is the repeat flag; false makes the timer one-shot.
            CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(Probe::fire), this, 0, false, false);
        }
        if (scheduleLater) {
            scheduleLater = false;
            CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(Probe::later), this, 0, false, false);
        }
    }
    void later(ccTime) { laterCalls.push_back(*frame); }

    const int* frame = nullptr;
    std::vector<int> calls;
    std::vector<ccTime> elapsedSeen;
    std::vector<int> laterCalls;
    int rescheduleTimes = 0;
    bool scheduleLater = false;
};

class OneShotSchedulerTest : public EngineFixture {
protected:
    void TearDown() override
    {
        // Gives back the reference that probe() took.
        for (Probe* p : probes) {
            p->release();
        }
        EngineFixture::TearDown();
    }
    // Kept alive by the test: a one-shot timer lets go of its target.
    Probe* probe()
    {
        Probe* p = Probe::make();
        p->retain();
        p->frame = &frame;
        probes.push_back(p);
        return p;
    }
    void run(int count, ccTime dt = 0.125f)
    {
        for (int i = 0; i < count; ++i) {
            ++frame;
            frames(1, dt);
        }
    }
    int frame = 0;
    std::vector<Probe*> probes;
};

// The elapsed time grows in whole ticks and can pass the interval: with 0.3 and ticks of 0.125 the
// frames see 0, 0.125, 0.25 and 0.375, so the call comes at frame 4 with 0.375. The tick lengths
// are exact in binary, which lets the sums be compared for equality.
struct OneShotCase {
    ccTime interval;
    ccTime dt;
    int firesAtFrame;
    ccTime elapsed;
};

TEST_F(OneShotSchedulerTest, FiresOnceAtTheFirstTickPastItsInterval)
{
    // The first tick only starts the clock (elapsed 0).
    const OneShotCase cases[] = {
        {0, 0.125f, 1, 0},
        {0.25f, 0.125f, 3, 0.25f},
        {0.3f, 0.125f, 4, 0.375f},
        {1, 0.5f, 3, 1},
    };
    for (const OneShotCase& c : cases) {
        frame = 0;
        Probe* p = probe();
        scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, c.interval, false, false);
        run(8, c.dt);
        EXPECT_EQ(p->calls, std::vector<int>{c.firesAtFrame}) << "interval " << c.interval;
        EXPECT_EQ(p->elapsedSeen, std::vector<ccTime>{c.elapsed}) << "interval " << c.interval;
        EXPECT_FALSE(scheduler()->isScheduled(schedule_selector(Probe::fire), p));
    }
}

TEST_F(OneShotSchedulerTest, RepeatingTimersStillRepeat)
{
    Probe* p = probe();
    scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, 0, false, true);
    run(3);
    EXPECT_EQ(p->calls, (std::vector<int>{1, 2, 3}));
    // A repeating timer does not end by itself, so it is taken out by hand.
    scheduler()->unscheduleAllSelectorsForTarget(p);
}

TEST_F(OneShotSchedulerTest, SchedulingAgainBeforeItFiredOnlyChangesTheInterval)
{
    Probe* p = probe();
    scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, 10, false, false);
    // Repeat stays false: the timer already exists.
    scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, 0, false, true);
    run(4);
    // A call at frame 1 shows that interval 0 replaced 10; the lack of further calls shows that
    // the new repeat flag was not taken over.
    EXPECT_EQ(p->calls, std::vector<int>{1});
}

TEST_F(OneShotSchedulerTest, ASelectorSchedulingItselfAgainFiresOnTheNextTick)
{
    Probe* p = probe();
    p->rescheduleTimes = 2;
    scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, 0, false, false);
    run(6);
    EXPECT_EQ(p->calls, (std::vector<int>{1, 2, 3}));
}

TEST_F(OneShotSchedulerTest, ATimerAddedDuringATickFiresOnceFromTheNextTick)
{
    Probe* p = probe();
    p->scheduleLater = true;
    scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, 0, false, false);
    run(4);
    EXPECT_EQ(p->calls, std::vector<int>{1});
    // The timer is added during frame 1 and has interval 0, yet its first call comes at frame 2.
    EXPECT_EQ(p->laterCalls, std::vector<int>{2});
}

TEST_F(OneShotSchedulerTest, TheSchedulerAloneKeepsTheTargetAliveThroughItsCall)
{
    // Freed after the tick in which its only timer fired.
    Probe* p = Probe::make();
    p->frame = &frame;
    scheduler()->scheduleSelector(schedule_selector(Probe::fire), p, 0, false, false);
    // Empties the autorelease pool and with it the reference from make(), so the count below is
    // taken when only the scheduler holds the probe.
    CCPoolManager::getInstance()->finalize();
    const int before = CCObject::liveObjectCount();
    run(1);
    EXPECT_EQ(CCObject::liveObjectCount(), before - 2) << "the target and its timer";
}

} // namespace
} // namespace platformtest
