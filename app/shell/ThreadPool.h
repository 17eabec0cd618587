#pragma once

class QRunnable;
class QThreadPool;

// The program's view of the process-wide thread pool of Qt, which project preparation,
// imports, covers and the user interface's background work share. Its size and idle-thread
// expiry stay at Qt's defaults.
class ThreadPool
{
public:
    static ThreadPool *getInstance();

    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Set on the main thread before any task starts.
    void setWaitForDone(bool waitForDone);
    bool getWaitForDone() const;

    // Among queued tasks, a higher priority runs earlier.
    void startTask(QRunnable *task, int priority);

    // With wait-for-done set: waits at most 300 ms for running tasks, then drops the queued ones.
    void exit();

private:
    ThreadPool();
    // With wait-for-done set: waits without limit, then drops what is still queued. Never runs
    // for the one instance, which lives to the end of the process.
    ~ThreadPool();

    bool m_waitForDone = false;
    QThreadPool *m_pool;
};
