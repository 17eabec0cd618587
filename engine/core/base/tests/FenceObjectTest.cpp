#include "base/FenceObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(FenceObject, UnsignalledFenceTimesOut)
{
    tarvo::FenceObject fence;
    EXPECT_FALSE(fence.Wait(0));
    EXPECT_FALSE(fence.Wait(1));
    EXPECT_EQ(0, fence.IsSignaled());
    EXPECT_FALSE(fence.IsCompleted());
    EXPECT_FALSE(fence.IsErrored());
    EXPECT_EQ(0, fence.GetError());
}

TEST(FenceObject, FirstSignalWins)
{
    const struct
    {
        int first;
        int second;
        bool completed;
    } cases[] = {{0, -89, true}, {42, 7, true}, {-89, 0, false}, {-1, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        tarvo::FenceObject fence;
        fence.Signal(c.first);
        fence.Signal(c.second);
        EXPECT_TRUE(fence.Wait(0));
        EXPECT_NE(0, fence.IsSignaled());
        EXPECT_EQ(c.first, fence.GetError());
        EXPECT_EQ(c.completed, fence.IsCompleted());
        EXPECT_EQ(!c.completed, fence.IsErrored());
    }
}

TEST(FenceObject, SignalWakesEveryWaiterOnOtherThreads)
{
    tarvo::FenceObject fence;
    // Unlimited, and a time-out so large that a naive deadline would overflow the clock.
    const int64_t timeouts[] = {-1, -1, std::numeric_limits<int64_t>::max(), -1000};
    std::latch started(std::size(timeouts) + 1);
    std::vector<int> results(std::size(timeouts), 0);
    std::vector<std::thread> waiters;
    for (size_t i = 0; i < std::size(timeouts); ++i)
        waiters.emplace_back([&, i] {
            started.arrive_and_wait();
            results[i] = fence.Wait(timeouts[i]) ? fence.GetError() : -1000;
        });
    started.arrive_and_wait();
    fence.Signal(7);
    for (auto& waiter : waiters)
        waiter.join();
    for (int result : results)
        EXPECT_EQ(7, result);
}

} // namespace
