// Reused pixel buffers; see MltPixelBufferPool.h.

#include "MltPixelBufferPool.h"

#include "MltPixelBuffer.h"

std::shared_ptr<MltPixelBufferPool> MltPixelBufferPool::create(uint32_t format, int width, int height)
{
    if (!MltPixelBuffer::create(format, width, height))
        return nullptr;
    return std::shared_ptr<MltPixelBufferPool>(new MltPixelBufferPool(format, width, height));
}

MltPixelBufferPool::MltPixelBufferPool(uint32_t format, int width, int height)
    : format_(format), width_(width), height_(height), idle_(std::make_shared<Idle>())
{
}

std::shared_ptr<MltPixelBuffer> MltPixelBufferPool::createPixelBuffer()
{
    {
        std::lock_guard<std::mutex> lock(idle_->mutex);
        if (!idle_->buffers.empty()) {
            std::shared_ptr<MltPixelBuffer> buffer = std::move(idle_->buffers.back());
            idle_->buffers.pop_back();
            return lend(std::move(buffer));
        }
    }
    std::shared_ptr<MltPixelBuffer> buffer = MltPixelBuffer::create(format_, width_, height_);
    return buffer ? lend(std::move(buffer)) : nullptr;
}

std::shared_ptr<MltPixelBuffer> MltPixelBufferPool::lend(std::shared_ptr<MltPixelBuffer> buffer) const
{
    MltPixelBuffer *raw = buffer.get();
    std::weak_ptr<Idle> pool = idle_;
    return std::shared_ptr<MltPixelBuffer>(raw, [pool, owned = std::move(buffer)](MltPixelBuffer *) mutable {
        if (std::shared_ptr<Idle> idle = pool.lock()) {
            std::lock_guard<std::mutex> lock(idle->mutex);
            idle->buffers.push_back(std::move(owned));
        }
        owned.reset(); // freed here when the pool is gone
    });
}
