#include "base/FenceObject.h"
#include "base/PlatformUtils.h"
#include "base/TaskQueue.h"
#include "base/TaskQueueTaskBase.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tarvo::FenceObject;
using tarvo::base::TaskQueue;
using tarvo::base::TaskQueueTaskBase;
using TaskPtr = TaskQueue::TaskPtr;

constexpr int kAborted = -89;

TEST(TaskQueueTaskBase, EmptyEntryRunsAsZero)
{
    TaskQueueTaskBase task;
    EXPECT_EQ(0, task.Run());
    EXPECT_EQ(0, task.IsSignaled());
}

TEST(TaskQueueTaskBase, AbortBeforeRunSignalsAtOnceAndSkipsEntry)
{
    bool called = false;
    TaskQueueTaskBase task([&] {
        called = true;
        return 1;
    });
    task.Abort();
    EXPECT_TRUE(task.Wait(0));
    EXPECT_EQ(kAborted, task.GetError());
    EXPECT_TRUE(task.IsErrored());
    EXPECT_EQ(-1, task.Run());
    EXPECT_FALSE(called);
}

TEST(TaskQueueTaskBase, AbortWhileRunningSignalsWhenEntryReturns)
{
    FenceObject started;
    FenceObject release;
    TaskQueueTaskBase task([&] {
        started.Signal(0);
        release.Wait(-1);
        return 5;
    });
    int result = 0;
    std::thread runner([&] { result = task.Run(); });
    started.Wait(-1);
    task.Abort();
    // The entry is still inside: no result yet.
    EXPECT_EQ(0, task.IsSignaled());
    release.Signal(0);
    runner.join();
    EXPECT_EQ(-1, result);
    EXPECT_EQ(kAborted, task.GetError());
    EXPECT_TRUE(task.IsErrored());
    EXPECT_FALSE(task.IsCompleted());
}

// A derived task as the engine's frame tasks are.
struct FrameTask : TaskQueueTaskBase
{
    explicit FrameTask(int frame)
        : TaskQueueTaskBase([this] { return this->frame * 2; }),
          frame(frame)
    {
    }
    int frame;
};

// A started queue whose worker can be held inside a task, so that later submissions
// line up behind it deterministically.
class TaskQueueTest : public testing::Test
{
protected:
    void SetUp() override { queue_.Start(); }

    void HoldWorker()
    {
        auto entered = std::make_shared<FenceObject>();
        held_ = queue_.RunAsyncTask(
            [this, entered] {
                entered->Signal(0);
                gate_.Wait(-1);
                return 0;
            },
            0);
        ASSERT_NE(nullptr, held_);
        entered->Wait(-1);
    }

    void ReleaseWorker() { gate_.Signal(0); }

    // Runs on the worker only; read after waiting on a later task's fence.
    TaskPtr Record(const std::string& name, int priority)
    {
        return queue_.RunAsyncTask(
            [this, name] {
                order_.push_back(name);
                return 0;
            },
            priority);
    }

    TaskQueue queue_{"tarvo.test.queue"};
    FenceObject gate_;
    TaskPtr held_;
    std::vector<std::string> order_;
};

TEST_F(TaskQueueTest, UrgentTasksJumpAheadEachListInOrder)
{
    HoldWorker();
    Record("n1", 0);
    Record("u1", 1);
    Record("n2", 0);
    Record("u2", -3);
    TaskPtr last = Record("n3", 0);
    ReleaseWorker();
    last->Wait(-1);
    EXPECT_EQ((std::vector<std::string>{"u1", "u2", "n1", "n2", "n3"}), order_);
}

TEST_F(TaskQueueTest, WorkerThreadCarriesTheQueueName)
{
    std::string kernel_name;
    std::string full_name;
    queue_.RunSyncTask([&] {
        char name[16] = "";
        pthread_getname_np(pthread_self(), name, sizeof name);
        kernel_name = name;
        full_name = tarvo::GetThreadName();
        return 0;
    });
    EXPECT_EQ("tarvo.test.queu", kernel_name);
    EXPECT_EQ("tarvo.test.queue", full_name);
}

TEST_F(TaskQueueTest, ResultsArriveOnFences)
{
    auto task = std::make_shared<FrameTask>(21);
    EXPECT_EQ(0, queue_.RunSyncTask(task));
    EXPECT_EQ(42, task->GetError());
    EXPECT_TRUE(task->IsCompleted());

    TaskPtr failing = queue_.RunAsyncTask([] { return -5; }, 0);
    auto empty = std::make_shared<TaskQueueTaskBase>();
    EXPECT_EQ(0, queue_.RunAsyncTask(empty, 0));
    EXPECT_TRUE(empty->Wait(-1));
    EXPECT_TRUE(empty->IsCompleted());
    EXPECT_EQ(0, empty->GetError());
    EXPECT_TRUE(failing->IsErrored());
    EXPECT_EQ(-5, failing->GetError());
}

TEST_F(TaskQueueTest, AbortedQueuedTaskReportsMinus89AndNeverRuns)
{
    HoldWorker();
    std::atomic<bool> called{false};
    TaskPtr task = queue_.RunAsyncTask(
        [&] {
            called = true;
            return 0;
        },
        0);
    task->Abort();
    // Signalled before the worker reaches it.
    EXPECT_TRUE(task->Wait(0));
    EXPECT_EQ(kAborted, task->GetError());
    ReleaseWorker();
    queue_.RunSyncTask([] { return 0; });
    EXPECT_FALSE(called);
}

