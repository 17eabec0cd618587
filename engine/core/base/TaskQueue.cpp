#include "TaskQueue.h"

#include "PlatformUtils.h"

namespace tarvo::base {

TaskQueue::TaskQueue(const std::string& name)
    : name_(name)
{
}

TaskQueue::~TaskQueue()
{
    StopSync();
}

void TaskQueue::Start()
{
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        StopAsyncLocked();
        previous = std::move(worker_);
    }
    if (previous.joinable())
        previous.join();
    // The new worker blocks on the mutex until running_ is set, so it never sees a
    // stopped queue at its start.
    std::lock_guard<std::mutex> lock(mutex_);
    worker_ = std::thread(&TaskQueue::WorkerLoop, this);
    running_ = 1;
}

void TaskQueue::StopAsync()
{
    std::lock_guard<std::mutex> lock(mutex_);
    StopAsyncLocked();
}

void TaskQueue::StopAsyncLocked()
{
    if (!running_)
        return;
    running_ = 0;
    condition_.notify_all();
}

void TaskQueue::StopSync()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        StopAsyncLocked();
        // A task stopping its own queue cannot join its own thread; the worker ends
        // after draining and whoever starts, stops or destroys the queue next joins it.
        if (worker_.get_id() == std::this_thread::get_id())
            return;
        worker = std::move(worker_);
    }
    if (worker.joinable())
        worker.join();
}

TaskQueue::TaskPtr TaskQueue::RunAsyncTask(std::function<int()> fn, int priority)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_)
        return nullptr;
    auto task = std::make_shared<TaskQueueTaskBase>(std::move(fn));
    EnqueueLocked(task, priority);
    return task;
}

int TaskQueue::RunSyncTask(std::function<int()> fn)
{
    return RunAndWait(std::make_shared<TaskQueueTaskBase>(std::move(fn)));
}

int TaskQueue::Submit(TaskPtr task, int priority)
{
    if (!task)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
        task->Abort();
        return -1;
    }
    EnqueueLocked(std::move(task), priority);
    return 0;
}

void TaskQueue::EnqueueLocked(TaskPtr task, int priority)
{
    (priority != 0 ? urgent_ : normal_).push_back(std::move(task));
    condition_.notify_all();
}

int TaskQueue::RunAndWait(TaskPtr task)
{
    if (!task)
        return 0;
    // Waiting for the queue from its own worker would wait forever.
    if (worker_thread_id_.load() == GetCurrentThreadId()) {
        Execute(task);
        return 0;
    }
    Submit(task, 1);
    task->Wait(-1);
    return 0;
}

void TaskQueue::StealTaskQueue(StealFunction fn)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_)
        return;
    fn(urgent_, normal_, current_);
    condition_.notify_all();
}

void TaskQueue::SetOnStopFunction(OnStopFunction fn)
{
    std::lock_guard<std::mutex> lock(mutex_);
    on_stop_ = std::move(fn);
}

void TaskQueue::WorkerLoop()
{
    worker_thread_id_.store(GetCurrentThreadId());
    if (!name_.empty())
        SetThreadName(name_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!running_ && on_stop_) {
            // Fires once per installation; a later stop needs a new function.
            const OnStopFunction on_stop = std::move(on_stop_);
            on_stop_ = nullptr;
            on_stop(urgent_, normal_);
        }
        TaskPtr task;
        if (!TakeNextLocked(task)) {
            if (!running_)
                break;
            condition_.wait(lock);
            continue;
        }
        current_ = task;
        lock.unlock();
        Execute(task);
        lock.lock();
        current_.reset();
        // The last reference may go with the task; its destructor runs without the
        // queue's mutex.
        lock.unlock();
        task.reset();
        lock.lock();
    }
    worker_thread_id_.store(nullptr);
}

bool TaskQueue::TakeNextLocked(TaskPtr& task)
{
    TaskList& list = !urgent_.empty() ? urgent_ : normal_;
    if (list.empty())
        return false;
    task = std::move(list.front());
    list.pop_front();
    return true;
}

void TaskQueue::Execute(const TaskPtr& task)
{
    // An aborted task is already signalled and is skipped.
    if (task && !task->IsSignaled())
        task->Signal(task->Run());
}

} // namespace tarvo::base
