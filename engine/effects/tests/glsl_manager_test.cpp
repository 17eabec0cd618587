// The GL texture pool in a surfaceless context: textures through their CPU buffers and back,
// reference counts and the framebuffer cache, framebuffer objects per context, programs.

#include "GlslManager.h"
#include "MltContext.h"
#include "MltFramebuffer.h"
#include "MltFramebufferCache.h"
#include "MltPixelBuffer.h"
#include "lumo_gl.h"
#include "lumo_init.h"
#include "mlt_factory.h"
#include "mlt_log.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LogLine
{
    int level;
    std::string text;
};

std::mutex g_logMutex;
std::vector<LogLine> g_log;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    char text[8192];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back({level, text});
}

bool logged(int level, const std::string &fragment)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const LogLine &line : g_log)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

const char *kVertexShader = R"(#version 410 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Copies the input texture texel for texel.
const char *kCopyFragmentShader = R"(#version 410 core
uniform sampler2D input_texture;
out vec4 colour;
void main()
{
    colour = texelFetch(input_texture, ivec2(gl_FragCoord.xy), 0);
}
)";

// The render thread's view: a context of the engine's share group current on the test thread.
class GlslManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mlt_log_set_callback(captureLog);
        manager = GlslManager::get_instance();
        ASSERT_NE(manager, nullptr);
        worker.useSharegroup(MltContext::sharedMltContext()->context());
        ASSERT_TRUE(worker.useAsCurrentContext());
        cache()->purgeAllUnassignedFramebuffers();
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.clear();
    }
    void TearDown() override
    {
        // What a render thread does before its context goes.
        worker.useAsCurrentContext();
        manager->onPurge();
        MltContext::clearCurrentContext();
    }

    static MltFramebufferCache *cache() { return MltContext::sharedFramebufferCache(); }

    // Fills the texture's pixel buffer with bytes that depend on their position, leaves the
    // row padding alone, and copies the buffer up into the texture. Returns the packed rows.
    static std::vector<uint8_t> writePattern(glsl_texture_s *texture, const std::vector<uint8_t> &pixel)
    {
        MltPixelBuffer *buffer = GlslManager::get_instance()->get_cvpixelbuffer(texture);
        const size_t rowBytes = size_t(texture->width) * pixel.size();
        std::vector<uint8_t> packed;
        buffer->lockBaseAddress(0);
        for (int y = 0; y < texture->height; ++y) {
            uint8_t *row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
            for (size_t i = 0; i < rowBytes; ++i) {
                // Varying low bytes within a pixel pattern that stays a finite number.
                const uint8_t value = uint8_t(pixel[i % pixel.size()] + ((y * 7 + int(i / pixel.size())) & 0x0f));
                row[i] = value;
                packed.push_back(value);
            }
        }
        buffer->unlockBaseAddress(0);
        static_cast<MltFramebuffer *>(texture->typeRef)->updateOpenGLTexture2D();
        return packed;
    }

    static std::vector<uint8_t> readPacked(MltPixelBuffer *buffer, size_t pixelSize)
    {
        std::vector<uint8_t> packed;
        buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
        for (int y = 0; y < buffer->height(); ++y) {
            const uint8_t *row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
            packed.insert(packed.end(), row, row + size_t(buffer->width()) * pixelSize);
        }
        buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
        return packed;
    }

    static void fillBuffer(MltPixelBuffer *buffer, uint8_t value)
    {
        buffer->lockBaseAddress(0);
        std::memset(buffer->baseAddress(), value, buffer->dataSize());
        buffer->unlockBaseAddress(0);
    }

    GlslManager *manager = nullptr;
    MltContext worker;
};

struct FormatCase
{
    int internalFormat;
    uint32_t pixelFormat;
    std::vector<uint8_t> pixel; // one pixel of the pattern, as bytes in the buffer
};

class TextureRoundTripTest : public GlslManagerTest, public ::testing::WithParamInterface<FormatCase>
{
};

