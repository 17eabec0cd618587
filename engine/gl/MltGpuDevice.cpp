// The GPU of the engine's share group; see MltGpuDevice.h.

#include "MltGpuDevice.h"

#include "MltContext.h"
#include "MltGpuCommandQueue.h"
#include "MltGpuLibrary.h"
#include "base/tarvo_log.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace {

struct Implementation
{
    bool ranQuery = false;
    int version = 0; // major * 10 + minor
    std::string renderer;
};

Implementation queryImplementation()
{
    Implementation found;
    found.ranQuery = MltContext::runWithGLContext([&] {
        GLint major = 0;
        GLint minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        found.version = major * 10 + minor;
        const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        found.renderer = renderer ? renderer : "";
    });
    return found;
}

} // namespace

std::shared_ptr<MltGpuDevice> MltGpuDevice::createSystemDefaultDevice()
{
    void *root = MltContext::sharedMltContext()->context();
    const Implementation implementation = root ? queryImplementation() : Implementation{};
    if (!implementation.ranQuery) {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "GPU device: no GL context of the engine's share group\n");
        return nullptr;
    }
    if (implementation.version < kMinimumMajorVersion * 10 + kMinimumMinorVersion) {
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "GPU device: OpenGL %d.%d runs no compute shaders\n",
                   implementation.version / 10, implementation.version % 10);
        return nullptr;
    }
    return std::shared_ptr<MltGpuDevice>(new MltGpuDevice(root, implementation.renderer));
}

MltGpuDevice::MltGpuDevice(void *shareContext, std::string name) : shareContext_(shareContext), name_(std::move(name))
{
}

std::shared_ptr<MltGpuLibrary> MltGpuDevice::newDefaultLibrary() const
{
    return MltGpuLibrary::createDefaultLibrary();
}

std::shared_ptr<MltGpuCommandQueue> MltGpuDevice::newCommandQueue() const
{
    return MltGpuCommandQueue::create(shareContext_);
}
