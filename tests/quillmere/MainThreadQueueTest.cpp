/*
 * Checks that work posted to the main-thread queue runs in order, and that the screen metrics keep
 * their first values.
 */
#include "QmMainThreadQueue.h"
#include "ScreenMetrics.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MainThreadQueue, RunsPostedWorkInOrderAndDefersWorkPostedMeanwhile)
{
    QmMainThreadQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([&] {
        ran.push_back(2);
        queue.post([&] { ran.push_back(3); });
    });
    // The return value counts the work run by this call. The item posted by the second one waits,
    // so the calls return 2, then 1, then 0.
    EXPECT_EQ(queue.runPending(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.runPending(), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.runPending(), 0);
}

TEST(ScreenMetrics, TheFirstInitialiserWins)
{
    // Other tests of this process may have initialised the metrics already;
    // either way a later call changes nothing.
    initScreenMetrics(1920, 1080);
    const ScreenMetrics before = screenMetrics();
    EXPECT_FALSE(initScreenMetrics(1024, 768));
    EXPECT_EQ(screenMetrics().windowWidth, before.windowWidth);
    EXPECT_EQ(screenMetrics().designWidth, 1024);
    EXPECT_EQ(screenMetrics().designHeight, 768);
}