// CPU buffer -> texture -> CPU buffer, at an odd size so rows are padded.
TEST_P(TextureRoundTripTest, BytesWrittenToTheBufferComeBackFromTheTexture)
{
    const FormatCase &format = GetParam();
    glsl_texture_s *texture = manager->get_texture(13, 7, format.internalFormat, GL_CLAMP_TO_EDGE, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->texture, 0u);
    EXPECT_EQ(texture->internal_format, format.internalFormat);
    EXPECT_EQ(texture->width, 13);
    EXPECT_EQ(texture->height, 7);
    EXPECT_EQ(texture->used, 1);
    EXPECT_EQ(texture->dirty, 1);
    EXPECT_EQ(texture->permanent, 0);

    MltPixelBuffer *buffer = manager->get_cvpixelbuffer(texture);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->pixelFormat(), format.pixelFormat);
    EXPECT_GT(buffer->bytesPerRow(), 13 * format.pixel.size());

    const std::vector<uint8_t> written = writePattern(texture, format.pixel);
    fillBuffer(buffer, 0xEE); // padding keeps the marker: the download must respect the stride
    manager->update_gl_texture(texture);

    EXPECT_EQ(readPacked(buffer, format.pixel.size()), written);
    buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    const uint8_t *lastRow = buffer->baseAddress() + 6 * buffer->bytesPerRow();
    EXPECT_EQ(lastRow[13 * format.pixel.size()], 0xEE);
    buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    GlslManager::release_texture(texture);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TextureRoundTripTest,
    ::testing::Values(FormatCase{GL_RGBA, kMltPixelFormat_32BGRA, {0x10, 0x40, 0x80, 0xF0}},
                      // half floats 0x3C00 (1.0) and 0x3400 (0.25), low bytes varied
                      FormatCase{GL_RGBA16F, kMltPixelFormat_64RGBAHalf, {0x00, 0x3C, 0x00, 0x34, 0x10, 0x3C, 0x20, 0x38}},
                      // floats around 1.0 and 0.5
                      FormatCase{GL_RGBA32F,
                                 kMltPixelFormat_128RGBAFloat,
                                 {0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F, 0, 0x10, 0x80, 0x3F, 0, 0x20, 0, 0x3F}},
                      // the planes of decoded pictures: 8-bit luma, 16-bit luma (a 10-bit code
                      // and a P010 code), interleaved 8-bit and 16-bit chroma
                      FormatCase{GL_R8, kMltPixelFormat_OneComponent8, {0x9C}},
                      FormatCase{GL_R16UI, kMltPixelFormat_OneComponent16, {0xFF, 0x03}},
                      FormatCase{GL_RG8, kMltPixelFormat_TwoComponent8, {0x10, 0xF0}},
                      FormatCase{GL_RG16UI, kMltPixelFormat_TwoComponent16, {0x40, 0xFF, 0xC0, 0x80}}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return "format_" + std::to_string(info.param.internalFormat); });

