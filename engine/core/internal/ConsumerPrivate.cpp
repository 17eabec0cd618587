/*
 * ConsumerPrivate.cpp -- the consumer base's state record and the paused state.
 */
#include "internal/ConsumerPrivate.h"

#include "mlt_deque.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

namespace mlt::internal {

MutexHolder::MutexHolder(pthread_mutex_t &mutex) : mutex_(mutex)
{
    pthread_mutex_lock(&mutex_);
}

MutexHolder::~MutexHolder()
{
    pthread_mutex_unlock(&mutex_);
}

ConsumerPrivate::ConsumerPrivate()
{
    pthread_mutex_init(&queue_lock, nullptr);
    pthread_cond_init(&queue_cond, nullptr);
    pthread_mutex_init(&seek_lock, nullptr);
    pthread_mutexattr_t recursive;
    pthread_mutexattr_init(&recursive);
    pthread_mutexattr_settype(&recursive, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&pause_lock, &recursive);
    pthread_mutex_init(&stop_lock, &recursive);
    pthread_mutexattr_destroy(&recursive);
    pthread_mutex_init(&frame_lock, nullptr);
    pthread_cond_init(&frame_cond, nullptr);
    pthread_mutex_init(&put_lock, nullptr);
    pthread_cond_init(&put_cond, nullptr);
    pthread_mutex_init(&done_lock, nullptr);
    pthread_cond_init(&done_cond, nullptr);
}

ConsumerPrivate::~ConsumerPrivate()
{
    closeQueuedFrames();
    mlt_deque_close(queue);
    mlt_frame_close(put);
    // A consumer destroyed by its own read-ahead thread (the thread held the last reference)
    // cannot join that thread; it lets it finish on its own.
    if (ahead_joinable) {
        if (pthread_equal(ahead_thread, pthread_self()))
            pthread_detach(ahead_thread);
        else
            pthread_join(ahead_thread, nullptr);
    }
    pthread_cond_destroy(&done_cond);
    pthread_mutex_destroy(&done_lock);
    pthread_cond_destroy(&put_cond);
    pthread_mutex_destroy(&put_lock);
    pthread_cond_destroy(&frame_cond);
    pthread_mutex_destroy(&frame_lock);
    pthread_mutex_destroy(&stop_lock);
    pthread_mutex_destroy(&pause_lock);
    pthread_mutex_destroy(&seek_lock);
    pthread_cond_destroy(&queue_cond);
    pthread_mutex_destroy(&queue_lock);
}

void ConsumerPrivate::closeQueuedFrames()
{
    while (mlt_deque_count(queue) > 0)
        mlt_frame_close(static_cast<mlt_frame>(mlt_deque_pop_back(queue)));
}

void ConsumerPrivate::wakeQueue()
{
    MutexHolder hold(queue_lock);
    pthread_cond_broadcast(&queue_cond);
}

void ConsumerPrivate::wakeDone()
{
    MutexHolder hold(done_lock);
    pthread_cond_broadcast(&done_cond);
}

void ConsumerPrivate::wakePut()
{
    MutexHolder hold(put_lock);
    pthread_cond_broadcast(&put_cond);
}

ConsumerPrivate *consumerPrivate(mlt_consumer consumer)
{
    return consumer ? static_cast<ConsumerPrivate *>(consumer->local) : nullptr;
}

void applyPauseProperties(mlt_consumer consumer, int paused)
{
    ConsumerPrivate *state = consumerPrivate(consumer);
    if (!state)
        return;
    state->paused.store(paused);
    mlt_service service = mlt_consumer_service(consumer);
    mlt_properties_set_int(mlt_consumer_properties(consumer), "pause", paused);
    auto producer = reinterpret_cast<mlt_producer>(mlt_service_get_producer(service));
    mlt_profile profile = mlt_service_profile(mlt_producer_service(producer));
    if (producer && profile)
        mlt_producer_set_speed(producer, paused == 1 ? 0.0 : mlt_profile_speed(profile));
}

void beginStopping(mlt_consumer consumer)
{
    ConsumerPrivate *state = consumerPrivate(consumer);
    if (!state)
        return;
    MutexHolder hold(state->pause_lock);
    state->stopping.store(1);
    applyPauseProperties(consumer, 0);
}

void pauseAtEndOfWindow(mlt_consumer consumer)
{
    ConsumerPrivate *state = consumerPrivate(consumer);
    if (!state)
        return;
    MutexHolder hold(state->pause_lock);
    if (state->stopping.load())
        return;
    mlt_properties_set_int(mlt_consumer_properties(consumer), "eof_reached", 1);
    applyPauseProperties(consumer, 1);
}

} // namespace mlt::internal
