// The engine's GL contexts (surfaceless EGL) and the framebuffer cache of the shared context.

#include "MltContext.h"
#include "MltContextWrapper.h"
#include "MltFramebufferCache.h"
#include "MltGpuCommandQueue.h"
#include "MltGpuDevice.h"
#include "MltPixelBufferPool.h"
#include "MltSafeQueue.h"
#include "MltTextureCache.h"
#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "lumo_gl.h"
#include "../../core/base/tests/tarvo_log_capture.h"

#define EGL_NO_X11 1
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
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

class MltContextTest : public ::testing::Test
{
protected:
    void TearDown() override { MltContext::clearCurrentContext(); }
    // GL failures are reported through the base library's log.
    bool errorLogged(const std::string &fragment) const { return log_.contains(fragment, TARVO_LOG_LEVEL_ERROR); }

    TarvoLogCapture log_;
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
    std::thread::id outerThread;
    std::thread::id innerThread;
    shared->runSynchronously([&] {
        outerThread = std::this_thread::get_id();
        shared->runSynchronously([&] {
            innerRan = true;
            innerThread = std::this_thread::get_id();
        });
    });
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(innerThread, outerThread);
    EXPECT_NE(outerThread, std::this_thread::get_id()); // blocks run on the queue's thread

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

TEST_F(MltContextTest, AsynchronousBlocksRunInOrderOnTheLabelledQueueAndInlineFromItsOwnBlocks)
{
    MltContext context;
    char label[64];
    std::snprintf(label, sizeof label, "com.MltContext.SafeQueue.%p", static_cast<void *>(&context));
    EXPECT_EQ(context.safeQueue()->queueLabel(), label);

    std::vector<int> order;
    std::promise<void> lastRan;
    bool allOnQueue = true;
    for (int i = 0; i < 50; ++i)
        context.runAsynchronously([&, i] {
            allOnQueue = allOnQueue && context.safeQueue()->isCurrent();
            order.push_back(i);
            if (i == 49)
                lastRan.set_value();
        });
    lastRan.get_future().wait();
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(allOnQueue);

    bool ranBeforeReturn = false;
    context.runSynchronously([&] {
        bool inner = false;
        context.runAsynchronously([&] { inner = true; });
        ranBeforeReturn = inner;
    });
    EXPECT_TRUE(ranBeforeReturn);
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

// The size limits: a table per helper, each row also through MltContextWrapper.

struct FitCase
{
    const char *what;
    MltSize input;
    MltSize expected;
};

void expectSize(MltSize actual, MltSize expected, const char *what)
{
    EXPECT_DOUBLE_EQ(actual.width, expected.width) << what;
    EXPECT_DOUBLE_EQ(actual.height, expected.height) << what;
}

MltContextWrapper::Size wrapped(MltSize size)
{
    return MltContextWrapper::Size{size.width, size.height};
}

MltSize unwrapped(MltContextWrapper::Size size)
{
    return MltSize{size.width, size.height};
}

TEST(MltContextSizeTest, CodecFitLeavesSizesBelowTheLimitAndScalesTheLargerSideToIt)
{
    const FitCase cases[] = {
        {"full HD stays", {1920, 1080}, {1920, 1080}},
        {"landscape above the limit", {9000, 4500}, {8000, 4000}},
        {"portrait above the limit", {4500, 9000}, {4000, 8000}},
        {"square at the limit", {8000, 8000}, {8000, 8000}},
        {"just below the limit stays", {7999, 7999}, {7999, 7999}},
        {"one side at the limit", {8000, 10}, {8000, 10}},
    };
    EXPECT_EQ(MltContext::maximumVideoCodecWidthForThisDevice(), 8000);
    EXPECT_EQ(MltContextWrapper::maximumVideoCodecWidthForThisDevice(), 8000);
    expectSize(MltContext::maximumVideoCodecSizeForThisDevice(), {8000, 8000}, "codec size");
    expectSize(unwrapped(MltContextWrapper::maximumVideoCodecSizeForThisDevice()), {8000, 8000}, "wrapped codec size");
    for (const FitCase &c : cases) {
        expectSize(MltContext::sizeThatFitsWithinCodecSizeForSize(c.input), c.expected, c.what);
        expectSize(unwrapped(MltContextWrapper::sizeThatFitsWithinCodecSizeForSize(wrapped(c.input))), c.expected,
                   c.what);
    }
}

TEST(MltContextSizeTest, TextureFitUsesTheDevicesMaximumTextureSize)
{
    const double limit = MltContext::maximumTextureSizeForThisDevice();
    ASSERT_GT(limit, 0);
    const FitCase cases[] = {
        {"below the limit stays", {limit - 1, limit - 1}, {limit - 1, limit - 1}},
        {"square at the limit", {limit, limit}, {limit, limit}},
        {"twice as wide", {2 * limit, limit}, {limit, limit / 2}},
        {"four times as high", {limit / 2, 4 * limit}, {limit / 8, limit}},
    };
    for (const FitCase &c : cases)
        expectSize(MltContext::sizeThatFitsWithinATextureForSize(c.input), c.expected, c.what);
}

TEST(MltContextSizeTest, ProfileFitKeepsInputsThatFitAndScalesOthersIntoTheProfilesSquare)
{
    struct ProfileCase
    {
        const char *what;
        MltSize profile;
        MltSize input;
        MltSize expected;
    };
    const ProfileCase cases[] = {
        {"UHD into full HD", {1920, 1080}, {3840, 2160}, {1920, 1080}},
        {"smaller input stays", {1920, 1080}, {1280, 720}, {1280, 720}},
        {"fits the square of the larger side", {1920, 1080}, {1920, 1920}, {1920, 1920}},
        {"portrait input", {1920, 1080}, {1080, 3840}, {540, 1920}},
        {"width rounds to an even number", {1000, 500}, {2999, 4000}, {750, 1000}},
        {"height rounds to the nearest", {1000, 500}, {3001, 2000}, {1000, 666}},
        {"profile side is truncated", {1920.9, 1080}, {1920.5, 1080}, {1920, 1080}},
    };
    for (const ProfileCase &c : cases) {
        expectSize(MltContext::sizeThatFitsWithinProfileSizeForInputSize(c.profile, c.input), c.expected, c.what);
        expectSize(unwrapped(MltContextWrapper::sizeThatFitsWithinProfileSizeForInputSize(wrapped(c.profile),
                                                                                         wrapped(c.input))),
                   c.expected, c.what);
    }
}

// What the device answers, against what GL itself says in a context of the group.
TEST_F(MltContextTest, CapabilitiesAreThoseOfTheGLImplementationAndNeedNoContextOnTheCaller)
{
    auto worker = makeWorkerContext();
    ASSERT_TRUE(worker->useAsCurrentContext());
    struct Limit
    {
        const char *what;
        GLenum name;
        int (*answer)();
        int glMinimum; // what every OpenGL 4.1 implementation offers at least
    };
    const Limit limits[] = {
        {"texture size", GL_MAX_TEXTURE_SIZE, MltContext::maximumTextureSizeForThisDevice, 16384},
        {"texture units", GL_MAX_TEXTURE_IMAGE_UNITS, MltContext::maximumTextureUnitsForThisDevice, 16},
        {"varying vectors", GL_MAX_VARYING_VECTORS, MltContext::maximumVaryingVectorsForThisDevice, 15},
        {"vertex uniform vectors", GL_MAX_VERTEX_UNIFORM_VECTORS, MltContext::maximumVertexUniformVectorsForThisDevice,
         256},
        {"fragment uniform vectors", GL_MAX_FRAGMENT_UNIFORM_VECTORS,
         MltContext::maximumFragmentUniformVectorsForThisDevice, 224},
    };
    const std::vector<std::string> extensions = MltContext::extensionsOfCurrentContext();
    ASSERT_FALSE(extensions.empty());
    std::vector<int> glValues;
    for (const Limit &limit : limits) {
        GLint value = 0;
        glGetIntegerv(limit.name, &value);
        glValues.push_back(value);
        EXPECT_GE(value, limit.glMinimum) << limit.what;
    }
    MltContext::clearCurrentContext();
    EXPECT_TRUE(MltContext::extensionsOfCurrentContext().empty());

    for (size_t i = 0; i < std::size(limits); ++i)
        EXPECT_EQ(limits[i].answer(), glValues[i]) << limits[i].what;
    for (const std::string &name : extensions)
        EXPECT_TRUE(MltContext::deviceSupportsOpenGLESExtension(name)) << name;
    const std::string real = extensions.front();
    for (const std::string &missing : {std::string(), std::string("GL_QELT_no_such_extension"),
                                       real.substr(0, real.size() - 1), real + " " + real})
        EXPECT_FALSE(MltContext::deviceSupportsOpenGLESExtension(missing)) << missing;
    EXPECT_EQ(MltContext::deviceSupportsRedTextures(), MltContext::deviceSupportsOpenGLESExtension("GL_EXT_texture_rg"));
    EXPECT_EQ(MltContext::deviceSupportsFramebufferReads(),
              MltContext::deviceSupportsOpenGLESExtension("GL_EXT_shader_framebuffer_fetch"));
    EXPECT_TRUE(MltContext::supportsFastTextureUpload());
    EXPECT_FALSE(MltContext::lowPerformanceDevice());
    EXPECT_FALSE(MltContext::deviceSupports3GMemoryForAppliaction());
}

// Textures made from pixel buffers, read back in another context of the group.
class MltContextTextureTest : public MltContextTest
{
protected:
    // A BGRA buffer whose pixels differ and whose row padding holds bytes no pixel has.
    static std::shared_ptr<MltPixelBuffer> patternBuffer(int width, int height)
    {
        auto buffer = MltPixelBuffer::create(kMltPixelFormat_32BGRA, width, height);
        buffer->lockBaseAddress(0);
        std::memset(buffer->baseAddress(), 0xee, buffer->dataSize());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t *bgra = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow() + size_t(x) * 4;
                bgra[0] = uint8_t(10 * x);      // B
                bgra[1] = uint8_t(100 + y);     // G
                bgra[2] = uint8_t(200 + x + y); // R
                bgra[3] = uint8_t(255 - x);     // A
            }
        buffer->unlockBaseAddress(0);
        return buffer;
    }
    static std::vector<uint8_t> expectedRGBA(int width, int height)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rgba.insert(rgba.end(), {uint8_t(200 + x + y), uint8_t(100 + y), uint8_t(10 * x), uint8_t(255 - x)});
        return rgba;
    }
    static GLint parameter(GLuint texture, GLenum name)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
};

