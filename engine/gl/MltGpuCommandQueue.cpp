// The GPU layer's command queue; see MltGpuCommandQueue.h.

#include "MltGpuCommandQueue.h"

#include "MltEGL.h"
#include "MltGpuCommandBuffer.h"

std::shared_ptr<MltGpuCommandQueue> MltGpuCommandQueue::create(void *shareContext)
{
    return std::shared_ptr<MltGpuCommandQueue>(new MltGpuCommandQueue(shareContext));
}

MltGpuCommandQueue::MltGpuCommandQueue(void *shareContext)
    : shareContext_(shareContext), worker_("com.MltGpuCommandQueue")
{
    worker_.Start();
}

MltGpuCommandQueue::~MltGpuCommandQueue()
{
    // Queued behind the committed buffers; stopping lets the thread drain them all first.
    worker_.RunAsyncTask(
        [this] {
            releaseContext();
            return 0;
        },
        0);
    worker_.StopSync();
}

std::shared_ptr<MltGpuCommandBuffer> MltGpuCommandQueue::commandBuffer()
{
    return std::shared_ptr<MltGpuCommandBuffer>(new MltGpuCommandBuffer(weak_from_this()));
}

bool MltGpuCommandQueue::submit(std::shared_ptr<MltGpuCommandBuffer> buffer)
{
    auto task = worker_.RunAsyncTask(
        [this, buffer] {
            if (useContext())
                buffer->execute();
            else
                buffer->complete("no GL context for the command queue");
            return 0;
        },
        0);
    return task != nullptr;
}

bool MltGpuCommandQueue::useContext()
{
    if (!context_)
        context_ = MltEGL::createContext(shareContext_);
    return context_ && (MltEGL::currentContext() == context_ || MltEGL::makeCurrent(context_));
}

void MltGpuCommandQueue::releaseContext()
{
    if (!context_)
        return;
    MltEGL::releaseCurrent();
    MltEGL::destroyContext(context_);
    context_ = nullptr;
}
