#include "MltSafeQueue.h"

#include <cstdio>

namespace {

// The queue whose block the calling thread runs: the tag that lets a nested call run inline.
thread_local const MltSafeQueue *currentQueue = nullptr;

} // namespace

MltSafeQueue::MltSafeQueue()
{
    char label[64];
    snprintf(label, sizeof label, "com.mediaeditor.safequeue.%p", static_cast<const void *>(this));
    queueLabel_ = label;
    setUp();
}

MltSafeQueue::MltSafeQueue(const std::string &queueLabel) : queueLabel_(queueLabel)
{
    setUp();
}

MltSafeQueue::~MltSafeQueue()
{
    queue_->StopSync();
}

void MltSafeQueue::setUp()
{
    queue_ = std::make_unique<tarvo::base::TaskQueue>(queueLabel_);
    queue_->Start();
}

bool MltSafeQueue::isCurrent() const
{
    return currentQueue == this;
}

int MltSafeQueue::runTagged(const Block &block)
{
    struct Tag
    {
        explicit Tag(const MltSafeQueue *queue) : outer(currentQueue) { currentQueue = queue; }
        ~Tag() { currentQueue = outer; }
        const MltSafeQueue *outer;
    } tag(this);
    block();
    return 0;
}

void MltSafeQueue::runSynchronously(const Block &block)
{
    if (!block)
        return;
    if (isCurrent()) {
        block();
        return;
    }
    // Queued behind the blocks already waiting, like a serial queue's synchronous dispatch:
    // the base queue's own synchronous call would jump ahead of them.
    if (auto task = queue_->RunAsyncTask([this, &block] { return runTagged(block); }, 0))
        task->Wait(-1);
}

void MltSafeQueue::runAsynchronously(Block block)
{
    if (!block)
        return;
    if (isCurrent()) {
        block();
        return;
    }
    queue_->RunAsyncTask([this, block = std::move(block)] { return runTagged(block); }, 0);
}
