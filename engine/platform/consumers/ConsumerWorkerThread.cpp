#include "ConsumerWorkerThread.h"

void ConsumerWorkerThread::join()
{
    if (!thread_.joinable())
        return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach(); // stopped from its own thread: it ends by itself
    else
        thread_.join();
}

void ConsumerWorkerThread::start(const std::function<void()> &prepare, std::function<void()> body)
{
    std::lock_guard<std::mutex> lock(control_);
    if (running_.load())
        return;
    join(); // one that ended by itself
    joined_ = 0;
    running_ = 1;
    if (prepare)
        prepare();
    thread_ = std::thread(std::move(body));
}

void ConsumerWorkerThread::stop()
{
    std::lock_guard<std::mutex> lock(control_);
    if (joined_.load())
        return;
    running_ = 0;
    join();
    joined_ = 1;
}
