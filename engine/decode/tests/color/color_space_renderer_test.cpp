// The colour-space renderer on a surfaceless GL context: known YCbCr values through every
// input layout, an HLG picture tone-mapped to SDR, the YCbCr read-back, and every generated
// conversion compiling.

#include "color/ColorSpaceRenderer.h"
#include "color/ColorspaceShader.h"

#include "GLFactory.h"
#include "GLProviderApple.h"
#include "MltContext.h"
#include "effects/GlslManager.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"
#include "mlt_factory.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ColorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mlt_factory_init(nullptr);
        IGLContextProvider** slot = GLFactory::get_instance();
        if (!*slot)
            *slot = new GLProviderApple(); // never replaced or freed, as at start-up
        new GlslManager();                 // owned by the global properties
    }
    void TearDown() override
    {
        if (GlslManager* manager = GlslManager::get_instance()) {
            MltContext::sharedMltContext()->useAsCurrentContext();
            manager->onPurge();
            MltContext::clearCurrentContext();
        }
        mlt_factory_close();
    }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ColorEnvironment);

constexpr int kSize = 4;

using Rgb = std::array<double, 3>;

// A worker context of the engine's share group, current for the test.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider_ = *GLFactory::get_instance();
        ASSERT_NE(provider_, nullptr);
        handle_ = provider_->glInit();
        ASSERT_NE(handle_, nullptr);
        ASSERT_TRUE(provider_->attachContext(handle_));
    }
    void TearDown() override
    {
        if (!textures_.empty())
            glDeleteTextures(GLsizei(textures_.size()), textures_.data());
        provider_->detachContext(handle_);
        provider_->glRelease(handle_);
    }

    GLuint texture(GLint internalFormat, GLenum format, GLenum type, int width, int height, const void* data,
                   GLint filter = GL_NEAREST)
    {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, data);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(id);
        return id;
    }

    GLuint plane8(uint8_t value, int side) { return texture(GL_R8, GL_RED, GL_UNSIGNED_BYTE, side, side, filled<uint8_t>(value, side * side).data()); }
    GLuint plane16(uint16_t value, int side)
    {
        return texture(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, side, side, filled<uint16_t>(value, side * side).data());
    }
    template <typename T>
    static std::vector<T> filled(T value, int count)
    {
        return std::vector<T>(size_t(count), value);
    }

    // Draws into a fresh RGBA texture and reads the centre pixel back as 0..1.
    Rgb draw(ColorSpaceRenderer& renderer, GLint outFormat = GL_RGBA8)
    {
        const GLuint out = texture(outFormat, GL_RGBA, GL_UNSIGNED_BYTE, kSize, kSize, nullptr);
        renderer.setOutputTexture(out, kSize, kSize);
        renderer.render();
        return readPixel(out);
    }

    Rgb readPixel(GLuint tex)
    {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        float pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_FLOAT, pixel);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return {pixel[0], pixel[1], pixel[2]};
    }

    IGLContextProvider* provider_ = nullptr;
    void* handle_ = nullptr;
    std::vector<GLuint> textures_;
};

::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, double tolerance)
{
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(actual[size_t(i)] - expected[size_t(i)]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << actual[0] * 255 << ", " << actual[1] * 255 << ", " << actual[2] * 255 << "), want ("
                   << expected[0] * 255 << ", " << expected[1] * 255 << ", " << expected[2] * 255 << ") of 255";
    }
    return ::testing::AssertionSuccess();
}

constexpr double kTolerance = 2.0 / 255.0;

struct YuvCase
{
    const char* name;
    ColorSpaceSetting in;
    uint8_t y, u, v;
    Rgb expected; // of 255
};

// Standard BT.709 and BT.2020 results (16-235 / 16-240 limited range, 0-255 full range).
const YuvCase kYuvCases[] = {
    {"LimitedWhite", {1, 1, 1, 1, 8}, 235, 128, 128, {255, 255, 255}},
    {"LimitedBlack", {1, 1, 1, 1, 8}, 16, 128, 128, {0, 0, 0}},
    {"LimitedGrey", {1, 1, 1, 1, 8}, 126, 128, 128, {128.1, 128.1, 128.1}},
    {"LimitedRed", {1, 1, 1, 1, 8}, 63, 102, 240, {255, 0.6, 0}},
    {"LimitedBlue", {1, 1, 1, 1, 8}, 32, 240, 118, {0, 0, 255}},
    {"FullWhite", {1, 2, 1, 1, 8}, 255, 128, 128, {255, 255, 255}},
    {"FullRed", {1, 2, 1, 1, 8}, 54, 99, 255, {255, 0, 0}},
    {"FullGreen", {1, 2, 1, 1, 8}, 182, 30, 12, {0, 255, 1}},
    {"UnspecifiedMatrixIsBt709", {2, 1, 1, 1, 8}, 63, 102, 240, {255, 0.6, 0}},
    {"Bt2020LimitedRed", {9, 1, 9, 1, 8}, 74, 97, 240, {255, 0, 0}},
};

