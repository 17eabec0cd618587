// The engine's GL contexts; see MltContext.h.

#include "MltContext.h"

#include "MltEGL.h"
#include "MltFramebufferCache.h"
#include "MltGpuCommandQueue.h"
#include "MltGpuDevice.h"
#include "MltGpuLibrary.h"
#include "MltPixelBufferPool.h"
#include "MltSafeQueue.h"
#include "MltTextureCache.h"
#include "MltPixelBuffer.h"
#include "lumo_gl.h"
#include "base/tarvo_log.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <set>
#include <thread>

namespace {

// What the GL implementation offers, asked once with a context of the share group current.
struct DeviceCapabilities
{
    int maximumTextureSize = 0;
    int maximumTextureUnits = 0;
    int maximumVaryingVectors = 0;
    int maximumVertexUniformVectors = 0;
    int maximumFragmentUniformVectors = 0;
    std::set<std::string> extensions;
};

int glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

const DeviceCapabilities &deviceCapabilities()
{
    static std::mutex mutex;
    static const DeviceCapabilities *known = nullptr; // lives to the end of the process
    static const DeviceCapabilities unknown;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (known)
            return *known;
    }
    // Asked outside the lock: the query may wait for the shared queue, whose blocks may ask too.
    DeviceCapabilities found;
    const bool asked = MltContext::runWithGLContext([&] {
        found.maximumTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
        found.maximumTextureUnits = glInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
        found.maximumVaryingVectors = glInteger(GL_MAX_VARYING_VECTORS);
        found.maximumVertexUniformVectors = glInteger(GL_MAX_VERTEX_UNIFORM_VECTORS);
        found.maximumFragmentUniformVectors = glInteger(GL_MAX_FRAGMENT_UNIFORM_VECTORS);
        const std::vector<std::string> names = MltContext::extensionsOfCurrentContext();
        found.extensions.insert(names.begin(), names.end());
    });
    std::lock_guard<std::mutex> lock(mutex);
    if (!known && asked)
        known = new DeviceCapabilities(std::move(found));
    return known ? *known : unknown;
}

// The machine name, as the system reports it ("x86_64" on a desktop).
bool machineIsOneOf(std::initializer_list<const char *> names)
{
    struct utsname system = {};
    if (uname(&system) != 0)
        return false;
    return std::any_of(names.begin(), names.end(), [&](const char *name) { return std::string(name) == system.machine; });
}

// Scales the size so that both sides stay within a square of side limit, aspect kept.
MltSize fitWithinSquare(MltSize size, double limit)
{
    if (limit <= 0.0 || (size.width < limit && size.height < limit))
        return size;
    if (size.width > size.height)
        return MltSize{limit, limit / size.width * size.height};
    return MltSize{limit / size.height * size.width, limit};
}

constexpr int kDesktopCodecSide = 8000;
constexpr int kLowPerformanceCodecSide = 1280;

struct MainQueue
{
    std::mutex mutex;
    MltContext::MainQueuePoster poster;
    std::thread::id thread;
};

MainQueue &mainQueue()
{
    static MainQueue *instance = new MainQueue; // lives to the end of the process
    return *instance;
}

// Set when the last copy of the posted task is gone, whether it ran or was dropped.
struct PostedTaskDone
{
    std::promise<void> done;
    ~PostedTaskDone() { done.set_value(); }
};

} // namespace

MltContext::MltContext()
{
    char label[64];
    std::snprintf(label, sizeof label, "com.MltContext.SafeQueue.%p", static_cast<void *>(this));
    safeQueue_ = std::make_unique<MltSafeQueue>(label);
}

MltContext::~MltContext()
{
    // Blocks still queued may use what follows; they run first.
    safeQueue_.reset();
    textureCache_.reset();
    metalTextureCache_.reset();
    // Pooled framebuffers release their GL names while the contexts still exist.
    framebufferCache_.reset();
    commandQueue_.reset();
    library_.reset();
    device_.reset();
    void *current = MltEGL::currentContext();
    if (current && (current == context_ || current == queueContext_))
        MltEGL::releaseCurrent();
    MltEGL::destroyContext(queueContext_);
    if (ownsContext_)
        MltEGL::destroyContext(context_);
}

MltContext *MltContext::sharedMltContext()
{
    static MltContext *shared = new MltContext; // lives for the process, like its share group
    return shared;
}

