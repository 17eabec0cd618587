#ifndef TARVO_BASE_TASK_QUEUE_TASK_BASE_H
#define TARVO_BASE_TASK_QUEUE_TASK_BASE_H

#include "FenceObject.h"

#include <cstdint>
#include <functional>

namespace tarvo::base {

// A unit of work for a TaskQueue: an entry function and the fence that reports its
// result. Handled through shared pointers; derive from it to carry more state.
//
// Result values: the entry's own value, or -89 when the task was aborted (before it ran,
// or while it ran). A task destroyed before it was signalled aborts itself, so nobody
// waits forever on a task that was dropped.
class TaskQueueTaskBase
{
public:
    static constexpr int kAborted = -89;

    explicit TaskQueueTaskBase(std::function<int()> entry = {});
    virtual ~TaskQueueTaskBase();

    TaskQueueTaskBase(const TaskQueueTaskBase&) = delete;
    TaskQueueTaskBase& operator=(const TaskQueueTaskBase&) = delete;

    // Replaces the entry; meant for before the task is queued.
    void SetEntry(std::function<int()> entry);

    // Runs the entry on the calling thread: 0 without an entry, -1 when the task was or
    // got aborted, else the entry's value. Does not signal the fence; the caller does.
    int Run();
    // Safe from any thread at any time. A queued task is signalled with -89 at once; a
    // running one when its entry returns.
    void Abort();

    void Signal(int value);
    bool Wait(int64_t timeout);
    int IsSignaled();
    bool IsCompleted();
    bool IsErrored();
    // The value the task was signalled with, 0 before.
    int GetError();

private:
    // Sets the running flag unless the task is aborted (then clears it); false when aborted.
    bool SetRunning(int32_t running);
    int FinishAborted();

    FenceObject fence_; // its mutex also guards running_ and aborted_
    std::function<int()> entry_;
    int32_t running_ = 0;
    int32_t aborted_ = 0;
};

} // namespace tarvo::base

#endif
