#include "EventTracker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(EventTrackerTest, APathIsNewOnlyTheFirstTime)
{
    EXPECT_TRUE(EventTracker::insertPath(QStringLiteral("/clips/a.mp4")));
    EXPECT_FALSE(EventTracker::insertPath(QStringLiteral("/clips/a.mp4")));
    EXPECT_TRUE(EventTracker::insertPath(QStringLiteral("/clips/A.mp4")));
    EXPECT_FALSE(EventTracker::insertPath(QStringLiteral("/clips/A.mp4")));
}

TEST(EventTrackerTest, ThreadsOfferingOnePathGetOneFirstTime)
{
    std::atomic<int> first{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&first] {
            for (int i = 0; i < 200; ++i)
                first += EventTracker::insertPath(QStringLiteral("/clips/%1.mp4").arg(i)) ? 1 : 0;
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(first.load(), 200);
}

} // namespace
