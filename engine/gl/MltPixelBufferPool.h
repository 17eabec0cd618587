/*
 * MltPixelBufferPool.h -- pixel buffers of one format and size, reused.
 *
 * Allocating a picture for every frame is slow, so a buffer whose last reference goes returns to
 * its pool and is handed out again by the next request. A recycled buffer keeps the pixels it
 * had. Buffers may outlive their pool; they are then freed when their last reference goes.
 */
#ifndef MLT_PIXEL_BUFFER_POOL_H
#define MLT_PIXEL_BUFFER_POOL_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class MltPixelBuffer;

class MltPixelBufferPool
{
public:
    // A pool of buffers of that MltPixelFormat and size; null when such a buffer cannot exist.
    static std::shared_ptr<MltPixelBufferPool> create(uint32_t format, int width, int height);
    MltPixelBufferPool(const MltPixelBufferPool &) = delete;
    MltPixelBufferPool &operator=(const MltPixelBufferPool &) = delete;

    uint32_t pixelFormat() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // A buffer that came back, else a new zero-filled one; null when none can be made. Any thread.
    std::shared_ptr<MltPixelBuffer> createPixelBuffer();

private:
    struct Idle
    {
        std::mutex mutex;
        std::vector<std::shared_ptr<MltPixelBuffer>> buffers;
    };

    MltPixelBufferPool(uint32_t format, int width, int height);
    // The buffer as the caller sees it: when its last reference goes, it returns to the pool.
    std::shared_ptr<MltPixelBuffer> lend(std::shared_ptr<MltPixelBuffer> buffer) const;

    const uint32_t format_;
    const int width_;
    const int height_;
    const std::shared_ptr<Idle> idle_;
};

#endif
