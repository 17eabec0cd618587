#pragma once

#include <QObject>

class ThreadPool;

// Lets the user interface start background work items on the shared pool.
class ThreadManager : public QObject
{
    Q_OBJECT

public:
    static ThreadManager *getInstance();

    Q_INVOKABLE void createWorkRunnableTask(int priority = 3);

private:
    ThreadManager();

    ThreadPool *m_pool;
};
