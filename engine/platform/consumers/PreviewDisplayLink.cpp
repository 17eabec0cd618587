#include "PreviewDisplayLink.h"

#include "base/PlatformUtils.h"

#include <chrono>
#include <ctime>

PreviewDisplayLink::PreviewDisplayLink(double refreshRate, Callback callback)
    : period_(int64_t(1e9 / (refreshRate > 0 ? refreshRate : kDefaultRefreshRate))), callback_(std::move(callback))
{
}

PreviewDisplayLink::~PreviewDisplayLink()
{
    stop();
}

int64_t PreviewDisplayLink::hostTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void PreviewDisplayLink::start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void PreviewDisplayLink::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach(); // a callback stopping its own link lets the thread end by itself
            return;
        }
        thread = std::move(thread_);
    }
    wake_.notify_all();
    if (thread.joinable())
        thread.join();
}

bool PreviewDisplayLink::isRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void PreviewDisplayLink::run()
{
    tarvo::SetThreadName("preview_display_link");
    // std::chrono::steady_clock is CLOCK_MONOTONIC here, so the waits and hostTime() agree.
    using Clock = std::chrono::steady_clock;
    int64_t next = hostTime() + period_;
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_) {
        const auto deadline = Clock::time_point(std::chrono::nanoseconds(next));
        if (wake_.wait_until(lock, deadline, [this] { return !running_; }))
            break;
        lock.unlock();
        const int64_t now = hostTime();
        callback_(now, next + period_);
        // A late tick (a slow draw) starts a new cadence instead of a burst of ticks.
        next += period_;
        if (next <= now)
            next = now + period_;
        lock.lock();
    }
}
