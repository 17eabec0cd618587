#ifndef TARVO_BASE_TASK_QUEUE_POOL_H
#define TARVO_BASE_TASK_QUEUE_POOL_H

#include "TaskQueue.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarvo::base {

// Hands out running queues by name, created on first request; one name, one queue.
class TaskQueuePool
{
public:
    std::shared_ptr<TaskQueue> GetTaskQueue(const std::string& name);
    // Stops every queue and forgets it; queues nobody else holds are destroyed here,
    // after their workers drained. The next request for a name creates a fresh queue.
    void RefreshPool();

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<TaskQueue>> queues_;
};

} // namespace tarvo::base

#endif
