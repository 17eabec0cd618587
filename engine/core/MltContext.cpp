// The engine's GL contexts; see MltContext.h.

#include "MltContext.h"

#include "MltEGL.h"
#include "MltFramebufferCache.h"
#include "mlt_log.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

MltContext::MltContext() = default;

MltContext::~MltContext()
{
    // Pooled framebuffers release their GL names while the contexts still exist.
    framebufferCache_.reset();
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
        mlt_log(nullptr, MLT_LOG_ERROR, "no GL context for work off the render threads\n");
    return ran;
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
    std::lock_guard<std::recursive_mutex> queue(safeQueue_);
    block();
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

void *MltContext::queueContext()
{
    void *root = context();
    std::lock_guard<std::mutex> lock(lock_);
    if (!queueContext_ && root)
        queueContext_ = MltEGL::createContext(root);
    return queueContext_;
}
