#pragma once

#include <cstdint>

// The time source of the game state and the sleep of its frame pacing. The
// default reads the monotonic clock and really sleeps; tools and tests install
// their own, so that time-based rules run without waiting and give the same
// result on every run.
class QmClock {
public:
    virtual ~QmClock() = default;
    // Seconds since an arbitrary fixed point; never goes back.
    virtual double nowSeconds() = 0;
    virtual void sleepMilliseconds(int64_t milliseconds) = 0;
};

// Installs a clock (not owned; it must outlive its use); null restores the
// monotonic clock.
void setGameClock(QmClock* clock);
QmClock& gameClock();

// The game state's clock, in seconds.
double nowSeconds();
