#pragma once

#include "ObservableHandle.h"

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

// A value whose listeners hear (previous, new) whenever an assignment changes it. Listeners run
// on the assigning thread with no lock held, so a listener may read or assign the observable,
// register listeners or cancel handles, its own included.
template <typename T, typename Mutex = std::shared_mutex, typename Equal = std::equal_to<T>> class Observable
{
public:
    using Callback = std::function<void(const T &, const T &)>;
    using Handle = ObservableHandle<Observable>;

    explicit Observable(T initial)
        : m_value(std::move(initial))
        , m_aliveToken(std::make_shared<bool>(true))
    {
    }

    Observable(const Observable &) = delete;
    Observable &operator=(const Observable &) = delete;

    // Every outstanding handle becomes inert from here on.
    ~Observable()
    {
        std::unique_lock lock(m_mutex);
        m_aliveToken.reset();
        m_listeners.clear();
    }

    Observable &operator=(const T &value)
    {
        std::unique_lock lock(m_mutex);
        if (m_equal(m_value, value)) {
            return *this;
        }
        T previous = std::exchange(m_value, value);
        lock.unlock();
        // The listeners hear the value of this assignment even if another one has already
        // replaced it.
        triggerCallbacks(previous, value);
        return *this;
    }

    void triggerCallbacks(const T &previous, const T &current)
    {
        std::vector<Callback> callbacks;
        {
            std::shared_lock lock(m_mutex);
            callbacks.reserve(m_listeners.size());
            for (const auto &entry : m_listeners) {
                callbacks.push_back(entry.second);
            }
        }
        for (const Callback &callback : callbacks) {
            callback(previous, current);
        }
    }

    // An empty callback is not stored; its handle carries an id that names no listener.
    Handle registerListener(Callback callback) const
    {
        if (!callback) {
            return Handle(this, m_aliveToken, std::numeric_limits<unsigned long>::max());
        }
        std::unique_lock lock(m_mutex);
        const unsigned long id = m_nextListenerId++;
        m_listeners.emplace(id, std::move(callback));
        return Handle(this, m_aliveToken, id);
    }

    void removeListener(unsigned long id) const
    {
        std::unique_lock lock(m_mutex);
        m_listeners.erase(id);
    }

    operator const T() const
    {
        std::shared_lock lock(m_mutex);
        return m_value;
    }

private:
    mutable Mutex m_mutex;
    T m_value;
    Equal m_equal;
    mutable std::unordered_map<unsigned long, Callback> m_listeners;
    // Ids are never reused and 0 is never issued, so 0 can mean "no listener" in a handle.
    mutable unsigned long m_nextListenerId = 1;
    std::shared_ptr<bool> m_aliveToken;
};
