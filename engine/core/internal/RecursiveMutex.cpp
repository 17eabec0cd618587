/*
 * RecursiveMutex.cpp -- recursive pthread locks in caller-provided storage.
 */
#include "RecursiveMutex.h"

namespace mlt::internal {

bool RecursiveMutex::init(pthread_mutexattr_t *attributes, pthread_mutex_t *mutex)
{
    if (pthread_mutexattr_init(attributes) != 0)
        return false;
    if (pthread_mutexattr_settype(attributes, PTHREAD_MUTEX_RECURSIVE) != 0
        || pthread_mutex_init(mutex, attributes) != 0) {
        pthread_mutexattr_destroy(attributes);
        return false;
    }
    return true;
}

void RecursiveMutex::destroy(pthread_mutexattr_t *attributes, pthread_mutex_t *mutex)
{
    pthread_mutex_destroy(mutex);
    pthread_mutexattr_destroy(attributes);
}

RecursiveMutex::Guard::Guard(pthread_mutex_t *mutex) : mutex(mutex)
{
    pthread_mutex_lock(mutex);
}

RecursiveMutex::Guard::~Guard()
{
    pthread_mutex_unlock(mutex);
}

} // namespace mlt::internal
