#include "WorkRunnable.h"

#include "StreamLogger.h"

#include <QThread>

namespace {
quintptr currentThreadId()
{
    return reinterpret_cast<quintptr>(QThread::currentThreadId());
}
} // namespace

WorkRunnable::WorkRunnable()
{
    setAutoDelete(true);
}

WorkRunnable::~WorkRunnable() = default;

void WorkRunnable::run()
{
    pc_editor::DebugLogger() << "Running in a background thread " << currentThreadId();
    work();
    pc_editor::DebugLogger() << "Finished running" << currentThreadId();
}

void WorkRunnable::work()
{
    pc_editor::DebugLogger() << "work()";
}
