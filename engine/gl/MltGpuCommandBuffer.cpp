// The GPU layer's command buffer; see MltGpuCommandBuffer.h.

#include "MltGpuCommandBuffer.h"

#include "MltGpuCommandQueue.h"
#include "MltGpuComputePipeline.h"
#include "lumo_gl.h"

#include <algorithm>
#include <cstdio>

namespace {

template <typename Binding> void replaceBinding(std::vector<Binding> &bindings, Binding binding)
{
    auto same = std::find_if(bindings.begin(), bindings.end(),
                             [&](const Binding &bound) { return bound.index == binding.index; });
    if (same != bindings.end())
        *same = std::move(binding);
    else
        bindings.push_back(std::move(binding));
}

std::string glErrorText(GLenum error)
{
    char text[64];
    std::snprintf(text, sizeof text, "GL error 0x%x", unsigned(error));
    return text;
}

// Blocks until the GPU has finished everything issued in the current context.
void waitForGPU()
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {
        glFinish();
        return;
    }
    GLenum result = GL_TIMEOUT_EXPIRED;
    while (result == GL_TIMEOUT_EXPIRED)
        result = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
    glDeleteSync(fence);
    if (result == GL_WAIT_FAILED)
        glFinish();
}

} // namespace

MltGpuCommandBuffer::MltGpuCommandBuffer(std::weak_ptr<MltGpuCommandQueue> queue) : queue_(std::move(queue))
{
}

bool MltGpuCommandBuffer::recording() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_ == Status::NotEnqueued;
}

void MltGpuCommandBuffer::setComputePipeline(std::shared_ptr<MltGpuComputePipeline> pipeline)
{
    if (recording())
        state_.pipeline = std::move(pipeline);
}

void MltGpuCommandBuffer::setTexture(unsigned texture, unsigned format, unsigned access, unsigned index)
{
    if (recording())
        replaceBinding(state_.images, ImageBinding{index, texture, format, access});
}

void MltGpuCommandBuffer::setBytes(const void *bytes, size_t length, unsigned index)
{
    if (!recording())
        return;
    const auto *first = static_cast<const uint8_t *>(bytes);
    replaceBinding(state_.bytes, BytesBinding{index, bytes ? std::vector<uint8_t>(first, first + length)
                                                           : std::vector<uint8_t>()});
}

bool MltGpuCommandBuffer::dispatchThreadgroups(unsigned x, unsigned y, unsigned z)
{
    if (!recording() || !state_.pipeline || x == 0 || y == 0 || z == 0)
        return false;
    Dispatch dispatch = state_;
    dispatch.groups[0] = x;
    dispatch.groups[1] = y;
    dispatch.groups[2] = z;
    dispatches_.push_back(std::move(dispatch));
    return true;
}

bool MltGpuCommandBuffer::commit()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_ != Status::NotEnqueued)
            return false;
        status_ = Status::Committed;
    }
    std::shared_ptr<MltGpuCommandQueue> queue = queue_.lock();
    // The queue keeps the buffer until it has run: the caller need not hold on to it.
    if (queue && queue->submit(shared_from_this()))
        return true;
    complete("the command queue is gone");
    return false;
}

void MltGpuCommandBuffer::waitUntilCompleted()
{
    std::unique_lock<std::mutex> lock(mutex_);
    completed_.wait(lock, [this] { return status_ != Status::Committed; });
}

MltGpuCommandBuffer::Status MltGpuCommandBuffer::status() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

std::string MltGpuCommandBuffer::error() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void MltGpuCommandBuffer::execute()
{
    // Errors left over from an earlier buffer are not this buffer's.
    while (glGetError() != GL_NO_ERROR)
        continue;
    std::vector<unsigned> uniformBuffers;
    std::vector<unsigned> imageUnits;
    std::string failure;
    for (const Dispatch &dispatch : dispatches_) {
        failure = runDispatch(dispatch, uniformBuffers, imageUnits);
        if (!failure.empty())
            break;
    }
    waitForGPU();
    // A texture left on an image unit would outlive its deletion by its owner.
    for (unsigned unit : imageUnits)
        glBindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8);
    glUseProgram(0);
    glDeleteBuffers(GLsizei(uniformBuffers.size()), uniformBuffers.data());
    // The pipelines and bindings are the recorder's; nothing of them outlives the run.
    dispatches_.clear();
    complete(failure);
}

std::string MltGpuCommandBuffer::runDispatch(const Dispatch &dispatch, std::vector<unsigned> &uniformBuffers,
                                             std::vector<unsigned> &imageUnits)
{
    glUseProgram(dispatch.pipeline->program());
    for (const ImageBinding &image : dispatch.images) {
        glBindImageTexture(image.index, image.texture, 0, GL_FALSE, 0, image.access, image.format);
        imageUnits.push_back(image.index);
    }
    for (const BytesBinding &block : dispatch.bytes) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        uniformBuffers.push_back(buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(block.bytes.size()), block.bytes.data(), GL_STATIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, block.index, buffer);
    }
    glDispatchCompute(dispatch.groups[0], dispatch.groups[1], dispatch.groups[2]);
    // The next dispatch, and other contexts after the fence, read what this one wrote.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    const GLenum error = glGetError();
    return error == GL_NO_ERROR ? std::string() : glErrorText(error);
}

void MltGpuCommandBuffer::complete(const std::string &failure)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = failure.empty() ? Status::Completed : Status::Error;
        error_ = failure;
    }
    completed_.notify_all();
}