bool MltContext::useSharedMltContext()
{
    return sharedMltContext()->useAsCurrentContext();
}

bool MltContext::clearCurrentContext()
{
    return MltEGL::releaseCurrent();
}

void *MltContext::currentContextIdentity()
{
    return MltEGL::currentContext();
}

MltFramebufferCache *MltContext::sharedFramebufferCache()
{
    return sharedMltContext()->framebufferCache();
}

bool MltContext::setHostShareContext(void *eglDisplay, void *eglShareContext)
{
    return MltEGL::acceptHostContext(eglDisplay, eglShareContext);
}

void *MltContext::globalGLContextFromQt()
{
    return MltEGL::hostShareContext();
}

bool MltContext::runWithGLContext(const Block &block)
{
    if (MltEGL::currentContext()) {
        block();
        return true;
    }
    MltContext *shared = sharedMltContext();
    bool ran = false;
    shared->runSynchronously([&] {
        void *context = shared->queueContext();
        if (!context || !MltEGL::makeCurrent(context))
            return;
        block();
        // Objects made or changed here are used next from other contexts of the group.
        glFlush();
        MltEGL::releaseCurrent();
        ran = true;
    });
    if (!ran)
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "no GL context for work off the render threads\n");
    return ran;
}

void MltContext::setMainQueuePoster(MainQueuePoster poster)
{
    MainQueue &main = mainQueue();
    std::lock_guard<std::mutex> lock(main.mutex);
    main.poster = std::move(poster);
    main.thread = main.poster ? std::this_thread::get_id() : std::thread::id();
}

void MltContext::runOnMainQueue(const Block &block)
{
    MainQueuePoster poster;
    std::thread::id mainThread;
    {
        MainQueue &main = mainQueue();
        std::lock_guard<std::mutex> lock(main.mutex);
        poster = main.poster;
        mainThread = main.thread;
    }
    if (!poster) {
        sharedRunSynchronously(block);
        return;
    }
    if (std::this_thread::get_id() == mainThread) {
        block();
        return;
    }
    auto done = std::make_shared<PostedTaskDone>();
    std::future<void> finished = done->done.get_future();
    poster([done, &block] { block(); });
    done.reset();
    finished.wait();
}

void MltContext::sharedRunSynchronously(const Block &block)
{
    sharedMltContext()->runSynchronously(block);
}

void MltContext::sharedRunAsynchronously(Block block)
{
    sharedMltContext()->runAsynchronously(std::move(block));
}

int MltContext::maximumTextureSizeForThisDevice()
{
    return deviceCapabilities().maximumTextureSize;
}

int MltContext::maximumTextureUnitsForThisDevice()
{
    return deviceCapabilities().maximumTextureUnits;
}

int MltContext::maximumVaryingVectorsForThisDevice()
{
    return deviceCapabilities().maximumVaryingVectors;
}

int MltContext::maximumVertexUniformVectorsForThisDevice()
{
    return deviceCapabilities().maximumVertexUniformVectors;
}

int MltContext::maximumFragmentUniformVectorsForThisDevice()
{
    return deviceCapabilities().maximumFragmentUniformVectors;
}

bool MltContext::deviceSupportsOpenGLESExtension(const std::string &name)
{
    return deviceCapabilities().extensions.count(name) != 0;
}

bool MltContext::deviceSupportsRedTextures()
{
    return deviceSupportsOpenGLESExtension("GL_EXT_texture_rg");
}

bool MltContext::deviceSupportsFramebufferReads()
{
    return deviceSupportsOpenGLESExtension("GL_EXT_shader_framebuffer_fetch");
}

std::vector<std::string> MltContext::extensionsOfCurrentContext()
{
    std::vector<std::string> names;
    if (!MltEGL::currentContext())
        return names;
    // A core-profile context lists its extensions one by one.
    const GLint count = glInteger(GL_NUM_EXTENSIONS);
    for (GLint i = 0; i < count; ++i)
        if (const auto *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i))))
            names.emplace_back(name);
    return names;
}

MltSize MltContext::sizeThatFitsWithinATextureForSize(MltSize size)
{
    return fitWithinSquare(size, double(maximumTextureSizeForThisDevice()));
}

