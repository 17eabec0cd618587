#include "TaskQueuePool.h"

namespace tarvo::base {

std::shared_ptr<TaskQueue> TaskQueuePool::GetTaskQueue(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<TaskQueue>& queue = queues_[name];
    if (!queue) {
        // Pool queues leave their threads unnamed.
        queue = std::make_shared<TaskQueue>(std::string());
        queue->Start();
    }
    return queue;
}

void TaskQueuePool::RefreshPool()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : queues_)
        entry.second->StopAsync();
    queues_.clear();
}

} // namespace tarvo::base
