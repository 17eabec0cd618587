// The GL context provider: per-thread contexts of the engine's share group, the texture pool
// behind it, and the identification strings of the GL implementation.

#include "GLProviderApple.h"
#include "MltContext.h"
#include "GlslManager.h"
#include "lumo_gl.h"
#include "mlt_factory.h"
#include "mlt_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *kVertexShader = R"(#version 410 core
void main()
{
    gl_Position = vec4(float(gl_VertexID & 1), float(gl_VertexID >> 1), 0.0, 1.0);
}
)";

const char *kFragmentShader = R"(#version 410 core
out vec4 colour;
void main()
{
    colour = vec4(1.0);
}
)";

// Compiles alone; the function it calls is defined in no stage, so the program does not link.
const char *kUnlinkableFragmentShader = R"(#version 410 core
vec4 defined_nowhere();
out vec4 colour;
void main()
{
    colour = defined_nowhere();
}
)";

std::mutex g_logMutex;
std::vector<std::string> g_log;

void captureLog(void *, int, const char *format, va_list arguments)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(text);
}

bool logged(const std::string &fragment)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const std::string &line : g_log)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string upperCase(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string glString(GLenum name)
{
    const char *text = reinterpret_cast<const char *>(glGetString(name));
    return text ? text : "";
}

MltContext *contextOf(void *handle)
{
    return static_cast<MltContext *>(handle);
}

// The engine as start-up leaves it: factory initialised and the texture pool made.
class GLProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mlt_log_set_callback(captureLog);
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        mlt_factory_close();
        mlt_factory_init(nullptr);
        new GlslManager(); // owned by the global properties
    }
    void TearDown() override
    {
        if (GlslManager *manager = GlslManager::get_instance()) {
            if (handle_)
                provider.attachContext(handle_);
            manager->onPurge();
        }
        provider.detachContext(handle_);
        provider.glRelease(handle_);
        MltContext::clearCurrentContext();
        // The engine the other tests of this program rely on is put back.
        mlt_factory_close();
        mlt_factory_init(nullptr);
        new GlslManager();
    }
    // A handle attached on the test thread, as a worker does when it starts.
    void attachWorker()
    {
        handle_ = provider.glInit();
        ASSERT_NE(handle_, nullptr);
        ASSERT_TRUE(provider.attachContext(handle_));
    }

    GLProviderApple provider;
    void *handle_ = nullptr;
};

TEST_F(GLProviderTest, AWorkerContextIsCurrentBetweenAttachAndDetachAndSharesTheEnginesGroup)
{
    GLuint texture = 0;
    std::thread worker([&] {
        void *handle = provider.glInit();
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(provider.attachContext(handle));
        EXPECT_EQ(MltContext::currentContextIdentity(), contextOf(handle)->context());
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 2, 2);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
        EXPECT_TRUE(provider.detachContext(handle));
        EXPECT_EQ(MltContext::currentContextIdentity(), nullptr);
        provider.glRelease(handle);
    });
    worker.join();

    ASSERT_TRUE(MltContext::useSharedMltContext());
    EXPECT_EQ(glIsTexture(texture), GL_TRUE); // made in the worker's context, seen in the root
    glDeleteTextures(1, &texture);
}

TEST_F(GLProviderTest, NullHandlesAreRefusedAndDetachingLeavesAnotherContextInPlace)
{
    attachWorker();
    EXPECT_FALSE(provider.attachContext(nullptr));
    EXPECT_FALSE(provider.detachContext(nullptr));
    EXPECT_EQ(MltContext::currentContextIdentity(), contextOf(handle_)->context());

    void *other = provider.glInit();
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(provider.detachContext(other));
    EXPECT_EQ(MltContext::currentContextIdentity(), contextOf(handle_)->context());
    provider.glRelease(other);
    EXPECT_EQ(MltContext::currentContextIdentity(), contextOf(handle_)->context());
}

