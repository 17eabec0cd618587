/*
 * MltGpuDevice.h -- the GPU as the engine's compute work sees it.
 *
 * Compute kernels are GLSL compute shaders run by the same OpenGL implementation that renders,
 * in contexts of the engine's share group. A texture of the group is therefore a texture of the
 * device: rendering and compute hand textures to each other without copies or conversions.
 *
 * The device makes the library of the program's kernels and the command queues that run them.
 */
#ifndef MLT_GPU_DEVICE_H
#define MLT_GPU_DEVICE_H

#include <memory>
#include <string>

class MltGpuCommandQueue;
class MltGpuLibrary;

class MltGpuDevice
{
public:
    // The lowest OpenGL version with compute shaders.
    static constexpr int kMinimumMajorVersion = 4;
    static constexpr int kMinimumMinorVersion = 3;

    // The device behind the engine's share group (the shared context's group); null, logged,
    // when no context of the group can be had or its OpenGL runs no compute shaders.
    static std::shared_ptr<MltGpuDevice> createSystemDefaultDevice();

    MltGpuDevice(const MltGpuDevice &) = delete;
    MltGpuDevice &operator=(const MltGpuDevice &) = delete;

    // The GL renderer string, as the driver gives it.
    const std::string &name() const { return name_; }
    // The share group's root context; the device's own contexts share with it.
    void *shareContext() const { return shareContext_; }

    // The kernels the program has registered (MltGpuLibrary::registerDefaultFunction).
    std::shared_ptr<MltGpuLibrary> newDefaultLibrary() const;
    // A new queue with a thread and a context of its own.
    std::shared_ptr<MltGpuCommandQueue> newCommandQueue() const;

private:
    MltGpuDevice(void *shareContext, std::string name);

    void *const shareContext_;
    const std::string name_;
};

#endif