class KnownYuv : public RendererTest, public ::testing::WithParamInterface<YuvCase>
{
};

TEST_P(KnownYuv, ThroughPlanarAndSemiPlanarTextures)
{
    const YuvCase& c = GetParam();
    Rgb expected = c.expected;
    for (double& e : expected)
        e /= 255.0;
    const ColorSpaceSetting out{0, 2, c.in.primaries, 1, 8};

    ColorSpaceRenderer planar(c.in, out, COL_TEX_YUV420P);
    planar.init();
    planar.setInputTextures(plane8(c.y, kSize), plane8(c.u, kSize / 2), plane8(c.v, kSize / 2));
    EXPECT_TRUE(near(draw(planar), expected, kTolerance)) << "planar";
    planar.uninit();

    const std::vector<uint8_t> pairs = {c.u, c.v, c.u, c.v, c.u, c.v, c.u, c.v};
    ColorSpaceRenderer semiPlanar(c.in, out, COL_TEX_NV12);
    semiPlanar.init();
    semiPlanar.setInputTextures(std::vector<unsigned>{plane8(c.y, kSize),
                                                      texture(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 2, pairs.data())});
    EXPECT_TRUE(near(draw(semiPlanar), expected, kTolerance)) << "semi-planar";
    semiPlanar.uninit();
}

INSTANTIATE_TEST_SUITE_P(Table, KnownYuv, ::testing::ValuesIn(kYuvCases),
                         [](const ::testing::TestParamInfo<YuvCase>& info) { return std::string(info.param.name); });

// An independent model of the HLG -> SDR path: BT.2100 HLG, BT.2446 Method A with the
// renderer's constants, then the published BT.2020 -> BT.709 matrix (ITU-R BT.2087).
Rgb hlgToSdrReference(int y, int u, int v)
{
    const double yn = (y - 64) / 876.0;
    const double cb = (u - 512) / 896.0;
    const double cr = (v - 512) / 896.0;
    Rgb e = {yn + 1.4746 * cr, yn - 0.16455 * cb - 0.57135 * cr, yn + 1.8814 * cb};
    const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    for (double& x : e) {
        x = std::clamp(x, 0.0, 1.0);
        x = x <= 0.5 ? x * x / 3.0 : (std::exp((x - c) / a) + b) / 12.0;
    }
    const double ys = 0.2627 * e[0] + 0.6780 * e[1] + 0.0593 * e[2];
    for (double& x : e)
        x *= std::pow(ys, 0.2);

    Rgb p;
    for (int i = 0; i < 3; ++i)
        p[size_t(i)] = std::pow(e[size_t(i)], 1.0 / 1.3);
    const double luma = 0.2627 * p[0] + 0.6780 * p[1] + 0.0593 * p[2];
    const double rhoHdr = 13.2597979186, rhoSdr = 5.69695765639;
    const double yp = std::log(1.0 + (rhoHdr - 1.0) * luma) / std::log(rhoHdr);
    const double yc = yp <= 0.7399 ? 1.077 * yp : yp <= 0.9909 ? -1.1510 * yp * yp + 2.7811 * yp - 0.6302 : 0.5 * yp + 0.5;
    const double ysdr = (std::pow(rhoSdr, yc) - 1.0) / (rhoSdr - 1.0);
    const double s = ysdr / (1.1 * luma);
    const double cbs = s * (p[2] - luma) * 0.53151908 * 1.1;
    const double crs = s * (p[0] - luma) * 0.67815001 * 1.1;
    const double yo = ysdr - std::max(0.1 * crs / 1.1, 0.0);
    Rgb sdr = {yo + 1.4746 * crs, yo - 0.16455 * cbs - 0.57135 * crs, yo + 1.8814 * cbs};
    for (double& x : sdr)
        x = std::pow(std::clamp(x, 0.0, 1.0), 1.3);
    const double m[3][3] = {{1.6605, -0.5876, -0.0728}, {-0.1246, 1.1329, -0.0083}, {-0.0182, -0.1006, 1.1187}};
    Rgb out;
    for (int r = 0; r < 3; ++r) {
        const double lin = m[r][0] * sdr[0] + m[r][1] * sdr[1] + m[r][2] * sdr[2];
        out[size_t(r)] = std::pow(std::clamp(lin, 0.0, 1.0), 1.0 / 2.4);
    }
    return out;
}

