// MltSafeQueue: a serial queue that its own blocks can use without deadlocking.

#include "MltSafeQueue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class Journal
{
public:
    void add(const std::string &entry)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        entries_.push_back(entry);
    }
    std::vector<std::string> entries()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

TEST(SafeQueue, BlocksRunInOrderOnTheQueueThread)
{
    MltSafeQueue queue("safe-queue-test");
    EXPECT_EQ(queue.queueLabel(), "safe-queue-test");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 50; ++i)
        queue.runAsynchronously([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    bool current = false;
    queue.runSynchronously([&] { current = queue.isCurrent(); });
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(threads.front(), threads.back());
}

TEST(SafeQueue, NestedCallsFromTheQueueRunInline)
{
    MltSafeQueue queue;
    Journal journal;
    queue.runSynchronously([&] {
        journal.add("outer");
        queue.runSynchronously([&] { journal.add("nested sync"); });
        queue.runAsynchronously([&] { journal.add("nested async"); });
        journal.add("outer end");
    });
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"outer", "nested sync", "nested async", "outer end"}));
}

TEST(SafeQueue, AnotherQueueInsideABlockIsNotCurrent)
{
    MltSafeQueue first("first");
    MltSafeQueue second("second");
    bool firstCurrent = true;
    bool secondCurrent = false;
    bool firstAgain = false;
    first.runSynchronously([&] {
        second.runSynchronously([&] {
            firstCurrent = first.isCurrent();
            secondCurrent = second.isCurrent();
        });
        firstAgain = first.isCurrent();
    });
    EXPECT_FALSE(firstCurrent);
    EXPECT_TRUE(secondCurrent);
    EXPECT_TRUE(firstAgain);
}

TEST(SafeQueue, DefaultLabelNamesTheObject)
{
    MltSafeQueue queue;
    char expected[64];
    snprintf(expected, sizeof expected, "com.mediaeditor.safequeue.%p", static_cast<void *>(&queue));
    EXPECT_EQ(queue.queueLabel(), expected);
    queue.setBlockCount(7);
    EXPECT_EQ(queue.blockCount(), 7);
}

TEST(SafeQueue, DestructionRunsTheBlocksAlreadyQueued)
{
    int ran = 0;
    {
        MltSafeQueue queue("draining");
        for (int i = 0; i < 20; ++i)
            queue.runAsynchronously([&ran] { ++ran; });
    }
    EXPECT_EQ(ran, 20);
}

} // namespace
