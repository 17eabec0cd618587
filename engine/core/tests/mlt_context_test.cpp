// The engine's GL contexts (surfaceless EGL) and the framebuffer cache of the shared context.

#include "MltContext.h"
#include "MltFramebufferCache.h"
#include "effects/MltFramebuffer.h"
#include "effects/lumo_gl.h"
#include "mlt_log.h"

#define EGL_NO_X11 1
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr texture_option_s kDefaultOptions = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                              GL_RGBA,   GL_RGBA,   GL_UNSIGNED_BYTE};

// A render-thread context joined to the engine's share group.
std::unique_ptr<MltContext> makeWorkerContext()
{
    auto worker = std::make_unique<MltContext>();
    worker->useSharegroup(MltContext::sharedMltContext()->context());
    return worker;
}

std::vector<uint8_t> readTexture(GLuint texture, int width, int height)
{
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        pixels.clear();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

GLuint makeTexture(int width, int height, const std::vector<uint8_t> &rgba)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

std::mutex g_errorsMutex;
std::vector<std::string> g_errors;

void captureErrors(void *, int level, const char *format, va_list arguments)
{
    if (level > MLT_LOG_ERROR)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::lock_guard<std::mutex> lock(g_errorsMutex);
    g_errors.push_back(text);
}

class MltContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mlt_log_set_callback(captureErrors);
        std::lock_guard<std::mutex> lock(g_errorsMutex);
        g_errors.clear();
    }
    void TearDown() override { MltContext::clearCurrentContext(); }
    static bool errorLogged(const std::string &fragment)
    {
        std::lock_guard<std::mutex> lock(g_errorsMutex);
        for (const std::string &line : g_errors)
            if (line.find(fragment) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(MltContextTest, SharedContextIsACoreProfileOfAtLeast41WithoutADefaultFramebuffer)
{
    MltContext *shared = MltContext::sharedMltContext();
    ASSERT_EQ(shared, MltContext::sharedMltContext());
    ASSERT_NE(shared->context(), nullptr);

    ASSERT_TRUE(MltContext::useSharedMltContext());
    EXPECT_TRUE(shared->isCurrentContext());
    EXPECT_EQ(MltContext::currentContextIdentity(), shared->context());

    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_GE(major * 10 + minor, 41);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Surfaceless: there is nothing to draw into but framebuffer objects.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_UNDEFINED));

    ASSERT_TRUE(MltContext::clearCurrentContext());
    EXPECT_EQ(MltContext::currentContextIdentity(), nullptr);
    EXPECT_FALSE(shared->isCurrentContext());
}

TEST_F(MltContextTest, MakingAContextLeavesTheThreadsBindingAlone)
{
    auto first = makeWorkerContext();
    ASSERT_NE(first->context(), nullptr);
    EXPECT_EQ(MltContext::currentContextIdentity(), nullptr);

    ASSERT_TRUE(first->useAsCurrentContext());
    auto second = makeWorkerContext();
    ASSERT_NE(second->context(), nullptr);
    EXPECT_EQ(MltContext::currentContextIdentity(), first->context());
}

TEST_F(MltContextTest, WorkerOnAnotherThreadSeesTexturesOfTheRootAndAStandaloneContextDoesNot)
{
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 1, 2, 3, 4};
    ASSERT_TRUE(MltContext::useSharedMltContext());
    const GLuint texture = makeTexture(2, 2, rgba);
    glFinish();
    MltContext::clearCurrentContext();

    std::vector<uint8_t> seenByWorker;
    GLboolean seenByStandalone = GL_TRUE;
    std::thread([&] {
        auto worker = makeWorkerContext();
        ASSERT_TRUE(worker->useAsCurrentContext());
        seenByWorker = readTexture(texture, 2, 2);

        MltContext standalone; // no sharegroup and no host context: a group of its own
        ASSERT_TRUE(standalone.useAsCurrentContext());
        seenByStandalone = glIsTexture(texture);
        MltContext::clearCurrentContext();
    }).join();

    EXPECT_EQ(seenByWorker, rgba);
    EXPECT_EQ(seenByStandalone, GL_FALSE);

    ASSERT_TRUE(MltContext::useSharedMltContext());
    glDeleteTextures(1, &texture);
}