TEST_F(RendererTest, HlgTenBitToSdrFollowsBt2446MethodA)
{
    const ColorSpaceSetting hlg{9, 1, 9, 18, 10};
    const ColorSpaceSetting sdr{0, 2, 1, 1, 8};
    struct Value
    {
        int y, u, v;
    };
    // HLG reference white (75 %), a dark grey and a saturated orange.
    for (const Value value : {Value{721, 512, 512}, Value{300, 512, 512}, Value{520, 420, 640}}) {
        const Rgb expected = hlgToSdrReference(value.y, value.u, value.v);

        ColorSpaceRenderer planar(hlg, sdr, AV_PIX_FMT_YUV420P10LE);
        planar.init();
        // Bits above the tenth are not part of a 10-bit sample.
        planar.setInputTextures(plane16(uint16_t(value.y | 0xFC00), kSize), plane16(uint16_t(value.u), kSize / 2),
                                plane16(uint16_t(value.v), kSize / 2));
        EXPECT_TRUE(near(draw(planar), expected, kTolerance)) << "planar " << value.y;
        planar.uninit();

        // P010: the sample in the top ten bits.
        ColorSpaceRenderer semiPlanar(hlg, sdr, AV_PIX_FMT_P010LE);
        semiPlanar.init();
        std::vector<uint16_t> pairs;
        for (int i = 0; i < 4; ++i)
            pairs.insert(pairs.end(), {uint16_t(value.u << 6), uint16_t(value.v << 6)});
        semiPlanar.setInputTextures(std::vector<unsigned>{
            plane16(uint16_t(value.y << 6), kSize),
            texture(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 2, 2, pairs.data())});
        EXPECT_TRUE(near(draw(semiPlanar), expected, kTolerance)) << "p010 " << value.y;
        semiPlanar.uninit();
    }
}

TEST_F(RendererTest, EqualTransferAndPrimariesPassRgbUnchanged)
{
    const uint8_t rgba[] = {200, 30, 90, 255, 200, 30, 90, 255, 200, 30, 90, 255, 200, 30, 90, 255};
    struct Pair
    {
        ColorSpaceSetting in, out;
    };
    // The same transfer with different primaries and no gamut path (HLG -> HLG) is
    // unchanged too.
    for (const Pair pair : {Pair{{0, 2, 1, 1, 8}, {0, 2, 1, 1, 8}}, Pair{{0, 2, 9, 18, 10}, {0, 2, 1, 18, 8}}}) {
        ColorSpaceRenderer renderer(pair.in, pair.out);
        renderer.init();
        renderer.setInputTextures(texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2, rgba), 0, 0);
        EXPECT_TRUE(near(draw(renderer), {200 / 255.0, 30 / 255.0, 90 / 255.0}, 1.0 / 255.0));
        renderer.uninit();
    }
}

TEST_F(RendererTest, SdrGamutChangeGoesThroughLinearLight)
{
    // Pure BT.2020 green seen on BT.709 primaries lies outside them: clipped to green.
    const uint8_t rgba[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ColorSpaceRenderer renderer({0, 2, 9, 1, 8}, {0, 2, 1, 1, 8});
    renderer.init();
    renderer.setInputTextures(texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2, rgba), 0, 0);
    EXPECT_TRUE(near(draw(renderer), {0, 1, 0}, kTolerance));
    renderer.uninit();

    // BT.709 red in BT.2020: (0.6274, 0.0691, 0.0164) in linear light (ITU-R BT.2087).
    const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ColorSpaceRenderer widen({0, 2, 1, 1, 8}, {0, 2, 9, 1, 8});
    widen.init();
    widen.setInputTextures(texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2, red), 0, 0);
    const Rgb expected = {std::pow(0.6274, 1 / 2.4), std::pow(0.0691, 1 / 2.4), std::pow(0.0164, 1 / 2.4)};
    EXPECT_TRUE(near(draw(widen), expected, kTolerance));
    widen.uninit();
}

