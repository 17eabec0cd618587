/*
 * MltSafeQueue.h -- a serial queue that is safe to use from its own blocks.
 *
 * Blocks run one at a time on the queue's worker thread, in submission order. A block that
 * calls runSynchronously or runAsynchronously on the queue it runs on has the inner block run
 * inline, at once, instead of waiting on itself. Waiting across two queues that wait on each
 * other still deadlocks.
 *
 * The destructor lets the blocks already queued run; it must not be called from a block of
 * the same queue.
 */
#ifndef MLT_SAFE_QUEUE_H
#define MLT_SAFE_QUEUE_H

#include "base/TaskQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MltSafeQueue
{
public:
    using Block = std::function<void()>;

    // Labelled "com.mediaeditor.safequeue.%p" with the object's address.
    MltSafeQueue();
    explicit MltSafeQueue(const std::string &queueLabel);
    ~MltSafeQueue();
    MltSafeQueue(const MltSafeQueue &) = delete;
    MltSafeQueue &operator=(const MltSafeQueue &) = delete;

    const std::string &queueLabel() const { return queueLabel_; }
    tarvo::base::TaskQueue &queue() { return *queue_; }
    // A counter for the queue's users; the queue itself does not touch it.
    int64_t blockCount() const { return blockCount_.load(); }
    void setBlockCount(int64_t count) { blockCount_.store(count); }

    // Whether the calling thread is running a block of this queue.
    bool isCurrent() const;
    // Runs the block on the queue and waits for it; inline when already on the queue.
    void runSynchronously(const Block &block);
    // Queues the block without waiting; inline, before returning, when already on the queue.
    void runAsynchronously(Block block);

private:
    void setUp();
    int runTagged(const Block &block);

    std::string queueLabel_;
    std::unique_ptr<tarvo::base::TaskQueue> queue_;
    std::atomic<int64_t> blockCount_{0};
};

#endif