bool MltContext::deviceSupports3GMemoryForAppliaction()
{
    static const bool answer = machineIsOneOf({"iPhone14,2", "iPhone14,3", "iPhone15,2", "iPhone15,3", "iPhone16,1",
                                               "iPhone16,2", "iPhone17,1", "iPhone17,2"});
    return answer;
}

bool MltContext::lowPerformanceDevice()
{
    static const bool answer = machineIsOneOf(
        {"iPhone1,1", "iPhone1,2", "iPhone2,1", "iPhone3,1", "iPhone3,2", "iPhone3,3", "iPhone4,1", "iPhone5,1",
         "iPhone5,2", "iPhone5,3", "iPhone5,4", "iPhone6,1", "iPhone6,2", "iPhone7,2", "iPhone8,4", "iPod1,1",
         "iPod2,1",   "iPod3,1",   "iPod4,1",   "iPod5,1",   "iPad1,1",   "iPad2,1",   "iPad2,2",   "iPad2,3",
         "iPad2,4",   "iPad2,5",   "iPad2,6",   "iPad2,7",   "iPad3,1",   "iPad3,2",   "iPad3,3",   "iPad3,4",
         "iPad3,5",   "iPad3,6",   "iPad4,1",   "iPad4,2",   "iPad4,3",   "iPad4,4",   "iPad4,5",   "iPad4,6",
         "iPad4,7",   "iPad4,8",   "iPad4,9"});
    return answer;
}

int MltContext::maximumVideoCodecWidthForThisDevice()
{
    return lowPerformanceDevice() ? kLowPerformanceCodecSide : kDesktopCodecSide;
}

MltSize MltContext::maximumVideoCodecSizeForThisDevice()
{
    const double side = double(maximumVideoCodecWidthForThisDevice());
    return MltSize{side, side};
}

MltSize MltContext::sizeThatFitsWithinCodecSizeForSize(MltSize size)
{
    return fitWithinSquare(size, std::trunc(maximumVideoCodecSizeForThisDevice().width));
}

MltSize MltContext::sizeThatFitsWithinProfileSizeForInputSize(MltSize profile, MltSize input)
{
    const double limit = std::trunc(std::max(profile.width, profile.height));
    if (input.width <= limit && input.height <= limit)
        return input;
    const double side = std::min(std::trunc(std::max(input.width, input.height)), limit);
    const double scale = side / std::max(input.width, input.height);
    return MltSize{2.0 * std::round(input.width * scale / 2.0), std::round(input.height * scale)};
}

std::shared_ptr<MltFramebuffer> MltContext::sharedCreateOpenGLTextureFromImage(std::shared_ptr<MltPixelBuffer> image)
{
    return sharedMltContext()->createOpenGLTextureFromImage(std::move(image));
}

bool MltContext::useAsCurrentContext()
{
    void *own = context();
    if (!own)
        return false;
    return MltEGL::currentContext() == own || MltEGL::makeCurrent(own);
}

bool MltContext::isCurrentContext()
{
    std::lock_guard<std::mutex> lock(lock_);
    return context_ && MltEGL::currentContext() == context_;
}

void MltContext::runSynchronously(const Block &block)
{
    safeQueue_->runSynchronously(block);
}

void MltContext::runAsynchronously(Block block)
{
    safeQueue_->runAsynchronously(std::move(block));
}

void MltContext::useSharegroup(void *shareContext)
{
    std::lock_guard<std::mutex> lock(lock_);
    sharegroup_ = shareContext;
}

void *MltContext::createContext()
{
    void *sharegroup = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_);
        sharegroup = sharegroup_;
    }
    return makeContext(sharegroup);
}

void *MltContext::makeContext(void *sharegroup)
{
    void *host = globalGLContextFromQt();
    return MltEGL::createContext(host ? host : sharegroup);
}

void MltContext::setNativeContextByQT(void *eglContext)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (ownsContext_)
        MltEGL::destroyContext(context_);
    context_ = eglContext;
    ownsContext_ = false;
}

void *MltContext::context()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!context_) {
        void *made = makeContext(sharegroup_);
        if (!made)
            return nullptr;
        // Made current once to set its state, then the thread gets back what it had bound.
        const MltEGL::Binding previous = MltEGL::currentBinding();
        if (MltEGL::makeCurrent(made))
            glDisable(GL_DEPTH_TEST);
        MltEGL::restoreBinding(previous);
        context_ = made;
        ownsContext_ = true;
    }
    return context_;
}

