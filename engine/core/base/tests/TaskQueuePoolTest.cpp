#include "base/TaskQueuePool.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

using tarvo::base::TaskQueue;
using tarvo::base::TaskQueuePool;

bool Runs(TaskQueue& queue)
{
    bool ran = false;
    queue.RunSyncTask([&] {
        ran = true;
        return 0;
    });
    return ran;
}

TEST(TaskQueuePool, OneRunningQueuePerName)
{
    TaskQueuePool pool;
    const auto decode = pool.GetTaskQueue("decode");
    ASSERT_NE(nullptr, decode);
    EXPECT_EQ(decode, pool.GetTaskQueue("decode"));
    EXPECT_NE(decode, pool.GetTaskQueue("audio"));
    EXPECT_TRUE(Runs(*decode));
}

TEST(TaskQueuePool, RefreshStopsQueuesAndHandsOutNewOnes)
{
    TaskQueuePool pool;
    const auto old_queue = pool.GetTaskQueue("decode");
    pool.RefreshPool();
    EXPECT_EQ(nullptr, old_queue->RunAsyncTask([] { return 0; }, 0));

    const auto new_queue = pool.GetTaskQueue("decode");
    EXPECT_NE(old_queue, new_queue);
    EXPECT_TRUE(Runs(*new_queue));
}

TEST(TaskQueuePool, ConcurrentRequestsShareOneQueue)
{
    TaskQueuePool pool;
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::shared_ptr<TaskQueue>> queues(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            queues[i] = pool.GetTaskQueue("shared");
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& queue : queues)
        EXPECT_EQ(queues[0], queue);
}

} // namespace