TEST_F(MltContextTextureTest, TextureFromImageHoldsThePixelsWithClampedLinearSampling)
{
    auto buffer = patternBuffer(5, 3);
    std::shared_ptr<MltFramebuffer> texture = MltContext::sharedCreateOpenGLTextureFromImage(buffer);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelBuffer(), buffer.get());
    EXPECT_EQ(texture->glslTexture()->width, 5);
    EXPECT_EQ(texture->glslTexture()->height, 3);
    EXPECT_EQ(texture->glslTexture()->permanent, 1); // never lent to the framebuffer cache

    auto worker = makeWorkerContext();
    ASSERT_TRUE(worker->useAsCurrentContext());
    EXPECT_EQ(readTexture(texture->texture(), 5, 3), expectedRGBA(5, 3));
    EXPECT_EQ(parameter(texture->texture(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(texture->texture(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(texture->texture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(texture->texture(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

TEST_F(MltContextTextureTest, NoImageGivesNoTextureAndLogsTheStatus)
{
    EXPECT_EQ(MltContext::sharedCreateOpenGLTextureFromImage(nullptr), nullptr);
    EXPECT_TRUE(errorLogged("Error at CVOpenGLTextureCacheCreateTextureFromImage -1"));
    std::shared_ptr<MltFramebuffer> texture;
    EXPECT_EQ(MltTextureCache().createTextureFromImage(nullptr, &texture), MltTextureCache::kInvalidPixelBuffer);
}

TEST_F(MltContextTextureTest, PoolTexturesNeedAPoolAndGiveTheirBufferBackWhenTheyGo)
{
    MltContext context;
    EXPECT_EQ(context.textureFromPixelBufferPool(), nullptr);

    std::shared_ptr<MltPixelBufferPool> pool = MltPixelBufferPool::create(kMltPixelFormat_64RGBAHalf, 6, 4);
    ASSERT_NE(pool, nullptr);
    context.setPixelBufferPool(pool.get());
    EXPECT_EQ(context.pixelBufferPool(), pool.get());
    std::shared_ptr<MltFramebuffer> texture = context.textureFromPixelBufferPool();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->glslTexture()->width, 6);
    EXPECT_EQ(texture->glslTexture()->height, 4);
    EXPECT_EQ(texture->glslTexture()->internal_format, GL_RGBA16F);
    MltPixelBuffer *used = texture->pixelBuffer();

    std::shared_ptr<MltFramebuffer> second = context.textureFromPixelBufferPool();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->pixelBuffer(), used); // lent out: not handed out twice
    texture.reset();
    EXPECT_EQ(pool->createPixelBuffer().get(), used);
}

TEST(MltPixelBufferPoolTest, RefusesImpossibleBuffersAndItsBuffersOutliveIt)
{
    EXPECT_EQ(MltPixelBufferPool::create(0x12345678, 4, 4), nullptr);
    EXPECT_EQ(MltPixelBufferPool::create(kMltPixelFormat_32BGRA, 0, 4), nullptr);

    std::shared_ptr<MltPixelBuffer> kept;
    {
        auto pool = MltPixelBufferPool::create(kMltPixelFormat_OneComponent8, 3, 2);
        ASSERT_NE(pool, nullptr);
        auto idle = pool->createPixelBuffer();
        kept = pool->createPixelBuffer();
        ASSERT_TRUE(idle && kept);
        EXPECT_EQ(kept->pixelFormat(), uint32_t(kMltPixelFormat_OneComponent8));
        EXPECT_EQ(kept->width(), 3);
        idle.reset(); // back in the pool, freed with it
    }
    kept->lockBaseAddress(0);
    kept->baseAddress()[0] = 7; // still the caller's buffer
    kept->unlockBaseAddress(0);
}

// The host's main thread: a loop that runs posted tasks until told to stop.
class HostMainThread
{
public:
    explicit HostMainThread(bool dropTasks) : dropTasks_(dropTasks)
    {
        std::promise<void> installed;
        thread_ = std::thread([this, &installed] {
            MltContext::setMainQueuePoster([this](MltContext::Block task) { post(std::move(task)); });
            id_ = std::this_thread::get_id();
            installed.set_value();
            loop();
        });
        installed.get_future().wait();
    }
    ~HostMainThread()
    {
        post(nullptr);
        thread_.join();
        MltContext::setMainQueuePoster(nullptr);
    }
    std::thread::id id() const { return id_; }
    void post(MltContext::Block task)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        ++posted_;
        wake_.notify_one();
    }
    // Runs the block on the main thread and waits for it.
    void runThere(const MltContext::Block &block)
    {
        std::promise<void> done;
        post([&] {
            block();
            done.set_value();
        });
        done.get_future().wait();
    }
    int posted()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return posted_;
    }

private:
    void loop()
    {
        for (;;) {
            MltContext::Block task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            if (!task)
                return;
            if (!dropTasks_)
                task();
        }
    }

    const bool dropTasks_;
    std::thread thread_;
    std::thread::id id_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<MltContext::Block> tasks_;
    int posted_ = 0;
};

TEST_F(MltContextTest, WithoutAHostTheMainQueueIsTheSharedSerialQueue)
{
    bool onSharedQueue = false;
    MltContext::runOnMainQueue([&] { onSharedQueue = MltContext::sharedMltContext()->safeQueue()->isCurrent(); });
    EXPECT_TRUE(onSharedQueue);

    bool nestedRan = false;
    MltContext::sharedRunSynchronously([&] { MltContext::runOnMainQueue([&] { nestedRan = true; }); });
    EXPECT_TRUE(nestedRan);

    std::promise<bool> asyncOnQueue;
    MltContext::sharedRunAsynchronously(
        [&] { asyncOnQueue.set_value(MltContext::sharedMltContext()->safeQueue()->isCurrent()); });
    EXPECT_TRUE(asyncOnQueue.get_future().get());
}

TEST_F(MltContextTest, WithAHostBlocksRunOnItsMainThreadAndInlineThere)
{
    HostMainThread host(false);
    std::thread::id ranOn;
    MltContext::runOnMainQueue([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, host.id());
    EXPECT_EQ(host.posted(), 1);

    // On the main thread itself nothing is posted: waiting for its own loop would never end.
    bool ranInline = false;
    host.runThere([&] {
        MltContext::runOnMainQueue([&] { ranInline = std::this_thread::get_id() == host.id(); });
    });
    EXPECT_TRUE(ranInline);
    EXPECT_EQ(host.posted(), 2); // runThere's own task only
}

TEST_F(MltContextTest, ATaskTheHostDropsEndsTheWaitWithoutRunning)
{
    HostMainThread host(true);
    bool ran = false;
    MltContext::runOnMainQueue([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(MltContextTest, GpuMembersAreMadeOnceEvenWhenThreadsRaceAndCanBeReplaced)
{
    MltContext context;
    std::vector<std::shared_ptr<MltGpuCommandQueue>> queues(8);
    std::vector<std::thread> threads;
    for (auto &queue : queues)
        threads.emplace_back([&context, &queue] { queue = context.commandQueue(); });
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_NE(queues.front(), nullptr);
    for (const auto &queue : queues)
        EXPECT_EQ(queue, queues.front());

    std::shared_ptr<MltGpuDevice> device = context.device();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->name().empty());
    EXPECT_EQ(context.device(), device);
    ASSERT_NE(context.library(), nullptr);
    EXPECT_EQ(context.library(), context.library());

    ASSERT_NE(context.textureCache(), nullptr);
    ASSERT_NE(context.metalTextureCacheRef(), nullptr);
    EXPECT_NE(context.textureCache(), context.metalTextureCacheRef());

    context.setDevice(nullptr);
    std::shared_ptr<MltGpuDevice> remade = context.device();
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade, device);
    auto cache = std::make_shared<MltTextureCache>();
    context.setTextureCache(cache);
    EXPECT_EQ(context.textureCache(), cache);
}


} // namespace
