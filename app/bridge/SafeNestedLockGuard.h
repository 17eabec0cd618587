#pragma once

#include <unordered_map>

// A scope guard over an object's plain (non-recursive) lock that a thread may enter again: only
// the thread's first guard on an object takes the lock, nested guards count, and the outermost
// guard's end releases it. The engine holds a drama's lock while it pulls a frame, and edits made
// under the lock may reach the drama wrapper again on the same thread.
template <typename T>
class SafeNestedLockGuard
{
public:
    explicit SafeNestedLockGuard(T *object)
        : m_object(object)
    {
        lockImpl(object);
    }
    ~SafeNestedLockGuard() { unlockImpl(m_object); }
    SafeNestedLockGuard(const SafeNestedLockGuard &) = delete;
    SafeNestedLockGuard &operator=(const SafeNestedLockGuard &) = delete;

    // Enters once more; blocks while another thread holds the object's lock.
    static void lockImpl(T *object)
    {
        auto &map = getLockMap();
        const auto found = map.find(object);
        if (found != map.end()) {
            ++found->second;
            return;
        }
        object->lock();
        map.emplace(object, 1);
    }

    // Leaves once; nothing for an object this thread has not entered.
    static void unlockImpl(T *object)
    {
        auto &map = getLockMap();
        const auto found = map.find(object);
        if (found == map.end())
            return;
        if (--found->second > 0)
            return;
        object->unlock();
        map.erase(found);
    }

    // The calling thread's objects and their nesting depths; each thread sees only its own.
    static std::unordered_map<T *, int> &getLockMap()
    {
        thread_local std::unordered_map<T *, int> map;
        return map;
    }

private:
    T *m_object;
};