TEST_F(GLProviderTest, TexturesFramebuffersAndProgramsComeFromTheEnginesPool)
{
    attachWorker();
    glsl_texture_s *texture = provider.get_texture(16, 8, GL_RGBA16F, GL_REPEAT);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 16);
    EXPECT_EQ(texture->height, 8);
    EXPECT_EQ(texture->internal_format, GL_RGBA16F);
    EXPECT_EQ(texture->used, 1);
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, texture->texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(wrap, GL_REPEAT);
    provider.retain_texture(texture);
    EXPECT_EQ(texture->used, 2);
    provider.release_texture(texture);
    provider.release_texture(texture);
    EXPECT_EQ(texture->used, 0);

    const texture_option_s options = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                      GL_R8,      GL_RED,     GL_UNSIGNED_BYTE};
    glsl_texture_s *single = provider.get_texture(4, 4, &options);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->internal_format, GL_R8);
    provider.release_texture(single);

    glsl_fbo_s *fbo = provider.get_fbo(32, 16);
    ASSERT_NE(fbo, nullptr);
    EXPECT_EQ(fbo->used, 1);
    EXPECT_EQ(fbo->context, MltContext::currentContextIdentity());
    provider.release_fbo(fbo);
    EXPECT_EQ(fbo->used, 0);

    const int program = provider.compile_glsl_program(kVertexShader, kFragmentShader, false);
    EXPECT_NE(program, 0);
    EXPECT_EQ(glIsProgram(GLuint(program)), GL_TRUE);
    glDeleteProgram(GLuint(program));
}

TEST_F(GLProviderTest, AProgramThatDoesNotLinkGivesZeroAndIsLogged)
{
    attachWorker();
    EXPECT_EQ(provider.compile_glsl_program(kVertexShader, kUnlinkableFragmentShader, false), 0);
    EXPECT_TRUE(logged("compile_glsl_program status 0"));
    EXPECT_EQ(provider.compile_glsl_program(kVertexShader, "#version 410 core\nvoid main() { nope; }\n", true), 0);
    EXPECT_TRUE(logged("compile_shader - status 0"));
}

TEST_F(GLProviderTest, WithoutTheTexturePoolTheProviderHandsOutNothing)
{
    attachWorker();
    mlt_factory_close(); // takes the pool with it
    ASSERT_EQ(GlslManager::get_instance(), nullptr);
    EXPECT_EQ(provider.get_texture(4, 4, GL_RGBA, GL_CLAMP_TO_EDGE), nullptr);
    EXPECT_EQ(provider.get_texture(4, 4, GlslManager::get_default_texture_option()), nullptr);
    EXPECT_EQ(provider.get_fbo(4, 4), nullptr);
    EXPECT_EQ(provider.compile_glsl_program(kVertexShader, kFragmentShader, true), 0);
}

TEST_F(GLProviderTest, IdentificationStringsAreReadOnceFromTheCurrentContextAndKept)
{
    // A thread without a context gets empty strings, and nothing is kept from that.
    std::thread([&] {
        EXPECT_EQ(provider.get_gl_vendor(), "");
        EXPECT_EQ(provider.get_gl_renderer(), "");
        EXPECT_EQ(provider.get_gl_extension(), "");
    }).join();

    attachWorker();
    const std::string vendor = upperCase(glString(GL_VENDOR));
    const std::string renderer = upperCase(glString(GL_RENDERER));
    ASSERT_FALSE(vendor.empty());
    EXPECT_EQ(provider.get_gl_vendor(), vendor);
    EXPECT_EQ(provider.get_gl_renderer(), renderer);
    std::string joined;
    for (const std::string &name : MltContext::extensionsOfCurrentContext())
        joined += (joined.empty() ? "" : " ") + name;
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(provider.get_gl_extension(), joined);
    EXPECT_EQ(provider.get_egl_extension(), "");
    EXPECT_TRUE(provider.getRgba16fSupport());

    // Kept: a thread without a context now gets the same answers.
    std::thread([&] {
        EXPECT_EQ(provider.get_gl_vendor(), vendor);
        EXPECT_EQ(provider.get_gl_renderer(), renderer);
        EXPECT_EQ(provider.get_gl_extension(), joined);
    }).join();
}

} // namespace
