// The preview's display link: a thread that ticks at the display's refresh rate on
// CLOCK_MONOTONIC and calls the callback with the tick's host time and the time at which the
// picture of this tick reaches the screen (one refresh later), both in nanoseconds.
#ifndef PREVIEW_DISPLAY_LINK_H
#define PREVIEW_DISPLAY_LINK_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class PreviewDisplayLink
{
public:
    using Callback = std::function<void(int64_t hostTime, int64_t outputTime)>;
    static constexpr double kDefaultRefreshRate = 60.0;

    PreviewDisplayLink(double refreshRate, Callback callback);
    ~PreviewDisplayLink();
    PreviewDisplayLink(const PreviewDisplayLink &) = delete;
    PreviewDisplayLink &operator=(const PreviewDisplayLink &) = delete;

    void start();
    // Returns once no callback runs any more (at once when called from a callback).
    void stop();
    bool isRunning() const;

    // CLOCK_MONOTONIC in nanoseconds; the host clock runs at 10^9 per second.
    static int64_t hostTime();
    static constexpr double kHostClockFrequency = 1e9;

private:
    void run();

    const int64_t period_;
    Callback callback_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    std::thread thread_;
};

#endif
