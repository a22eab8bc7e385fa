/*
 * Holds one process-wide clock pointer, initially the steady_clock implementation, and looks it up
 * on every call, so a clock passed to setGameClock counts from the next reading on.
 */
#include "QmClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class MonotonicClock : public QmClock {
public:
    double nowSeconds() override
    {
        auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double>(sinceStart).count();
    }
    void sleepMilliseconds(int64_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

MonotonicClock monotonicClock;
// Atomic, so replacing the clock does not race with a reading on another thread.
std::atomic<QmClock*> installedClock{&monotonicClock};

} // namespace

void setGameClock(QmClock* clock)
{
    installedClock.store(clock ? clock : &monotonicClock);
}

QmClock& gameClock()
{
    return *installedClock.load();
}

double nowSeconds()
{
    return gameClock().nowSeconds();
}
