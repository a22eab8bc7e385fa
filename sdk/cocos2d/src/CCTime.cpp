/*
 * Provides wall-clock time and the difference between two times.
 */
#include "CCTime.h"

#include <sys/time.h>

namespace cocos2d {

int CCTime::gettimeofdayCocos2d(cc_timeval* tp, void* tzp)
{
    (void)tzp;
    if (!tp)
        return -1;
    timeval now;
    gettimeofday(&now, nullptr);
    tp->tv_sec = now.tv_sec;
    tp->tv_usec = now.tv_usec;
    return 0;
}

void CCTime::timersubCocos2d(cc_timeval* out, const cc_timeval* start, const cc_timeval* end)
{
    if (!out || !start || !end)
        return;
    out->tv_sec = end->tv_sec - start->tv_sec;
    out->tv_usec = end->tv_usec - start->tv_usec;
    // Borrows a second to keep microseconds non-negative: 1 s 900000 to 3 s 100000 gives 2 s
    // -800000, then 1 s 200000.
    if (out->tv_usec < 0) {
        out->tv_usec += 1000000;
        --out->tv_sec;
    }
}

} // namespace cocos2d
