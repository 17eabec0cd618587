/*
 * MltContext.h -- the engine's GL contexts and the state they share.
 *
 * All engine GL work happens in contexts of one share group, so a texture made on one thread
 * can be used on any other. The process-wide shared instance holds the group's root context
 * (or joins the host's share context when a host handed one in); every render thread makes its
 * own instance, points it at the root with useSharegroup() and makes it current on that thread.
 * The contexts have no window surface: everything renders into framebuffer objects.
 *
 * Compute work goes through the GPU layer (MltGpuDevice and the objects it makes): its kernels
 * are GLSL compute shaders of the same share group, so rendering and compute exchange textures
 * directly. Each instance makes its GPU objects and texture caches on first use.
 *
 * Each instance has a serial queue (MltSafeQueue, label "com.MltContext.SafeQueue.%p") for GL
 * work that must not run concurrently. Blocks run on the queue's thread, one at a time; a block
 * that calls back into the same queue has the inner block run inline. The queue's thread has no
 * GL context of its own: a block that needs one uses runWithGLContext().
 *
 * The main queue: the engine cannot know its host's main thread, so a host with an event loop
 * installs, from its main thread, a function that posts a task to that loop
 * (setMainQueuePoster; under Qt, QMetaObject::invokeMethod on the application object with a
 * queued connection). Without one the shared instance's serial queue stands in for it.
 */
#ifndef MLT_CONTEXT_H
#define MLT_CONTEXT_H

#include "MltFramebuffer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MltFramebufferCache;
class MltGpuCommandQueue;
class MltGpuDevice;
class MltGpuLibrary;
class MltPixelBuffer;
class MltPixelBufferPool;
class MltSafeQueue;
class MltTextureCache;

class MltContext
{
public:
    using Block = std::function<void()>;
    // Posts a task to the host's main thread and returns without waiting for it.
    using MainQueuePoster = std::function<void(Block task)>;

    MltContext();
    // Gives up the texture caches, the GPU objects, the pooled framebuffers and the contexts.
    ~MltContext();
    MltContext(const MltContext &) = delete;
    MltContext &operator=(const MltContext &) = delete;

    // The process-wide instance, created on first use and never released.
    static MltContext *sharedMltContext();
    // Makes the shared instance's context current on the calling thread.
    static bool useSharedMltContext();
    // Leaves the calling thread without a current GL context.
    static bool clearCurrentContext();
    // The GL context current on the calling thread (any, not only the engine's), null if none.
    static void *currentContextIdentity();
    // The shared instance's framebuffer cache.
    static MltFramebufferCache *sharedFramebufferCache();

    // Takes the host's EGL display and global share context (Qt's QEGLContext): every engine
    // context then joins the host's share group. Must come before the engine's first GL use;
    // refused (false) afterwards.
    static bool setHostShareContext(void *eglDisplay, void *eglShareContext);
    // The host's share context, or null when the host handed none in.
    static void *globalGLContextFromQt();

    // Runs the block with a GL context of the engine current: the caller's own when it has one,
    // otherwise on the shared instance's queue with a context of the share group made current
    // for the block alone. False, without running the block, when no context can be had. For
    // releasing and creating shared GL objects from threads that may have no context.
    static bool runWithGLContext(const Block &block);

    // Installs the host's main-queue poster; the calling thread is taken to be the main thread.
    // An empty function goes back to the default (the shared instance's queue).
    static void setMainQueuePoster(MainQueuePoster poster);
    // Runs the block now when called on the main thread, else on the main thread, waiting for
    // it. A task the host drops without running it ends the wait too.
    static void runOnMainQueue(const Block &block);
    // The shared instance's runSynchronously / runAsynchronously.
    static void sharedRunSynchronously(const Block &block);
    static void sharedRunAsynchronously(Block block);

    // GL limits of the device, asked once per process with a context of the share group
    // current; 0 while no context can be had.
    static int maximumTextureSizeForThisDevice();
    static int maximumTextureUnitsForThisDevice();
    static int maximumVaryingVectorsForThisDevice();
    static int maximumVertexUniformVectorsForThisDevice();
    static int maximumFragmentUniformVectorsForThisDevice();
    // Whether the name is one of the device's GL extensions (the list is read once per process).
    static bool deviceSupportsOpenGLESExtension(const std::string &name);
    // "GL_EXT_texture_rg" and "GL_EXT_shader_framebuffer_fetch", answered once per process.
    static bool deviceSupportsRedTextures();
    static bool deviceSupportsFramebufferReads();
    static bool supportsFastTextureUpload() { return true; }
    // The extension names of the context current on the calling thread; empty without one.
    static std::vector<std::string> extensionsOfCurrentContext();

