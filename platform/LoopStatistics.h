#pragma once

// Counters of the main loop, for judging what it costs: turns, presented game
// frames and, per presented frame, the time from the worker's copy into its
// buffer to the end of the buffer swap that shows it. A report covers the time
// since the previous one and starts the next period. Main thread only, but
// `requestReport` may be called from a signal handler.

#include <cstdint>
#include <string>
#include <vector>

class LoopStatistics {
public:
    // At most this many frame delays are kept per period (about 9 minutes at
    // 30 frames a second); later frames are counted but not timed.
    static constexpr size_t kMaxDelays = 16384;

    explicit LoopStatistics(int64_t startNs = 0) : periodStart_(startNs) {}

    void countTurn() { ++turns_; }
    // A frame written at `writtenNs` was shown by the swap that ended at
    // `swappedNs` (both on the monotonic clock); writtenNs 0 is untimed.
    void countPresentedFrame(int64_t writtenNs, int64_t swappedNs);

    // "main loop: 1234 turns and 150 frames in 5.00 s: 246.8 turns/s,
    // 30.0 frames/s; write to swap: median 8.1 ms, 99th percentile 14.2 ms",
    // then a new period begins at nowNs.
    std::string report(int64_t nowNs);

    int64_t turns() const { return turns_; }

    // A report was asked for (SIGUSR1); cleared by the call that sees it.
    static void requestReport();
    static bool takeReportRequest();
    // SIGUSR1 asks for a report at the loop's next turn.
    static void installReportSignal();

private:
    int64_t periodStart_;
    int64_t turns_ = 0;
    int64_t frames_ = 0;
    std::vector<int64_t> delays_;
};

// The monotonic clock in nanoseconds (the clock the frame stamps use).
int64_t monotonicNanoseconds();
