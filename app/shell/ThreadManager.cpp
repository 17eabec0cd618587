#include "ThreadManager.h"

#include "InstanceRecord.h"
#include "ThreadPool.h"
#include "WorkRunnable.h"

namespace {
InstanceRecord<ThreadManager> g_record;
} // namespace

ThreadManager *ThreadManager::getInstance()
{
    return g_record.obtain([] { return new ThreadManager(); });
}

ThreadManager::ThreadManager()
    : m_pool(ThreadPool::getInstance())
{
    m_pool->setWaitForDone(false);
}

void ThreadManager::createWorkRunnableTask(int priority)
{
    m_pool->startTask(new WorkRunnable(), priority);
}