    // The size scaled down, aspect kept, until both sides are below the maximum texture size;
    // unchanged while that size is unknown.
    static MltSize sizeThatFitsWithinATextureForSize(MltSize size);
    // Phone models of those classes; a desktop machine is never one (answered once per process).
    static bool deviceSupports3GMemoryForAppliaction();
    static bool lowPerformanceDevice();
    static int maximumVideoCodecWidthForThisDevice();
    static MltSize maximumVideoCodecSizeForThisDevice();
    // The size scaled down, aspect kept, until both sides are below the codec's maximum width.
    static MltSize sizeThatFitsWithinCodecSizeForSize(MltSize size);
    // The input unchanged when it fits in a square of the profile's larger side; otherwise the
    // largest rectangle of the input's aspect in a square of the smaller of the two larger
    // sides, its width rounded to an even number.
    static MltSize sizeThatFitsWithinProfileSizeForInputSize(MltSize profile, MltSize input);

    // The shared instance's createOpenGLTextureFromImage.
    static std::shared_ptr<MltFramebuffer> sharedCreateOpenGLTextureFromImage(std::shared_ptr<MltPixelBuffer> image);

    // Makes this instance's context current on the calling thread unless it already is.
    bool useAsCurrentContext();
    bool isCurrentContext();
    // Runs the block on this instance's serial queue and waits for it (inline when called from
    // a block of the same queue).
    void runSynchronously(const Block &block);
    // Queues the block without waiting (inline when called from a block of the same queue).
    void runAsynchronously(Block block);
    MltSafeQueue *safeQueue() { return safeQueue_.get(); }

    // The context to share with when the host handed none in (an EGL context).
    void useSharegroup(void *shareContext);
    // A new context sharing with the host's share context, else with the sharegroup, else with
    // none; the caller owns it.
    void *createContext();
    // Uses a context the host made instead of one of the engine's own; not owned.
    void setNativeContextByQT(void *eglContext);
    // The context, made on first use (depth testing disabled); null when none can be made.
    void *context();
    // The pooled framebuffers and textures, made on first use.
    MltFramebufferCache *framebufferCache();

    // The GPU layer, each made on first use (null while it cannot be made) or set by the owner:
    // the system default device, its default library, a command queue of the device.
    std::shared_ptr<MltGpuDevice> device();
    void setDevice(std::shared_ptr<MltGpuDevice> device);
    std::shared_ptr<MltGpuLibrary> library();
    void setLibrary(std::shared_ptr<MltGpuLibrary> library);
    std::shared_ptr<MltGpuCommandQueue> commandQueue();
    void setCommandQueue(std::shared_ptr<MltGpuCommandQueue> commandQueue);
    // Texture caches for the GPU layer and for GL work, made on first use or set by the owner.
    std::shared_ptr<MltTextureCache> metalTextureCacheRef();
    void setMetalTextureCacheRef(std::shared_ptr<MltTextureCache> cache);
    std::shared_ptr<MltTextureCache> textureCache();
    void setTextureCache(std::shared_ptr<MltTextureCache> cache);
    // The pool textureFromPixelBufferPool() draws from; set by the owner, not owned.
    MltPixelBufferPool *pixelBufferPool();
    void setPixelBufferPool(MltPixelBufferPool *pool);

    // A texture of the image made through the GL texture cache (linear filters, clamp-to-edge
    // wrapping); null, with "Error at CVOpenGLTextureCacheCreateTextureFromImage %d" and the
    // cache's status logged, when none can be made.
    std::shared_ptr<MltFramebuffer> createOpenGLTextureFromImage(std::shared_ptr<MltPixelBuffer> image);
    // A texture over a fresh buffer of the pixel-buffer pool; null without a pool. The buffer
    // goes back to the pool when the texture goes.
    std::shared_ptr<MltFramebuffer> textureFromPixelBufferPool();
    // The contexts have no surface to present: hands the context's commands to the GPU.
    void presentBufferForDisplay();
    void presentBufferForDisplayAfterMinimumDuration(double) {}

private:
    static void *makeContext(void *sharegroup);
    void *queueContext();
    // The member, made by make() when missing. make() runs without the lock: making a GPU
    // object may need this very instance (the shared one) again.
    template <typename T, typename Make> std::shared_ptr<T> lazyMember(std::shared_ptr<T> &member, Make make);
    template <typename T> void setMember(std::shared_ptr<T> &member, std::shared_ptr<T> value);

    std::mutex lock_; // guards the lazily made members below
    void *sharegroup_ = nullptr;
    void *context_ = nullptr;
    bool ownsContext_ = false;
    void *queueContext_ = nullptr; // made current only inside queue blocks
    std::unique_ptr<MltFramebufferCache> framebufferCache_;
    std::shared_ptr<MltGpuDevice> device_;
    std::shared_ptr<MltGpuLibrary> library_;
    std::shared_ptr<MltGpuCommandQueue> commandQueue_;
    std::shared_ptr<MltTextureCache> metalTextureCache_;
    std::shared_ptr<MltTextureCache> textureCache_;
    MltPixelBufferPool *pixelBufferPool_ = nullptr;
    std::unique_ptr<MltSafeQueue> safeQueue_; // last member: its thread stops first
};

#endif