MltFramebufferCache *MltContext::framebufferCache()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!framebufferCache_)
        framebufferCache_ = std::make_unique<MltFramebufferCache>();
    return framebufferCache_.get();
}

template <typename T, typename Make> std::shared_ptr<T> MltContext::lazyMember(std::shared_ptr<T> &member, Make make)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (member)
            return member;
    }
    std::shared_ptr<T> made = make();
    std::lock_guard<std::mutex> lock(lock_);
    if (!member)
        member = std::move(made); // a racing thread's object, if it came first, wins
    return member;
}

template <typename T> void MltContext::setMember(std::shared_ptr<T> &member, std::shared_ptr<T> value)
{
    std::lock_guard<std::mutex> lock(lock_);
    member = std::move(value);
}

std::shared_ptr<MltGpuDevice> MltContext::device()
{
    return lazyMember(device_, [] { return MltGpuDevice::createSystemDefaultDevice(); });
}

void MltContext::setDevice(std::shared_ptr<MltGpuDevice> device)
{
    setMember(device_, std::move(device));
}

std::shared_ptr<MltGpuLibrary> MltContext::library()
{
    return lazyMember(library_, [this] {
        std::shared_ptr<MltGpuDevice> gpu = device();
        return gpu ? gpu->newDefaultLibrary() : nullptr;
    });
}

void MltContext::setLibrary(std::shared_ptr<MltGpuLibrary> library)
{
    setMember(library_, std::move(library));
}

std::shared_ptr<MltGpuCommandQueue> MltContext::commandQueue()
{
    return lazyMember(commandQueue_, [this] {
        std::shared_ptr<MltGpuDevice> gpu = device();
        return gpu ? gpu->newCommandQueue() : nullptr;
    });
}

void MltContext::setCommandQueue(std::shared_ptr<MltGpuCommandQueue> commandQueue)
{
    setMember(commandQueue_, std::move(commandQueue));
}

std::shared_ptr<MltTextureCache> MltContext::metalTextureCacheRef()
{
    return lazyMember(metalTextureCache_, [] { return std::make_shared<MltTextureCache>(); });
}

void MltContext::setMetalTextureCacheRef(std::shared_ptr<MltTextureCache> cache)
{
    setMember(metalTextureCache_, std::move(cache));
}

std::shared_ptr<MltTextureCache> MltContext::textureCache()
{
    return lazyMember(textureCache_, [] { return std::make_shared<MltTextureCache>(); });
}

void MltContext::setTextureCache(std::shared_ptr<MltTextureCache> cache)
{
    setMember(textureCache_, std::move(cache));
}

MltPixelBufferPool *MltContext::pixelBufferPool()
{
    std::lock_guard<std::mutex> lock(lock_);
    return pixelBufferPool_;
}

void MltContext::setPixelBufferPool(MltPixelBufferPool *pool)
{
    std::lock_guard<std::mutex> lock(lock_);
    pixelBufferPool_ = pool;
}

std::shared_ptr<MltFramebuffer> MltContext::createOpenGLTextureFromImage(std::shared_ptr<MltPixelBuffer> image)
{
    std::shared_ptr<MltFramebuffer> texture;
    const MltTextureCache::Status status = textureCache()->createTextureFromImage(std::move(image), &texture);
    if (status != MltTextureCache::kSuccess)
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "Error at CVOpenGLTextureCacheCreateTextureFromImage %d\n",
                   int(status));
    return texture;
}

std::shared_ptr<MltFramebuffer> MltContext::textureFromPixelBufferPool()
{
    MltPixelBufferPool *pool = pixelBufferPool();
    std::shared_ptr<MltPixelBuffer> buffer = pool ? pool->createPixelBuffer() : nullptr;
    std::shared_ptr<MltFramebuffer> texture;
    if (buffer)
        textureCache()->createTextureFromImage(std::move(buffer), &texture);
    return texture;
}

void MltContext::presentBufferForDisplay()
{
    if (isCurrentContext())
        glFlush();
}

void *MltContext::queueContext()
{
    void *root = context();
    std::lock_guard<std::mutex> lock(lock_);
    if (!queueContext_ && root)
        queueContext_ = MltEGL::createContext(root);
    return queueContext_;
}