TEST_F(RendererTest, GamutMatricesFollowThePrimaries)
{
    ColorSpaceRenderer renderer({1, 1, 1, 1, 8}, {9, 1, 9, 18, 10});
    renderer.init();
    const _ZKMatrix3 gamut = renderer.getGamutMatrix();
    const double bt2087[3][3] = {{0.6274, 0.3293, 0.0433}, {0.0691, 0.9195, 0.0114}, {0.0164, 0.0880, 0.8956}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(gamut.at(r, c), bt2087[r][c], 2e-4) << r << "," << c;
    const _ZKMatrix3 in = renderer.getInTo2020Matrix();
    const _ZKMatrix3 out = renderer.getOutFrom2020Matrix();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(in.at(r, c), bt2087[r][c], 2e-4);
            EXPECT_NEAR(out.at(r, c), r == c ? 1.0 : 0.0, 1e-5);
        }
    }
    renderer.setDefaultValue();
    EXPECT_FLOAT_EQ(renderer.getGamutMatrix().at(0, 1), 0.0f);
    renderer.uninit();
    renderer.uninit(); // a second release is harmless
}

TEST_F(RendererTest, PooledPlanesCarryTheDecodedFrame)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 8;
    frame->height = 6;
    ASSERT_EQ(av_frame_get_buffer(frame, 64), 0); // rows longer than the picture
    const uint8_t values[3] = {63, 102, 240};
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? 6 : 3;
        for (int r = 0; r < rows; ++r)
            std::memset(frame->data[p] + r * frame->linesize[p], values[p], size_t(frame->linesize[p]));
    }
    std::vector<glsl_texture_s*> planes = ColorSpaceRenderer::allocTexForYuvFrame(frame);
    ASSERT_EQ(planes.size(), 3u);
    EXPECT_EQ(planes[0]->width, 8);
    EXPECT_EQ(planes[1]->width, 4);
    EXPECT_EQ(planes[2]->height, 3);
    ColorSpaceRenderer::updateTexFromYuvframe(frame, planes);

    ColorSpaceRenderer renderer({1, 1, 1, 1, 8}, {0, 2, 1, 1, 8}, AV_PIX_FMT_YUV420P);
    renderer.init();
    renderer.setInputTextures(planes);
    EXPECT_TRUE(near(draw(renderer), {1.0, 0.6 / 255.0, 0.0}, kTolerance));
    renderer.uninit();
    for (glsl_texture_s* plane : planes)
        provider_->release_texture(plane);

    frame->format = AV_PIX_FMT_YUV444P;
    EXPECT_TRUE(ColorSpaceRenderer::allocTexForYuvFrame(frame).empty());
    av_frame_free(&frame);
}

// Every 4:2:0 layout gets its planes from the pool, chroma rounded up at odd sizes.
TEST_F(RendererTest, ThePoolHoldsThePlanesOfEvery420Layout)
{
    const struct
    {
        AVPixelFormat format;
        std::vector<int> internalFormats;
    } cases[] = {{AV_PIX_FMT_YUV420P, {GL_R8, GL_R8, GL_R8}},
                 {AV_PIX_FMT_YUV420P10LE, {GL_R16UI, GL_R16UI, GL_R16UI}},
                 {AV_PIX_FMT_NV12, {GL_R8, GL_RG8}},
                 {AV_PIX_FMT_P010LE, {GL_R16UI, GL_RG16UI}}};
    for (const auto& c : cases) {
        AVFrame* frame = av_frame_alloc();
        frame->format = c.format;
        frame->width = 9;
        frame->height = 7;
        std::vector<glsl_texture_s*> planes = ColorSpaceRenderer::allocTexForYuvFrame(frame);
        ASSERT_EQ(planes.size(), c.internalFormats.size()) << av_get_pix_fmt_name(c.format);
        for (size_t i = 0; i < planes.size(); ++i) {
            EXPECT_EQ(planes[i]->internal_format, c.internalFormats[i]);
            EXPECT_EQ(planes[i]->width, i == 0 ? 9 : 5);
            EXPECT_EQ(planes[i]->height, i == 0 ? 7 : 4);
            provider_->release_texture(planes[i]);
        }
        av_frame_free(&frame);
    }
}

struct ReadbackCase
{
    const char* name;
    AVPixelFormat format;
    ColOutputFormat output;
    GLint texture;
    int outDepth;
    int y, u, v; // codes of pure BT.709 red
};

