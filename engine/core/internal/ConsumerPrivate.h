/*
 * ConsumerPrivate.h -- the consumer base's own state, shared by the consumer base and by its
 * frame delivery (the read-ahead thread and the worker threads).
 *
 * Locks and what they guard:
 * - put lock/condition: the put slot and whether it accepts frames;
 * - queue lock/condition: the queue, the pending purge, the worker process head and the
 *   hand-over of the running, paused and stopping states to waiting threads;
 * - seek lock: reading and clearing "seek_position" by the delivery side;
 * - frame-production lock/condition: one produce-render-queue step of the read-ahead thread;
 *   the queue lock is only ever taken inside it, never the other way round;
 * - done lock/condition: workers announcing finished frames.
 * The flags are atomics: one thread writes them while others read them without a lock.
 */
#ifndef MLT_INTERNAL_CONSUMER_PRIVATE_H
#define MLT_INTERNAL_CONSUMER_PRIVATE_H

#include "internal/WorkerDropPolicy.h"
#include "mlt_consumer.h"

#include <pthread.h>

#include <atomic>
#include <vector>

namespace mlt::internal {

// Holds a pthread mutex for the life of the object.
class MutexHolder
{
public:
    explicit MutexHolder(pthread_mutex_t &mutex);
    ~MutexHolder();
    MutexHolder(const MutexHolder &) = delete;
    MutexHolder &operator=(const MutexHolder &) = delete;

private:
    pthread_mutex_t &mutex_;
};

struct ConsumerPrivate
{
    ConsumerPrivate();
    ~ConsumerPrivate(); // closes frames still queued or put
    ConsumerPrivate(const ConsumerPrivate &) = delete;
    ConsumerPrivate &operator=(const ConsumerPrivate &) = delete;

    // Copy of "real_time" taken at start.
    std::atomic<int> real_time{0};
    // The delivery side (read-ahead thread or workers, or the synchronous first call) runs.
    std::atomic<int> running{0};
    std::atomic<int> paused{0};
    // Set for the duration of mlt_consumer_stop.
    std::atomic<int> stopping{0};
    // The mlt_image_format the threads render in.
    std::atomic<int> image_format{4};
    // Threads were started; cleared by compare-and-swap so that one stopper joins them.
    std::atomic<int> started{0};
    // Where resume goes back to; -1 when nowhere.
    std::atomic<mlt_position> resume_position{-1};
    // Position of the last frame fired with "consumer-frame-show".
    std::atomic<mlt_position> shown_position{-1};

    pthread_mutex_t queue_lock;
    pthread_cond_t queue_cond;
    mlt_deque queue = nullptr; // oldest first, one reference per frame
    int purge_pending = 0;     // the next frame that would be queued or handed out is dropped

    pthread_mutex_t seek_lock;

    // Orders the read-ahead thread's pause at the end of the window against the start of a
    // stop, which gives the producer its speed back; recursive, as "pause" listeners run
    // while it is held.
    pthread_mutex_t pause_lock;

    // Held while the delivery threads are stopped and joined, so that a second stopper waits
    // until they are gone instead of going on beside them; recursive like the pause lock.
    pthread_mutex_t stop_lock;

    pthread_mutex_t frame_lock;
    pthread_cond_t frame_cond;

    pthread_mutex_t put_lock;
    pthread_cond_t put_cond;
    mlt_frame put = nullptr;
    bool put_active = false;

    pthread_mutex_t done_lock;
    pthread_cond_t done_cond;

    pthread_t ahead_thread{};
    bool ahead_joinable = false;      // written by the starting and the stopping thread only
    std::vector<pthread_t> workers;   // started worker threads
    std::atomic<int> worker_count{0}; // workers.size(), for the threads that wait on them
    WorkerDropPolicy drops;           // under the queue lock

    // This consumer's "property-changed" listener, blocked while it runs.
    mlt_event profile_listener = nullptr;
    std::atomic<bool> listener_blocked{false};

    // Closes every queued frame, newest first; the caller holds the queue lock.
    void closeQueuedFrames();
    // Wakes everybody waiting on the queue condition.
    void wakeQueue();
    void wakeDone();
    void wakePut();
};

ConsumerPrivate *consumerPrivate(mlt_consumer consumer);

// The consumer's paused state: the flag, "pause", and the speed of the producer in slot 0
// (0 paused, else its profile's frame duration).
void applyPauseProperties(mlt_consumer consumer, int paused);

// Marks the consumer stopping and unpauses it (the producer gets its normal speed back).
void beginStopping(mlt_consumer consumer);

// The end of the window was delivered: "eof_reached" and pause, unless a stop has begun
// (a stop that came first keeps the producer's speed).
void pauseAtEndOfWindow(mlt_consumer consumer);

} // namespace mlt::internal

#endif
