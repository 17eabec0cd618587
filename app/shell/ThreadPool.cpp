#include "ThreadPool.h"

#include "InstanceRecord.h"
#include "StreamLogger.h"

#include <QThreadPool>

namespace {
constexpr int kExitWaitMs = 300;

InstanceRecord<ThreadPool> g_record;
} // namespace

ThreadPool *ThreadPool::getInstance()
{
    return g_record.obtain([] { return new ThreadPool(); });
}

ThreadPool::ThreadPool()
    : m_pool(QThreadPool::globalInstance())
{
    pc_editor::DebugLogger() << "ThreadPool maxThread count:" << m_pool->maxThreadCount();
}

ThreadPool::~ThreadPool()
{
    if (m_waitForDone) {
        m_pool->waitForDone();
        m_pool->clear();
    }
}

void ThreadPool::setWaitForDone(bool waitForDone)
{
    m_waitForDone = waitForDone;
}

bool ThreadPool::getWaitForDone() const
{
    return m_waitForDone;
}

void ThreadPool::startTask(QRunnable *task, int priority)
{
    m_pool->start(task, priority);
}

void ThreadPool::exit()
{
    pc_editor::DebugLogger() << "ThreadPool exit() m_waitForDone:" << m_waitForDone;
    if (m_waitForDone) {
        m_pool->waitForDone(kExitWaitMs);
        m_pool->clear();
    }
}
