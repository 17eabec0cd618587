/*
 * RecursiveMutex.h -- the recursive pthread lock that the engine's plain C structures embed
 * (an attributes member followed by the mutex), and a scoped guard for it.
 *
 * The structures are public C records, so the lock lives in pthread storage they declare
 * rather than in a C++ mutex; conversions re-enter it while a rebuild holds it.
 */
#ifndef MLT_INTERNAL_RECURSIVE_MUTEX_H
#define MLT_INTERNAL_RECURSIVE_MUTEX_H

#include <pthread.h>

namespace mlt::internal {

class RecursiveMutex
{
public:
    // Sets up attributes and mutex as a recursive lock; false when pthread refuses.
    static bool init(pthread_mutexattr_t *attributes, pthread_mutex_t *mutex);
    static void destroy(pthread_mutexattr_t *attributes, pthread_mutex_t *mutex);

    // Holds the lock for the guard's lifetime.
    class Guard
    {
    public:
        explicit Guard(pthread_mutex_t *mutex);
        ~Guard();
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        pthread_mutex_t *mutex;
    };
};

} // namespace mlt::internal

#endif