TEST_F(TaskQueueTest, SyncTaskFromInsideItsQueueRunsInline)
{
    void* outer_thread = nullptr;
    void* inner_thread = nullptr;
    bool inner_done_before_return = false;
    queue_.RunSyncTask([&] {
        outer_thread = tarvo::GetCurrentThreadId();
        bool inner_done = false;
        queue_.RunSyncTask([&] {
            inner_thread = tarvo::GetCurrentThreadId();
            inner_done = true;
            return 0;
        });
        inner_done_before_return = inner_done;
        return 0;
    });
    EXPECT_TRUE(inner_done_before_return);
    EXPECT_EQ(outer_thread, inner_thread);
    EXPECT_NE(tarvo::GetCurrentThreadId(), outer_thread);
}

TEST_F(TaskQueueTest, StoppedQueueRefusesNewTasksButDrainsQueuedOnes)
{
    HoldWorker();
    TaskPtr first = Record("a", 0);
    TaskPtr second = Record("b", 0);
    queue_.StopAsync();

    EXPECT_EQ(nullptr, queue_.RunAsyncTask([] { return 0; }, 0));
    auto refused = std::make_shared<FrameTask>(1);
    EXPECT_EQ(-1, queue_.RunAsyncTask(refused, 1));
    EXPECT_EQ(kAborted, refused->GetError());
    bool sync_called = false;
    EXPECT_EQ(0, queue_.RunSyncTask([&] {
        sync_called = true;
        return 0;
    }));
    EXPECT_FALSE(sync_called);

    ReleaseWorker();
    queue_.StopSync();
    EXPECT_TRUE(first->IsCompleted());
    EXPECT_TRUE(second->IsCompleted());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), order_);
}

TEST_F(TaskQueueTest, OnStopFunctionCanAbortWhatIsQueued)
{
    HoldWorker();
    TaskPtr first = Record("a", 0);
    TaskPtr second = Record("b", 1);
    int calls = 0;
    queue_.SetOnStopFunction([&](TaskQueue::TaskList& urgent, TaskQueue::TaskList& normal) {
        ++calls;
        for (auto* list : {&urgent, &normal})
            for (const TaskPtr& task : *list)
                task->Abort();
    });
    queue_.StopAsync();
    ReleaseWorker();
    queue_.StopSync();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(kAborted, first->GetError());
    EXPECT_EQ(kAborted, second->GetError());
    EXPECT_TRUE(order_.empty());
}

TEST_F(TaskQueueTest, RestartDrainsOldWorkerAndFiresOnStopOnce)
{
    int calls = 0;
    queue_.SetOnStopFunction([&](TaskQueue::TaskList&, TaskQueue::TaskList&) { ++calls; });
    HoldWorker();
    TaskPtr queued = Record("before", 0);
    ReleaseWorker();
    queue_.Start();
    // Start joined the old worker, so it has drained and seen its stop.
    EXPECT_TRUE(queued->IsCompleted());
    EXPECT_EQ(1, calls);

    TaskPtr after = Record("after", 0);
    ASSERT_NE(nullptr, after);
    after->Wait(-1);
    queue_.StopSync();
    EXPECT_EQ(1, calls);
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), order_);
}

TEST_F(TaskQueueTest, StealEditsThePendingLists)
{
    HoldWorker();
    TaskPtr a = Record("a", 0);
    TaskPtr b = Record("b", 0);
    TaskPtr c = Record("c", 0);
    TaskPtr seen_current;
    queue_.StealTaskQueue([&](TaskQueue::TaskList& urgent, TaskQueue::TaskList& normal, TaskPtr current) {
        seen_current = current;
        normal.remove(b);
        b->Abort();
        normal.remove(c);
        urgent.push_back(c);
    });
    EXPECT_EQ(held_, seen_current);
    ReleaseWorker();
    a->Wait(-1);
    EXPECT_EQ((std::vector<std::string>{"c", "a"}), order_);
    EXPECT_EQ(kAborted, b->GetError());
}

TEST_F(TaskQueueTest, StealOnStoppedQueueAndEmptyStealFunction)
{
    EXPECT_THROW(queue_.StealTaskQueue(nullptr), std::bad_function_call);
    // The mutex was released: the queue still works.
    bool ran = false;
    queue_.RunSyncTask([&] {
        ran = true;
        return 0;
    });
    EXPECT_TRUE(ran);

    queue_.StopSync();
    bool called = false;
    queue_.StealTaskQueue([&](TaskQueue::TaskList&, TaskQueue::TaskList&, TaskPtr) { called = true; });
    EXPECT_FALSE(called);
}

TEST(TaskQueue, DestructorDrainsQueuedTasks)
{
    TaskPtr task;
    FenceObject gate;
    {
        TaskQueue queue("");
        queue.Start();
        queue.RunAsyncTask([&] { return gate.Wait(-1) ? 0 : -1; }, 0);
        task = queue.RunAsyncTask([] { return 3; }, 0);
        gate.Signal(0);
    }
    EXPECT_TRUE(task->IsCompleted());
    EXPECT_EQ(3, task->GetError());
}

} // namespace
