// The engine's GL contexts and Qt's share one group once start-up has handed Qt's share context
// to the engine. Needs an X server (the program's own X11 platform with EGL): CTest runs this
// program under xvfb-run.

#include "MltContext.h"
#include "Startup.h"
#include "gl/lumo_gl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 2;
const std::vector<uint8_t> kEnginePixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 1, 2, 3, 4};
const std::vector<uint8_t> kQtPixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};

// Both need a context current on the calling thread; the texture is kSide x kSide RGBA.
GLuint makeTexture(const std::vector<uint8_t> &rgba)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The other context reads it next.
    glFinish();
    return texture;
}

// Empty when the name is no texture of this context's share group.
std::vector<uint8_t> readTexture(GLuint texture)
{
    if (!glIsTexture(texture)) {
        return {};
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        pixels.resize(kSide * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// A context of Qt's own, as Qt Quick's render loop makes one: sharing with the global share
// context, current on this thread on an offscreen surface.
class QtContext
{
public:
    bool makeCurrent()
    {
        m_context.setShareContext(QOpenGLContext::globalShareContext());
        if (!m_context.create()) {
            return false;
        }
        m_surface.setFormat(m_context.format());
        m_surface.create();
        return m_context.makeCurrent(&m_surface);
    }

    ~QtContext() { m_context.doneCurrent(); }

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
};

class GLShareTest : public ::testing::Test
{
protected:
    // The program's own start: EGL under X11, shared contexts, then the hand-over to the engine.
    static void SetUpTestSuite()
    {
        preConfigure();
        preSetSurfaceFormat();
        static int argc = 1;
        static char name[] = "qelt-gl-share-tests";
        static char *argv[] = {name, nullptr};
        // Kept to the end of the process, like the engine's contexts that share with it.
        s_app = new QApplication(argc, argv);
        s_shared = shareGLContextWithEngine();
    }

    void SetUp() override { ASSERT_TRUE(s_shared) << "Qt gave no EGL share context"; }

    static QApplication *s_app;
    static bool s_shared;
};

QApplication *GLShareTest::s_app = nullptr;
bool GLShareTest::s_shared = false;

TEST_F(GLShareTest, TheEngineUsesQtsShareContext)
{
    auto *egl = QOpenGLContext::globalShareContext()->nativeInterface<QNativeInterface::QEGLContext>();
    ASSERT_NE(egl, nullptr);
    EXPECT_EQ(MltContext::globalGLContextFromQt(), egl->nativeContext());
}

TEST_F(GLShareTest, ATextureOfTheEngineIsReadByQt)
{
    GLuint texture = 0;
    // On the engine's own queue thread, with a context of its share group.
    ASSERT_TRUE(MltContext::runWithGLContext([&] { texture = makeTexture(kEnginePixels); }));
    ASSERT_NE(texture, 0u);

    QtContext qt;
    ASSERT_TRUE(qt.makeCurrent());
    EXPECT_EQ(readTexture(texture), kEnginePixels);
    glDeleteTextures(1, &texture);
}

TEST_F(GLShareTest, ATextureOfQtIsReadByTheEngine)
{
    GLuint texture = 0;
    {
        QtContext qt;
        ASSERT_TRUE(qt.makeCurrent());
        texture = makeTexture(kQtPixels);
    }
    ASSERT_NE(texture, 0u);

    std::vector<uint8_t> seen;
    bool current = false;
    // A render thread's context, made without a sharegroup of its own.
    std::thread([&] {
        MltContext renderThread;
        current = renderThread.useAsCurrentContext();
        if (current) {
            seen = readTexture(texture);
            glDeleteTextures(1, &texture);
        }
        MltContext::clearCurrentContext();
    }).join();
    ASSERT_TRUE(current);
    EXPECT_EQ(seen, kQtPixels);
}

} // namespace
