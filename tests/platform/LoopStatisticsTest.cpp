// The main loop's counters: what a report says, and that each report covers
// only the time since the one before.
#include "LoopStatistics.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMillisecond = 1000000;

TEST(LoopStatistics, AReportGivesRatesAndTheDelaysMedianAndNinetyNinthPercentileThenStartsAgain)
{
    LoopStatistics statistics(1000 * kMillisecond);
    for (int i = 0; i < 500; ++i) {
        statistics.countTurn();
    }
    // 100 timed frames, delays 1..100 ms, and a director frame (untimed).
    for (int64_t delay = 100; delay >= 1; --delay) {
        statistics.countPresentedFrame(5000 * kMillisecond, 5000 * kMillisecond + delay * kMillisecond);
    }
    statistics.countPresentedFrame(0, 0);
    EXPECT_EQ(statistics.report(3000 * kMillisecond),
              "main loop: 500 turns and 101 frames in 2.00 s: 250.0 turns/s, 50.5 frames/s; write to swap: median "
              "51.0 ms, 99th percentile 100.0 ms");
    statistics.countTurn();
    EXPECT_EQ(statistics.report(4000 * kMillisecond),
              "main loop: 1 turns and 0 frames in 1.00 s: 1.0 turns/s, 0.0 frames/s; write to swap: median 0.0 ms, "
              "99th percentile 0.0 ms");
}

TEST(LoopStatistics, AReportRequestIsTakenOnce)
{
    EXPECT_FALSE(LoopStatistics::takeReportRequest());
    LoopStatistics::requestReport();
    EXPECT_TRUE(LoopStatistics::takeReportRequest());
    EXPECT_FALSE(LoopStatistics::takeReportRequest());
}

} // namespace
