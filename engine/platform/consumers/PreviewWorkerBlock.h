// One queue of the preview consumer ("render", "audio" or "video") with the thread that works
// on it, its flags, and the mutex and condition variable that guard the queue. The condition
// variable is broadcast whenever the queue changes, which is what wakes a thread waiting for
// frames or for room.
//
// The mutex and condition variable live as long as the block, so that the players may still
// lock a block whose queue is gone; the queue itself exists from the consumer's start to its
// stop (queue operations on a block without a queue find it empty).
#ifndef PREVIEW_WORKER_BLOCK_H
#define PREVIEW_WORKER_BLOCK_H

#include "mlt_types.h"

#include <pthread.h>

#include <atomic>

class PreviewWorkerBlock
{
public:
    PreviewWorkerBlock();
    ~PreviewWorkerBlock();
    PreviewWorkerBlock(const PreviewWorkerBlock &) = delete;
    PreviewWorkerBlock &operator=(const PreviewWorkerBlock &) = delete;

    pthread_t thread{};            // the render block's thread
    std::atomic<bool> hasThread{false};
    std::atomic<int> running{0};
    std::atomic<int> started{0};
    std::atomic<int> joining{0};
    std::atomic<int> working{0};   // render only: 1 while a taken frame is being handled

    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }
    void broadcast() { pthread_cond_broadcast(&cond_); }
    void wait() { pthread_cond_wait(&cond_, &mutex_); }
    // Waits at most milliseconds; a caller rechecks its condition either way.
    void waitFor(int milliseconds);
    // Locks, broadcasts and unlocks.
    void lockedBroadcast();

    // The following run with the mutex held.
    void openQueue();
    // Closes every queued frame and the queue.
    void closeQueue();
    int count() const;
    // Takes the caller's reference.
    void push(mlt_frame frame);
    // The oldest frame with its reference, or null.
    mlt_frame popOldest();
    // The oldest frame, left queued (no reference of the caller's), or null.
    mlt_frame peekOldest() const;
    // Closes every queued frame, newest first.
    void closeAll();

private:
    pthread_mutex_t mutex_;
    pthread_cond_t cond_;
    mlt_deque queue_ = nullptr;
};

// Runs the block's mutex for a scope.
class PreviewBlockLock
{
public:
    explicit PreviewBlockLock(PreviewWorkerBlock &block) : block_(block) { block_.lock(); }
    ~PreviewBlockLock() { block_.unlock(); }
    PreviewBlockLock(const PreviewBlockLock &) = delete;
    PreviewBlockLock &operator=(const PreviewBlockLock &) = delete;

private:
    PreviewWorkerBlock &block_;
};

#endif
