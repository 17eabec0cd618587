#include "FenceObject.h"

#include <chrono>

namespace tarvo {

void FenceObject::Signal(int value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (signaled_)
        return;
    signaled_ = 1;
    result_ = value;
    condition_.notify_all();
}

bool FenceObject::Wait(int64_t timeout)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto signaled = [this] { return signaled_ != 0; };
    if (timeout >= 0) {
        const Clock::time_point now = Clock::now();
        const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(Clock::time_point::max() - now);
        // A time-out beyond the clock's range would overflow the deadline; it waits
        // without limit instead.
        if (std::chrono::microseconds(timeout) < limit)
            return condition_.wait_until(lock, now + std::chrono::microseconds(timeout), signaled);
    }
    condition_.wait(lock, signaled);
    return true;
}

int FenceObject::IsSignaled()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return signaled_;
}

bool FenceObject::IsCompleted()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return signaled_ && result_ >= 0;
}

bool FenceObject::IsErrored()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return signaled_ && result_ < 0;
}

int FenceObject::GetError()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

std::mutex* FenceObject::GetMutex()
{
    return &mutex_;
}

} // namespace tarvo
