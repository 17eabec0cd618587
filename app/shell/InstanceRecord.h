#pragma once

#include <atomic>
#include <mutex>

// The one instance of a process-wide service: created on the first request, from any thread,
// and never destroyed (the process ends with SIGKILL, so no destructor would run anyway).
// Each class keeps one record with static storage; the record is constant-initialised, so it
// is usable before any other static object of the program is built.
template <typename T>
class InstanceRecord
{
public:
    constexpr InstanceRecord() = default;
    InstanceRecord(const InstanceRecord &) = delete;
    InstanceRecord &operator=(const InstanceRecord &) = delete;

    // The instance, made by create() on the first call. Once it exists no lock is taken.
    // Callers that arrive while it is being made wait for it. When create() throws, nothing is
    // stored, the exception reaches the caller and the next call tries again.
    template <typename Create>
    T *obtain(Create &&create)
    {
        T *instance = m_instance.load(std::memory_order_acquire);
        if (instance != nullptr) {
            return instance;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        instance = m_instance.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            instance = create();
            m_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // The instance with no arguments to its constructor.
    T *obtain()
    {
        return obtain([] { return new T(); });
    }

    // The instance if it exists already; never creates it.
    T *existing() const { return m_instance.load(std::memory_order_acquire); }

private:
    std::mutex m_mutex;
    std::atomic<T *> m_instance{nullptr};
};
