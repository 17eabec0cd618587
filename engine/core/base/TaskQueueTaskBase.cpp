#include "TaskQueueTaskBase.h"

#include <mutex>

namespace tarvo::base {

TaskQueueTaskBase::TaskQueueTaskBase(std::function<int()> entry)
    : entry_(std::move(entry))
{
}

TaskQueueTaskBase::~TaskQueueTaskBase()
{
    if (!fence_.IsSignaled())
        Abort();
}

void TaskQueueTaskBase::SetEntry(std::function<int()> entry)
{
    entry_ = std::move(entry);
}

int TaskQueueTaskBase::Run()
{
    if (!entry_)
        return 0;
    if (!SetRunning(1))
        return FinishAborted();
    const int result = entry_();
    if (!SetRunning(0))
        return FinishAborted();
    return result;
}

bool TaskQueueTaskBase::SetRunning(int32_t running)
{
    std::lock_guard<std::mutex> lock(*fence_.GetMutex());
    running_ = aborted_ ? 0 : running;
    return !aborted_;
}

int TaskQueueTaskBase::FinishAborted()
{
    // Not running any more, so this signals -89 now.
    Abort();
    return -1;
}

void TaskQueueTaskBase::Abort()
{
    {
        std::lock_guard<std::mutex> lock(*fence_.GetMutex());
        aborted_ = 1;
        if (running_)
            return;
    }
    fence_.Signal(kAborted);
}

void TaskQueueTaskBase::Signal(int value)
{
    fence_.Signal(value);
}

bool TaskQueueTaskBase::Wait(int64_t timeout)
{
    return fence_.Wait(timeout);
}

int TaskQueueTaskBase::IsSignaled()
{
    return fence_.IsSignaled();
}

bool TaskQueueTaskBase::IsCompleted()
{
    return fence_.IsCompleted();
}

bool TaskQueueTaskBase::IsErrored()
{
    return fence_.IsErrored();
}

int TaskQueueTaskBase::GetError()
{
    return fence_.GetError();
}

} // namespace tarvo::base