TEST_F(MltContextTest, AContextCurrentOnOneThreadIsRefusedToAnother)
{
    ASSERT_TRUE(MltContext::useSharedMltContext());
    bool madeCurrentElsewhere = true;
    std::thread([&] { madeCurrentElsewhere = MltContext::useSharedMltContext(); }).join();
    EXPECT_FALSE(madeCurrentElsewhere);
    EXPECT_TRUE(errorLogged("cannot be made current"));
}

// What a host on EGL (Qt) does before the engine first touches GL: it hands in its display and
// its global share context. Run in a fresh process, where the engine has no display yet.
int hostShareGroupIsJoined()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
        return 2;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext host = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    EGLContext unrelated = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (host == EGL_NO_CONTEXT || unrelated == EGL_NO_CONTEXT)
        return 3;
    if (!MltContext::setHostShareContext(display, host) || MltContext::globalGLContextFromQt() != host)
        return 4;

    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, host);
    const std::vector<uint8_t> rgba = {9, 8, 7, 6};
    const GLuint texture = makeTexture(1, 1, rgba);
    glFinish();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);

    // The root joins the host's group; so does a render thread's context with no sharegroup.
    if (!MltContext::useSharedMltContext() || readTexture(texture, 1, 1) != rgba)
        return 5;
    MltContext renderThread;
    if (!renderThread.useAsCurrentContext() || readTexture(texture, 1, 1) != rgba)
        return 6;
    MltContext::clearCurrentContext();
    // Once the engine's contexts exist, another host context could not be joined any more.
    if (MltContext::setHostShareContext(display, unrelated))
        return 7;
    return 0;
}

TEST_F(MltContextTest, ContextsJoinTheShareGroupOfTheHostsContext)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(hostShareGroupIsJoined()), ::testing::ExitedWithCode(0), "");
}

TEST_F(MltContextTest, DestroyingTheCurrentContextLeavesTheThreadWithoutOne)
{
    {
        auto worker = makeWorkerContext();
        ASSERT_TRUE(worker->useAsCurrentContext());
        ASSERT_TRUE(worker->isCurrentContext());
    }
    EXPECT_EQ(MltContext::currentContextIdentity(), nullptr);
}

