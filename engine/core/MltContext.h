/*
 * MltContext.h -- the engine's GL contexts and the state they share.
 *
 * All engine GL work happens in contexts of one share group, so a texture made on one thread
 * can be used on any other. The process-wide shared instance holds the group's root context
 * (or joins the host's share context when a host handed one in); every render thread makes its
 * own instance, points it at the root with useSharegroup() and makes it current on that thread.
 * The contexts have no window surface: everything renders into framebuffer objects.
 *
 * Each instance has a serial queue for GL work that must not run concurrently. Like a
 * synchronous dispatch, a block runs on the calling thread, one at a time, and inline when the
 * caller is already inside a block of the same queue.
 */
#ifndef MLT_CONTEXT_H
#define MLT_CONTEXT_H

#include <functional>
#include <memory>
#include <mutex>

class MltFramebufferCache;

class MltContext
{
public:
    using Block = std::function<void()>;

    MltContext();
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

    // Makes this instance's context current on the calling thread unless it already is.
    bool useAsCurrentContext();
    bool isCurrentContext();
    // Runs the block on this instance's serial queue and waits for it.
    void runSynchronously(const Block &block);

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

private:
    static void *makeContext(void *sharegroup);
    void *queueContext();

    std::recursive_mutex safeQueue_; // the serial queue: blocks run under it
    std::mutex lock_;                // guards the lazily made members below
    void *sharegroup_ = nullptr;
    void *context_ = nullptr;
    bool ownsContext_ = false;
    void *queueContext_ = nullptr;   // made current only inside queue blocks
    std::unique_ptr<MltFramebufferCache> framebufferCache_;
};

#endif
