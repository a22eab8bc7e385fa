/*
 * Puts the Win32 timing calls on one replaceable clock, which they reach through activeClock.
 * Unless another is installed, that is the system's monotonic clock, which setting the time of day
 * does not move.
 */
#include "Win32Desktop.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

class SystemClock : public win32::Clock {
public:
    int64_t nanoseconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    }

    void sleep(uint32_t milliseconds) override
    {
        if (milliseconds == 0) {
            sched_yield();
            return;
        }
        timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
        // A signal can cut the sleep short; nanosleep then stores the remaining time in wait, and
        // the loop sleeps on for just that.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
};

SystemClock systemClock;
std::unique_ptr<win32::Clock> installedClock;
std::atomic<win32::Clock*> currentClock{&systemClock};

win32::Clock& activeClock()
{
    return *currentClock.load(std::memory_order_acquire);
}

} // namespace

void win32::installClock(std::unique_ptr<Clock> clock)
{
    // The pointer moves on before the assignment below destroys the previous clock, so it does not
    // point at a dead object.
    currentClock.store(clock ? clock.get() : &systemClock, std::memory_order_release);
    installedClock = std::move(clock);
}

int64_t win32::clockNanoseconds()
{
    return activeClock().nanoseconds();
}

void win32::clockSleep(uint32_t milliseconds)
{
    activeClock().sleep(milliseconds);
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) {
        return FALSE;
    }
    // Has to match the counter, which counts nanoseconds.
    frequency->QuadPart = kNanosecondsPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr) {
        return FALSE;
    }
    count->QuadPart = activeClock().nanoseconds();
    return TRUE;
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, so the count returns to 0 after 4294967296 ms, about 49.7 days.
    return static_cast<DWORD>(static_cast<uint64_t>(activeClock().nanoseconds() / 1000000));
}

void Sleep(DWORD milliseconds)
{
    activeClock().sleep(milliseconds);
}
