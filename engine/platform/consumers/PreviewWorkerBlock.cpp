#include "PreviewWorkerBlock.h"

#include "mlt_deque.h"
#include "mlt_frame.h"

#include <ctime>

PreviewWorkerBlock::PreviewWorkerBlock()
{
    pthread_mutex_init(&mutex_, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&cond_, &attributes);
    pthread_condattr_destroy(&attributes);
}

PreviewWorkerBlock::~PreviewWorkerBlock()
{
    closeQueue();
    pthread_cond_destroy(&cond_);
    pthread_mutex_destroy(&mutex_);
}

void PreviewWorkerBlock::waitFor(int milliseconds)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += long(milliseconds) * 1000000L;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;
    pthread_cond_timedwait(&cond_, &mutex_, &deadline);
}

void PreviewWorkerBlock::lockedBroadcast()
{
    PreviewBlockLock hold(*this);
    broadcast();
}

void PreviewWorkerBlock::openQueue()
{
    if (!queue_)
        queue_ = mlt_deque_init();
}

void PreviewWorkerBlock::closeQueue()
{
    closeAll();
    mlt_deque_close(queue_);
    queue_ = nullptr;
}

int PreviewWorkerBlock::count() const
{
    return queue_ ? mlt_deque_count(queue_) : 0;
}

void PreviewWorkerBlock::push(mlt_frame frame)
{
    if (!queue_ || mlt_deque_push_back(queue_, frame) != 0)
        mlt_frame_close(frame); // nowhere to keep it
}

mlt_frame PreviewWorkerBlock::popOldest()
{
    return queue_ ? static_cast<mlt_frame>(mlt_deque_pop_front(queue_)) : nullptr;
}

mlt_frame PreviewWorkerBlock::peekOldest() const
{
    return queue_ ? static_cast<mlt_frame>(mlt_deque_peek_front(queue_)) : nullptr;
}

void PreviewWorkerBlock::closeAll()
{
    if (!queue_)
        return;
    while (auto frame = static_cast<mlt_frame>(mlt_deque_pop_back(queue_)))
        mlt_frame_close(frame);
}
