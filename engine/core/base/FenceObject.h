#ifndef TARVO_FENCE_OBJECT_H
#define TARVO_FENCE_OBJECT_H

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarvo {

// A one-shot result: signalled once by whoever produces it, waited on by any number of
// consumers. The first value wins; later signals are ignored.
class FenceObject
{
public:
    FenceObject() = default;
    FenceObject(const FenceObject&) = delete;
    FenceObject& operator=(const FenceObject&) = delete;

    void Signal(int value);
    // timeout in microseconds on the monotonic clock; negative waits without limit, 0
    // only checks. True when the fence is signalled at return.
    bool Wait(int64_t timeout);
    int IsSignaled();
    bool IsCompleted();
    bool IsErrored();
    // The stored result, 0 before any signal.
    int GetError();
    // Owners may guard further state of their own with the fence's mutex.
    std::mutex* GetMutex();

private:
    std::mutex mutex_;
    int32_t signaled_ = 0;
    int32_t result_ = 0;
    std::condition_variable condition_;
};

} // namespace tarvo

#endif
