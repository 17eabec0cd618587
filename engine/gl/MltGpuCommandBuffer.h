/*
 * MltGpuCommandBuffer.h -- an ordered list of compute dispatches, run by its queue as one unit
 * and closed with a fence.
 *
 * Recording sets state (pipeline, image textures, constant bytes) that stays in force for the
 * dispatches that follow until it is changed; each dispatch keeps a copy of the state it was
 * recorded with. A dispatch sees everything the dispatches before it wrote. Recording is for one
 * thread at a time; status(), error() and waitUntilCompleted() may be called from any thread.
 *
 * Textures are GL textures of the engine's share group. Whatever another context did to them
 * must be finished (glFinish, or a fence waited on) before the buffer is committed; once
 * waitUntilCompleted() returns, what the dispatches wrote is complete for every context of the
 * group (a context that had the texture bound binds it again to see it).
 */
#ifndef MLT_GPU_COMMAND_BUFFER_H
#define MLT_GPU_COMMAND_BUFFER_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MltGpuCommandQueue;
class MltGpuComputePipeline;

class MltGpuCommandBuffer : public std::enable_shared_from_this<MltGpuCommandBuffer>
{
public:
    enum class Status
    {
        NotEnqueued, // recording
        Committed,   // waiting for or running on its queue
        Completed,
        Error,       // ran, or could not run, with error() saying why
    };

    MltGpuCommandBuffer(const MltGpuCommandBuffer &) = delete;
    MltGpuCommandBuffer &operator=(const MltGpuCommandBuffer &) = delete;

    void setComputePipeline(std::shared_ptr<MltGpuComputePipeline> pipeline);
    // The texture on image unit `index` for imageLoad/imageStore, seen through `format` (the
    // sized GL internal format of the kernel's layout qualifier) with `access` GL_READ_ONLY,
    // GL_WRITE_ONLY or GL_READ_WRITE.
    void setTexture(unsigned texture, unsigned format, unsigned access, unsigned index);
    // A copy of the bytes as the uniform block with binding `index`.
    void setBytes(const void *bytes, size_t length, unsigned index);
    // Records x * y * z work groups of the pipeline with the state set so far; false, and
    // nothing recorded, without a pipeline, with a zero count or once committed.
    bool dispatchThreadgroups(unsigned x, unsigned y, unsigned z);

    // Hands the dispatches to the queue, to run after the buffers committed before; false when
    // the buffer was committed already or its queue is gone (the status is then Error).
    bool commit();
    // Returns once the buffer is Completed or in Error; at once when it was never committed.
    void waitUntilCompleted();
    Status status() const;
    std::string error() const;

private:
    friend class MltGpuCommandQueue;

    struct ImageBinding
    {
        unsigned index;
        unsigned texture;
        unsigned format;
        unsigned access;
    };
    struct BytesBinding
    {
        unsigned index;
        std::vector<uint8_t> bytes;
    };
    struct Dispatch
    {
        std::shared_ptr<MltGpuComputePipeline> pipeline;
        std::vector<ImageBinding> images;
        std::vector<BytesBinding> bytes;
        unsigned groups[3];
    };

    explicit MltGpuCommandBuffer(std::weak_ptr<MltGpuCommandQueue> queue);
    bool recording() const;
    // On the queue's thread with its context current: runs the dispatches, waits for the GPU.
    void execute();
    // The dispatch's GL error, or an empty string. Records the GL objects it binds.
    static std::string runDispatch(const Dispatch &dispatch, std::vector<unsigned> &uniformBuffers,
                                   std::vector<unsigned> &imageUnits);
    void complete(const std::string &failure);

    const std::weak_ptr<MltGpuCommandQueue> queue_;
    Dispatch state_{};
    std::vector<Dispatch> dispatches_;

    mutable std::mutex mutex_; // guards the two below
    std::condition_variable completed_;
    Status status_ = Status::NotEnqueued;
    std::string error_;
};

#endif