const ReadbackCase kReadbackCases[] = {
    {"EightBit", AV_PIX_FMT_YUV420P, COL_OUT_YUVA444, GL_RGBA8, 8, 63, 102, 240},
    {"TenBit", AV_PIX_FMT_YUV420P10LE, COL_OUT_YUVA444_10BIT, GL_RGBA16F, 10, 250, 409, 960},
};

class YuvReadback : public RendererTest, public ::testing::WithParamInterface<ReadbackCase>
{
};

TEST_P(YuvReadback, RgbToLimitedYuvPlanes)
{
    const ReadbackCase& c = GetParam();
    const int width = 8, height = 4;
    std::vector<uint8_t> red;
    for (int i = 0; i < width * height; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    ColorSpaceRenderer renderer({0, 2, 1, 1, 8}, {1, 1, 1, 1, c.outDepth}, COL_TEX_2D, c.output);
    renderer.init();
    renderer.setInputTextures(texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height, red.data()), 0, 0);
    const GLuint out = texture(c.texture, GL_RGBA, GL_UNSIGNED_BYTE, width, height, nullptr, GL_LINEAR);
    renderer.setOutputTexture(out, width, height);
    renderer.render();

    AVFrame* frame = av_frame_alloc();
    frame->format = c.format;
    frame->width = width;
    frame->height = height;
    ASSERT_EQ(av_frame_get_buffer(frame, 32), 0);
    ASSERT_EQ(renderer.yuva4444Tex2Avframe(out, frame, width, height), 0);
    auto sample = [&](int plane, int x, int y) {
        const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
        return c.format == AV_PIX_FMT_YUV420P ? int(row[x]) : int(reinterpret_cast<const uint16_t*>(row)[x]);
    };
    EXPECT_NEAR(sample(0, 5, 3), c.y, 1);
    EXPECT_NEAR(sample(1, 2, 1), c.u, 1);
    EXPECT_NEAR(sample(2, 3, 0), c.v, 1);

    // Only yuv420p and yuv420p10le frames, and never more than the frame holds.
    EXPECT_EQ(renderer.yuva4444Tex2Avframe(out, frame, width * 2, height), -22);
    frame->format = AV_PIX_FMT_NV12;
    EXPECT_EQ(renderer.yuva4444Tex2Avframe(out, frame, width, height), -22);
    av_frame_free(&frame);
    AVFrame* empty = av_frame_alloc();
    empty->format = c.format;
    empty->width = width;
    empty->height = height;
    EXPECT_EQ(renderer.yuva4444Tex2Avframe(out, empty, width, height), -22);
    av_frame_free(&empty);
    renderer.uninit();
}

INSTANTIATE_TEST_SUITE_P(Table, YuvReadback, ::testing::ValuesIn(kReadbackCases),
                         [](const ::testing::TestParamInfo<ReadbackCase>& info) { return std::string(info.param.name); });

TEST_F(RendererTest, EveryConversionCompilesOnDesktopGl)
{
    const ColorSpaceSetting transfers[] = {
        {1, 1, 1, 1, 8}, {9, 1, 9, 18, 10}, {9, 1, 9, 16, 10}, {1, 2, 9, 1, 8}, {1, 1, 1, 18, 10}, {1, 1, 5, 16, 10},
    };
    struct Layout
    {
        ColTexFormat format;
        int depth;
    };
    const Layout layouts[] = {{COL_TEX_2D, 8}, {COL_TEX_YUV420P, 8}, {COL_TEX_YUV420P, 10}, {COL_TEX_NV12, 8},
                              {COL_TEX_NV12, 10}};
    for (const ColorSpaceSetting& in : transfers) {
        for (const ColorSpaceSetting& out : transfers) {
            for (const Layout& layout : layouts) {
                ColorSpaceSetting input = in;
                input.bitDepth = layout.depth;
                const ColOutputFormat output = layout.format == COL_TEX_2D ? COL_OUT_YUVA444_10BIT : COL_OUT_RGBA;
                const ColorspaceShader shader(input, out, layout.format, output, true, true, true);
                EXPECT_GT(provider_->compile_glsl_program(shader.getVertexShader(), shader.getFragShader(), true), 0)
                    << "in " << in.transfer << "/" << in.primaries << " out " << out.transfer << "/" << out.primaries
                    << " layout " << layout.format << "/" << layout.depth;
            }
        }
    }
}

} // namespace