TEST_F(MltContextTest, NestedBlocksRunInlineAndBlocksOfTwoThreadsNeverOverlap)
{
    MltContext *shared = MltContext::sharedMltContext();
    bool innerRan = false;
    std::thread::id blockThread;
    shared->runSynchronously([&] {
        shared->runSynchronously([&] { innerRan = true; });
        blockThread = std::this_thread::get_id();
    });
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(blockThread, std::this_thread::get_id());

    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    auto hammer = [&] {
        for (int i = 0; i < 2000; ++i)
            shared->runSynchronously([&] {
                if (inside.fetch_add(1) != 0)
                    overlaps.fetch_add(1);
                std::this_thread::yield();
                inside.fetch_sub(1);
            });
    };
    std::thread a(hammer), b(hammer);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(MltContextTest, RunWithGLContextUsesTheCallersContextOrLendsOneForTheBlock)
{
    void *seen = nullptr;
    ASSERT_TRUE(MltContext::runWithGLContext([&] { seen = MltContext::currentContextIdentity(); }));
    EXPECT_NE(seen, nullptr);
    EXPECT_NE(seen, MltContext::sharedMltContext()->context()); // the root may be busy elsewhere
    EXPECT_EQ(MltContext::currentContextIdentity(), nullptr);

    // A texture made in the lent context is complete for every other context of the group.
    const std::vector<uint8_t> rgba = {10, 20, 30, 40};
    GLuint texture = 0;
    ASSERT_TRUE(MltContext::runWithGLContext([&] { texture = makeTexture(1, 1, rgba); }));
    auto worker = makeWorkerContext();
    ASSERT_TRUE(worker->useAsCurrentContext());
    EXPECT_EQ(readTexture(texture, 1, 1), rgba);

    ASSERT_TRUE(MltContext::runWithGLContext([&] { seen = MltContext::currentContextIdentity(); }));
    EXPECT_EQ(seen, worker->context());
    glDeleteTextures(1, &texture);
}

// The cache under test is a fresh one; its work still runs on the shared context's queue.
class MltFramebufferCacheTest : public ::testing::Test
{
protected:
    static MltSize size(double width, double height) { return MltSize{width, height}; }
    std::shared_ptr<MltFramebuffer> fetch(MltSize s, const texture_option_s &options = kDefaultOptions,
                                          const void *attachment = nullptr)
    {
        return cache.fetchFramebufferForSize(s, options, attachment);
    }
    int countFor(MltSize s, const texture_option_s &options = kDefaultOptions)
    {
        auto counts = cache.framebufferTypeCounts();
        auto found = counts.find(MltFramebufferCache::hashForSize(s, options, true));
        return found == counts.end() ? -1 : found->second;
    }

    MltFramebufferCache cache;
};

TEST_F(MltFramebufferCacheTest, KeysCarryTheSizeWithOneDecimalAndTheSevenOptions)
{
    EXPECT_EQ(MltFramebufferCache::hashForSize(size(1920, 1080), kDefaultOptions, true),
              "1920.0x1080.0-9729:9729:33071:33071:6408:6408:5121-NOFB");
    EXPECT_EQ(MltFramebufferCache::hashForSize(size(1920, 1080), kDefaultOptions, false),
              "1920.0x1080.0-9729:9729:33071:33071:6408:6408:5121");
    EXPECT_EQ(MltFramebufferCache::hashForSize(size(100.02, 50), kDefaultOptions, true),
              MltFramebufferCache::hashForSize(size(100.04, 50), kDefaultOptions, true));
}

TEST_F(MltFramebufferCacheTest, TheFramebufferReturnedLastGoesOutFirst)
{
    auto made = fetch(size(16, 8));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(countFor(size(16, 8)), -1); // making one leaves no count behind
    EXPECT_EQ(made->glslTexture()->width, 16);
    EXPECT_EQ(made->glslTexture()->height, 8);
    EXPECT_NE(made->texture(), 0u);

    auto a = made;
    auto b = fetch(size(16, 8));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);

    cache.returnFramebufferToCache(a);
    EXPECT_EQ(countFor(size(16, 8)), 1);
    cache.returnFramebufferToCache(b);
    EXPECT_EQ(countFor(size(16, 8)), 2);
    EXPECT_EQ(cache.numberOfUnassignedFramebuffers(), 2u);

    EXPECT_EQ(fetch(size(16, 8)), b);
    EXPECT_EQ(countFor(size(16, 8)), 1);
    EXPECT_EQ(fetch(size(16, 8)), a);
    EXPECT_EQ(countFor(size(16, 8)), 0);
    auto fresh = fetch(size(16, 8));
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_EQ(countFor(size(16, 8)), 0);
    EXPECT_EQ(cache.numberOfUnassignedFramebuffers(), 0u);
}

TEST_F(MltFramebufferCacheTest, OptionsSeparateFramebuffersAndColourAttachmentsDoNot)
{
    texture_option_s repeat = kDefaultOptions;
    repeat.wrapS = GL_REPEAT;
    auto plain = fetch(size(8, 8));
    ASSERT_NE(plain, nullptr);
    cache.returnFramebufferToCache(plain);
    EXPECT_NE(fetch(size(8, 8), repeat), plain);

    cache.returnFramebufferToCache(plain);
    static const int someAttachment = 709;
    EXPECT_EQ(fetch(size(8, 8), kDefaultOptions, &someAttachment), plain);
}

TEST_F(MltFramebufferCacheTest, APurgeDropsIdleFramebuffersAndALentOneComesBackToSlotZero)
{
    auto lent = fetch(size(4, 4));
    auto idle1 = fetch(size(4, 4));
    auto idle2 = fetch(size(4, 4));
    ASSERT_TRUE(lent && idle1 && idle2);
    cache.returnFramebufferToCache(std::move(idle1));
    cache.returnFramebufferToCache(std::move(idle2));
    ASSERT_EQ(cache.numberOfUnassignedFramebuffers(), 2u);

    cache.purgeAllUnassignedFramebuffers();
    EXPECT_EQ(cache.numberOfUnassignedFramebuffers(), 0u);
    EXPECT_TRUE(cache.framebufferTypeCounts().empty());

    cache.returnFramebufferToCache(lent);
    const std::string slot0 = MltFramebufferCache::hashForSize(size(4, 4), kDefaultOptions, true) + "-0";
    EXPECT_EQ(cache.framebufferCache().count(slot0), 1u);
    EXPECT_EQ(fetch(size(4, 4)), lent);
}

} // namespace
