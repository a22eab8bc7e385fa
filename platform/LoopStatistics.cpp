/*
 * Gathers the main loop's turn, frame and delay figures for one period and formats them as a
 * single line, which also resets them for the next period. The request flag is separate from those
 * counters and shared by the whole process: SIGUSR1 or requestReport raises it and
 * takeReportRequest lowers it, so the handler itself does no formatting.
 */
#include "LoopStatistics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> reportRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onReportSignal(int) { reportRequested.store(true); }

// The delay at fraction `at` (0..1) of the sorted delays, in milliseconds.
double percentileMs(const std::vector<int64_t>& sorted, double at)
{
    // Without this exit, size() - 1 below would wrap around for an empty list.
    if (sorted.empty()) {
        return 0;
    }
    // With 10 delays, 0.5 gives index 5 and 0.99 gives 9.9, cut to 9; the min keeps `at` = 1 from
    // indexing past the end.
    size_t index = std::min(sorted.size() - 1, static_cast<size_t>(at * static_cast<double>(sorted.size())));
    return static_cast<double>(sorted[index]) / 1e6;
}

} // namespace

int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LoopStatistics::countPresentedFrame(int64_t writtenNs, int64_t swappedNs)
{
    ++frames_;
    if (writtenNs > 0 && swappedNs >= writtenNs && delays_.size() < kMaxDelays) {
        delays_.push_back(swappedNs - writtenNs);
    }
}

std::string LoopStatistics::report(int64_t nowNs)
{
    // At least 1 ns, so the rates below never divide by zero.
    double seconds = static_cast<double>(std::max<int64_t>(nowNs - periodStart_, 1)) / 1e9;
    // percentileMs needs ascending order; losing the arrival order is harmless because the list is
    // cleared below.
    std::sort(delays_.begin(), delays_.end());
    char line[256];
    std::snprintf(line, sizeof line,
                  "main loop: %lld turns and %lld frames in %.2f s: %.1f turns/s, %.1f frames/s; write to swap: "
                  "median %.1f ms, 99th percentile %.1f ms",
                  static_cast<long long>(turns_), static_cast<long long>(frames_), seconds,
                  static_cast<double>(turns_) / seconds, static_cast<double>(frames_) / seconds,
                  percentileMs(delays_, 0.5), percentileMs(delays_, 0.99));
    periodStart_ = nowNs;
    turns_ = 0;
    frames_ = 0;
    delays_.clear();
    return line;
}

void LoopStatistics::requestReport()
{
    reportRequested.store(true);
}

bool LoopStatistics::takeReportRequest()
{
    // Reading and clearing are one atomic step, so a request arriving in between is not lost.
    return reportRequested.exchange(false);
}

void LoopStatistics::installReportSignal()
{
    struct sigaction action {};
    action.sa_handler = onReportSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}
