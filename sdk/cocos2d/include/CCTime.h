#pragma once

namespace cocos2d {

struct cc_timeval {
    long tv_sec;
    long tv_usec;
};

// The wall clock.
class CCTime {
public:
    static int gettimeofdayCocos2d(cc_timeval* tp, void* tzp);
    // out := end - start.
    static void timersubCocos2d(cc_timeval* out, const cc_timeval* start, const cc_timeval* end);
};

} // namespace cocos2d