// The upload checked by GL itself, not by the pool's own download.
TEST_F(GlslManagerTest, GLReadsTheBGRABytesOfTheBufferAsRGBA)
{
    glsl_texture_s *texture = manager->get_texture(5, 3, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> bgra = writePattern(texture, {0x11, 0x22, 0x33, 0x44});

    glsl_fbo_s *fbo = manager->get_fbo(5, 3);
    ASSERT_NE(fbo, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> rgba(bgra.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 5, 3, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlslManager::release_fbo(fbo);

    for (size_t i = 0; i < bgra.size(); i += 4) {
        EXPECT_EQ(rgba[i + 0], bgra[i + 2]) << "pixel " << i / 4;
        EXPECT_EQ(rgba[i + 1], bgra[i + 1]) << "pixel " << i / 4;
        EXPECT_EQ(rgba[i + 2], bgra[i + 0]) << "pixel " << i / 4;
        EXPECT_EQ(rgba[i + 3], bgra[i + 3]) << "pixel " << i / 4;
    }
    GlslManager::release_texture(texture);
}

TEST_F(GlslManagerTest, ADrawIntoAPooledTextureReachesItsPixelBuffer)
{
    const int program = manager->compile_glsl_program(kVertexShader, kCopyFragmentShader, true);
    ASSERT_NE(program, 0);
    glsl_texture_s *input = manager->get_texture(9, 6, nullptr, nullptr);
    glsl_texture_s *output = manager->get_texture(9, 6, nullptr, nullptr);
    ASSERT_TRUE(input && output);
    ASSERT_NE(input->texture, output->texture);
    const std::vector<uint8_t> written = writePattern(input, {0x05, 0x50, 0xA0, 0xFF});

    glsl_fbo_s *fbo = manager->get_fbo(9, 6);
    ASSERT_NE(fbo, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output->texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glViewport(0, 0, 9, 6);
    glUseProgram(GLuint(program));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input->texture);
    glUniform1i(glGetUniformLocation(GLuint(program), "input_texture"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlslManager::release_fbo(fbo);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    manager->update_gl_texture(output);
    EXPECT_EQ(readPacked(manager->get_cvpixelbuffer(output), 4), written);
    GlslManager::release_texture(input);
    GlslManager::release_texture(output);
}

// Made with no context current (the pool lends one), used from a render thread.
TEST_F(GlslManagerTest, ATextureMadeWithoutAContextIsReadyForARenderThread)
{
    MltContext::clearCurrentContext();
    glsl_texture_s *texture = manager->get_texture(3, 2, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> written = writePattern(texture, {0x01, 0x02, 0x03, 0x04});
    MltPixelBuffer *buffer = manager->get_cvpixelbuffer(texture);

    std::thread([&] {
        MltContext renderThread;
        renderThread.useSharegroup(MltContext::sharedMltContext()->context());
        ASSERT_TRUE(renderThread.useAsCurrentContext());
        fillBuffer(buffer, 0);
        manager->update_gl_texture(texture);
        manager->onPurge();
    }).join();

    EXPECT_EQ(readPacked(buffer, 4), written);
    ASSERT_TRUE(worker.useAsCurrentContext());
    GlslManager::release_texture(texture);
}

TEST_F(GlslManagerTest, TheLastReleaseReturnsTheTextureToTheCacheForTheNextEqualRequest)
{
    glsl_texture_s *texture = manager->get_texture(32, 16, GL_RGBA, GL_CLAMP_TO_EDGE, nullptr);
    ASSERT_NE(texture, nullptr);
    const unsigned name = texture->texture;
    texture->dirty = 0; // as an effect does once it has drawn

    GlslManager::retain_texture(texture);
    EXPECT_EQ(texture->used, 2);
    GlslManager::release_texture(texture);
    EXPECT_EQ(texture->used, 1);
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 0u);
    GlslManager::release_texture(texture);
    EXPECT_EQ(texture->used, 0);
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 1u);

    glsl_texture_s *again = manager->get_texture(32, 16, GL_RGBA, GL_CLAMP_TO_EDGE, nullptr);
    ASSERT_EQ(again, texture);
    EXPECT_EQ(again->texture, name);
    EXPECT_EQ(again->used, 1);
    EXPECT_EQ(again->dirty, 1);
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 0u);

    GlslManager::release_texture(again);
    glsl_texture_s *otherFormat = manager->get_texture(32, 16, GL_RGBA16F, GL_CLAMP_TO_EDGE, nullptr);
    glsl_texture_s *otherWrap = manager->get_texture(32, 16, GL_RGBA, GL_REPEAT, nullptr);
    ASSERT_TRUE(otherFormat && otherWrap);
    EXPECT_NE(otherFormat->texture, name);
    EXPECT_NE(otherWrap->texture, name);
    EXPECT_NE(otherWrap->texture, otherFormat->texture);
    GlslManager::release_texture(otherFormat);
    GlslManager::release_texture(otherWrap);
}

TEST_F(GlslManagerTest, AReleaseBeyondTheLastReferenceDoesNotHandTheTextureBackTwice)
{
    glsl_texture_s *texture = manager->get_texture(6, 6, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    GlslManager::release_texture(texture);
    ASSERT_EQ(cache()->numberOfUnassignedFramebuffers(), 1u);

    GlslManager::release_texture(texture);
    EXPECT_EQ(texture->used, 0);
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 1u);
    EXPECT_TRUE(logged(MLT_LOG_WARNING, "holds no reference"));

    // Two requests now get two textures, never the same one twice.
    glsl_texture_s *first = manager->get_texture(6, 6, nullptr, nullptr);
    glsl_texture_s *second = manager->get_texture(6, 6, nullptr, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    GlslManager::release_texture(first);
    GlslManager::release_texture(second);
}

TEST_F(GlslManagerTest, MoreThanTenIdleFramebuffersAreDroppedByTheNextAllocation)
{
    std::vector<glsl_texture_s *> textures;
    for (int i = 1; i <= 11; ++i)
        textures.push_back(manager->get_texture(i, 1, nullptr, nullptr));
    for (glsl_texture_s *texture : textures)
        GlslManager::release_texture(texture);
    ASSERT_EQ(cache()->numberOfUnassignedFramebuffers(), 11u);

    glsl_texture_s *next = manager->get_texture(12, 1, nullptr, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 0u);
    GlslManager::release_texture(next);
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 1u);
}

TEST_F(GlslManagerTest, RequestsThatCannotBeMetGiveNullAndNullsAreIgnored)
{
    const struct
    {
        int width, height, internalFormat;
    } cases[] = {{0, 4, GL_RGBA}, {4, 0, GL_RGBA}, {-3, 4, GL_RGBA}, {70000, 1, GL_RGBA}, {4, 4, 0x1234}};
    for (const auto &c : cases)
        EXPECT_EQ(manager->get_texture(c.width, c.height, c.internalFormat, GL_CLAMP_TO_EDGE, nullptr), nullptr)
            << c.width << "x" << c.height << " format " << c.internalFormat;

    GlslManager::retain_texture(nullptr);
    GlslManager::release_texture(nullptr);
    GlslManager::release_fbo(nullptr);
    manager->update_gl_texture(nullptr);
    EXPECT_EQ(manager->get_cvpixelbuffer(nullptr), nullptr);
}

TEST_F(GlslManagerTest, FramebufferObjectsAreLentPerSizeAndNeverAcrossContexts)
{
    glsl_fbo_s *a = manager->get_fbo(64, 32);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->used, 1);
    EXPECT_EQ(a->context, MltContext::currentContextIdentity());
    glsl_fbo_s *b = manager->get_fbo(64, 32);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    glsl_fbo_s *otherSize = manager->get_fbo(32, 64);
    EXPECT_NE(otherSize, a);
    EXPECT_NE(otherSize, b);
    GlslManager::release_fbo(otherSize);

    GlslManager::release_fbo(a);
    EXPECT_EQ(a->used, 0);
    std::vector<glsl_fbo_s *> otherContext;
    std::thread([&] {
        MltContext renderThread;
        renderThread.useSharegroup(MltContext::sharedMltContext()->context());
        ASSERT_TRUE(renderThread.useAsCurrentContext());
        glsl_fbo_s *fbo = manager->get_fbo(64, 32);
        otherContext.push_back(fbo);
        GlslManager::release_fbo(fbo);
        manager->onPurge();
    }).join();
    ASSERT_EQ(otherContext.size(), 1u);
    EXPECT_NE(otherContext[0], a);
    EXPECT_NE(otherContext[0], b);

    EXPECT_EQ(manager->get_fbo(64, 32), a);
    GlslManager::release_fbo(a);
    GlslManager::release_fbo(b);
    MltContext::clearCurrentContext();
    EXPECT_EQ(manager->get_fbo(64, 32), nullptr);
}

TEST_F(GlslManagerTest, APurgeDropsTheIdleObjectsOfItsContextOnly)
{
    glsl_fbo_s *idle = manager->get_fbo(8, 8);
    glsl_fbo_s *lent = manager->get_fbo(8, 8);
    ASSERT_TRUE(idle && lent);
    const GLuint idleName = idle->fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, idleName); // a name is a framebuffer once bound
    glBindFramebuffer(GL_FRAMEBUFFER, lent->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlslManager::release_fbo(idle);
    GlslManager::release_texture(manager->get_texture(8, 8, nullptr, nullptr));
    ASSERT_EQ(cache()->numberOfUnassignedFramebuffers(), 1u);

    manager->onPurge();
    EXPECT_FALSE(glIsFramebuffer(idleName));
    EXPECT_TRUE(glIsFramebuffer(lent->fbo));
    EXPECT_EQ(cache()->numberOfUnassignedFramebuffers(), 0u);
    GlslManager::release_fbo(lent);
}

TEST_F(GlslManagerTest, TheProgramCacheReusesProgramsBuiltFromTheSameSources)
{
    const int cached = manager->compile_glsl_program(kVertexShader, kCopyFragmentShader, true);
    ASSERT_NE(cached, 0);
    EXPECT_TRUE(glIsProgram(GLuint(cached)));
    EXPECT_EQ(manager->compile_glsl_program(kVertexShader, kCopyFragmentShader, true), cached);

    const int uncached = manager->compile_glsl_program(kVertexShader, kCopyFragmentShader, false);
    ASSERT_NE(uncached, 0);
    EXPECT_NE(uncached, cached);
    const int another = manager->compile_glsl_program(kVertexShader, kCopyFragmentShader, false);
    EXPECT_NE(another, uncached);
    glDeleteProgram(GLuint(uncached));
    glDeleteProgram(GLuint(another));

    // Without a current context the pool compiles in one it lends.
    MltContext::clearCurrentContext();
    EXPECT_EQ(manager->compile_glsl_program(kVertexShader, kCopyFragmentShader, true), cached);
}

struct BrokenProgramCase
{
    const char *name;
    const char *vertex;
    const char *fragment;
    int level;
    const char *logFragment;
};

class BrokenProgramTest : public GlslManagerTest, public ::testing::WithParamInterface<BrokenProgramCase>
{
};

TEST_P(BrokenProgramTest, GivesZeroAndLogsWithoutEndingTheProcess)
{
    const BrokenProgramCase &c = GetParam();
    for (bool useCache : {true, false}) {
        EXPECT_EQ(manager->compile_glsl_program(c.vertex, c.fragment, useCache), 0) << "cache " << useCache;
        EXPECT_TRUE(logged(c.level, c.logFragment)) << "cache " << useCache;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, BrokenProgramTest,
    ::testing::Values(
        BrokenProgramCase{"fragment_does_not_compile", kVertexShader,
                          "#version 410 core\nout vec4 colour;\nvoid main() { colour = undefined_name; }\n",
                          MLT_LOG_ERROR, "compile_shader - status 0"},
        BrokenProgramCase{"vertex_does_not_compile", "#version 410 core\nvoid main() { gl_Position = 1; }\n",
                          kCopyFragmentShader, MLT_LOG_ERROR, "compile_shader - status 0"},
        // Both compile; the function the fragment stage calls is defined nowhere.
        BrokenProgramCase{"stages_do_not_link", kVertexShader,
                          "#version 410 core\nvec4 defined_nowhere();\nout vec4 colour;\n"
                          "void main() { colour = defined_nowhere(); }\n",
                          MLT_LOG_DEBUG, "compile_glsl_program status 0"}),
    [](const ::testing::TestParamInfo<BrokenProgramCase> &info) { return std::string(info.param.name); });

TEST_F(GlslManagerTest, InitGlslRecordsTheImplementationOnceAndOnlyWithAContext)
{
    if (!lumo_initialized) {
        MltContext::clearCurrentContext();
        EXPECT_EQ(manager->onInit(), 0);
        EXPECT_FALSE(lumo_initialized);
        ASSERT_TRUE(worker.useAsCurrentContext());
    }
    EXPECT_EQ(manager->onInit(), 1);
    EXPECT_EQ(manager->initialized(), 1);
    EXPECT_FALSE(lumo_gl_vendor.empty());
    EXPECT_FALSE(lumo_gl_renderer.empty());
    for (char c : lumo_gl_vendor + lumo_gl_renderer)
        EXPECT_FALSE(c >= 'a' && c <= 'z') << lumo_gl_vendor << " / " << lumo_gl_renderer;
    const std::string expectedDefines =
        std::string("#define PLATFORM_OS 1\n") + (lumo_framebuffer_fetch_supported ? "#define FRAMEBUFFER_FETCH 1\n" : "");
    EXPECT_EQ(lumo_shader_defines, expectedDefines);
    EXPECT_EQ(lumo_ext_framebuffer_fetch_supported, lumo_framebuffer_fetch_supported);

    EXPECT_EQ(manager->onInit(), 1);
    EXPECT_EQ(lumo_shader_defines, expectedDefines);
}

TEST_F(GlslManagerTest, TheManagerIsTheOneStoredInTheGlobalProperties)
{
    EXPECT_EQ(GlslManager::get_instance(),
              mlt_properties_get_data(mlt_global_properties(), "glslManager", nullptr));
}

} // namespace
