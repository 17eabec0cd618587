#ifndef TARVO_BASE_TASK_QUEUE_H
#define TARVO_BASE_TASK_QUEUE_H

#include "TaskQueueTaskBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace tarvo::base {

// A named serial queue: one worker thread runs the queued tasks one at a time, urgent
// tasks (non-zero priority) before normal ones, each list in submission order.
//
// A stopped queue refuses new tasks but its worker still drains what was queued, unless
// the on-stop function removed or aborted it. The steal and on-stop functions run with
// the queue's mutex held: they may edit the lists, abort tasks and call
// StopAsyncLocked, but no other operation of the same queue.
class TaskQueue
{
public:
    using TaskPtr = std::shared_ptr<TaskQueueTaskBase>;
    using TaskList = std::list<TaskPtr>;
    using StealFunction = std::function<void(TaskList& urgent, TaskList& normal, TaskPtr current)>;
    using OnStopFunction = std::function<void(TaskList& urgent, TaskList& normal)>;

    explicit TaskQueue(const std::string& name);
    ~TaskQueue();

    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Starts the worker; on a running queue the old worker drains and ends first.
    void Start();
    void StopAsync();
    // StopAsync for a caller already holding the queue's mutex (a steal or on-stop function).
    void StopAsyncLocked();
    void StopSync();

    // Null (and nothing created) when the queue is not running.
    TaskPtr RunAsyncTask(std::function<int()> fn, int priority);
    // 0 when queued; -1 when the queue is not running, after aborting the task (-89).
    template <class T>
    int RunAsyncTask(std::shared_ptr<T> task, int priority)
    {
        static_assert(std::is_base_of_v<TaskQueueTaskBase, T>, "tasks derive from TaskQueueTaskBase");
        return Submit(std::move(task), priority);
    }

    // Run the task on the queue and block until it is signalled; always 0, the task's
    // result is on its fence. Called from the queue's own worker, the task runs inline.
    int RunSyncTask(std::function<int()> fn);
    template <class T>
    int RunSyncTask(std::shared_ptr<T> task)
    {
        static_assert(std::is_base_of_v<TaskQueueTaskBase, T>, "tasks derive from TaskQueueTaskBase");
        return RunAndWait(std::move(task));
    }

    // Lets fn edit the pending lists (remove, reorder, abort) while the queue runs; does
    // nothing on a stopped queue.
    void StealTaskQueue(StealFunction fn);
    // Called once by the worker when it sees the queue stopped, before it drains.
    void SetOnStopFunction(OnStopFunction fn);

private:
    int Submit(TaskPtr task, int priority);
    void EnqueueLocked(TaskPtr task, int priority);
    int RunAndWait(TaskPtr task);
    void WorkerLoop();
    bool TakeNextLocked(TaskPtr& task);
    static void Execute(const TaskPtr& task);

    std::thread worker_;
    const std::string name_;
    // Read without the mutex by RunSyncTask to spot a call from the worker itself.
    std::atomic<void*> worker_thread_id_{nullptr};
    std::mutex mutex_;
    int32_t running_ = 0;
    std::condition_variable condition_;
    TaskList urgent_;
    TaskList normal_;
    TaskPtr current_;
    OnStopFunction on_stop_;
};

} // namespace tarvo::base

#endif
