/*
 * MltGpuCommandQueue.h -- runs committed command buffers one after the other, in commit order.
 *
 * A queue has a thread of its own with a context of the engine's share group current on it; the
 * buffers' dispatches run there, so callers need no GL context of their own and are not held
 * up while the GPU works.
 */
#ifndef MLT_GPU_COMMAND_QUEUE_H
#define MLT_GPU_COMMAND_QUEUE_H

#include "base/TaskQueue.h"

#include <memory>

class MltGpuCommandBuffer;

class MltGpuCommandQueue : public std::enable_shared_from_this<MltGpuCommandQueue>
{
public:
    // A queue whose context shares with shareContext; see MltGpuDevice::newCommandQueue.
    static std::shared_ptr<MltGpuCommandQueue> create(void *shareContext);
    // Runs what was committed before, then gives the context up.
    ~MltGpuCommandQueue();
    MltGpuCommandQueue(const MltGpuCommandQueue &) = delete;
    MltGpuCommandQueue &operator=(const MltGpuCommandQueue &) = delete;

    // A new, empty buffer for this queue. The buffer does not keep the queue alive.
    std::shared_ptr<MltGpuCommandBuffer> commandBuffer();

private:
    friend class MltGpuCommandBuffer;

    explicit MltGpuCommandQueue(void *shareContext);
    // Queues the buffer's run behind the buffers committed before; false when it cannot be.
    bool submit(std::shared_ptr<MltGpuCommandBuffer> buffer);
    // On the queue's thread: the queue's context, made and made current on first use.
    bool useContext();
    void releaseContext();

    void *const shareContext_;
    void *context_ = nullptr; // used on the queue's thread only
    tarvo::base::TaskQueue worker_;
};

#endif
