// Colour settings from codec contexts and from the engine's colour-space word, and the
// switches a conversion's shader is generated with. No GL context needed.

#include "color/ColorSpaceSetting.h"
#include "color/ColorSpaceRenderer.h"
#include "color/ColorspaceShader.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <string>
#include <vector>

namespace {

::testing::AssertionResult sameSetting(const ColorSpaceSetting& actual, const ColorSpaceSetting& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << actual.matrix << ", " << actual.range << ", " << actual.primaries
                                         << ", " << actual.transfer << ", " << actual.bitDepth << "}";
}

struct WordCase
{
    int word;
    bool fullRange;
    ColorSpaceSetting expected;
};

TEST(ColorSpaceWordTest, UnpacksPrimariesTransferAndMatrix)
{
    const WordCase cases[] = {
        {0x010101, false, {1, 1, 1, 1, 8}},
        {0x010101, true, {1, 2, 1, 1, 8}},
        {0x091209, false, {9, 1, 9, 18, 10}},
        {0x091009, false, {9, 1, 9, 16, 10}},
        {0x001000, false, {0, 2, 0, 16, 10}}, // RGB is always full range
        {0x060606, false, {6, 1, 6, 6, 8}},
        {0x7F0E05, true, {0x7F, 2, 5, 0x0E, 8}},
        {int(0xFF010101u), false, {1, 1, 1, 1, 8}}, // bits above 23 are not part of the word
    };
    for (const WordCase& c : cases)
        EXPECT_TRUE(sameSetting(toColorSpaceSetting(c.word, c.fullRange), c.expected)) << std::hex << c.word;
}

struct CodecCase
{
    const char* name;
    AVPixelFormat format;
    AVColorSpace matrix;
    AVColorRange range;
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    bool rgbFull;
    ColorSpaceSetting expected;
};

TEST(ColorSpaceSettingTest, FromCodecContext)
{
    const CodecCase cases[] = {
        {"UnspecifiedBecomesBt709Limited", AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED,
         AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, false, {1, 1, 1, 1, 8}},
        {"JpegFormatsAreFullRange", AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED,
         AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, false, {1, 2, 1, 1, 8}},
        {"Yuvj444", AV_PIX_FMT_YUVJ444P, AVCOL_SPC_BT709, AVCOL_RANGE_UNSPECIFIED, AVCOL_PRI_BT709,
         AVCOL_TRC_BT709, false, {1, 2, 1, 1, 8}},
        {"ExplicitRangeWins", AV_PIX_FMT_YUVJ420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709,
         AVCOL_TRC_BT709, false, {1, 1, 1, 1, 8}},
        {"HlgTenBit", AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020,
         AVCOL_TRC_ARIB_STD_B67, false, {9, 1, 9, 18, 10}},
        {"P010", AV_PIX_FMT_P010LE, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084,
         false, {9, 1, 9, 16, 10}},
        {"Smpte170mKept", AV_PIX_FMT_NV12, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG, AVCOL_PRI_SMPTE170M,
         AVCOL_TRC_SMPTE170M, false, {6, 2, 6, 6, 8}},
        {"AlreadyRgb", AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020,
         AVCOL_TRC_ARIB_STD_B67, true, {0, 2, 9, 18, 10}},
    };
    for (const CodecCase& c : cases) {
        AVCodecContext* context = avcodec_alloc_context3(nullptr);
        ASSERT_NE(context, nullptr);
        context->pix_fmt = c.format;
        context->colorspace = c.matrix;
        context->color_range = c.range;
        context->color_primaries = c.primaries;
        context->color_trc = c.transfer;
        EXPECT_TRUE(sameSetting(ColorSpaceSetting::createFromAvCodecctx(context, c.rgbFull), c.expected)) << c.name;
        avcodec_free_context(&context);
    }
}

TEST(ColorSpaceSettingTest, HardwareFormatsTakeTheSoftwareFormatsDepth)
{
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    ASSERT_NE(context, nullptr);
    context->pix_fmt = AV_PIX_FMT_VIDEOTOOLBOX;
    context->sw_pix_fmt = AV_PIX_FMT_P010LE;
    EXPECT_EQ(ColorSpaceSetting::createFromAvCodecctx(context, false).bitDepth, 10);
    context->sw_pix_fmt = AV_PIX_FMT_NONE;
    EXPECT_EQ(ColorSpaceSetting::createFromAvCodecctx(context, false).bitDepth, 8);
    avcodec_free_context(&context);

}

struct DepthCase
{
    AVPixelFormat format;
    int depth;
};

class PixelFormatDepthTest : public ::testing::TestWithParam<DepthCase>
{
};

// The bits of one sample, for every layout a decoder may hand over; a hardware surface has no
// depth of its own.
TEST_P(PixelFormatDepthTest, IsTheSampleDepthOfTheLayout)
{
    EXPECT_EQ(pixfmt2BitDepth(GetParam().format), GetParam().depth);
}

INSTANTIATE_TEST_SUITE_P(
    ColorSpaceSettingTest, PixelFormatDepthTest,
    ::testing::Values(DepthCase{AV_PIX_FMT_YUV420P, 8}, DepthCase{AV_PIX_FMT_YUVJ422P, 8}, DepthCase{AV_PIX_FMT_NV12, 8},
                      DepthCase{AV_PIX_FMT_RGBA, 8}, DepthCase{AV_PIX_FMT_YUV420P10LE, 10},
                      DepthCase{AV_PIX_FMT_YUVA420P10LE, 10}, DepthCase{AV_PIX_FMT_P010LE, 10},
                      DepthCase{AV_PIX_FMT_YUV422P10LE, 10}, DepthCase{AV_PIX_FMT_YUV444P10LE, 10},
                      DepthCase{AV_PIX_FMT_YUV422P10BE, 10}, DepthCase{AV_PIX_FMT_GRAY10LE, 10},
                      DepthCase{AV_PIX_FMT_YUV420P12LE, 12}, DepthCase{AV_PIX_FMT_YUV444P12LE, 12},
                      DepthCase{AV_PIX_FMT_P016LE, 16}, DepthCase{AV_PIX_FMT_RGBA64LE, 16},
                      DepthCase{AV_PIX_FMT_VAAPI, -1}, DepthCase{AV_PIX_FMT_VIDEOTOOLBOX, -1},
                      DepthCase{AV_PIX_FMT_CUDA, -1}, DepthCase{AV_PIX_FMT_NONE, -2}),
    [](const auto& info) {
        const char* name = info.param.format == AV_PIX_FMT_NONE ? "none" : av_get_pix_fmt_name(info.param.format);
        return std::string(name);
    });

// A 4:2:2 or 4:4:4 10-bit stream is a 10-bit source, whether the codec context or the picture
// describes it.
TEST(ColorSpaceSettingTest, DeepLayoutsGiveDeepSettings)
{
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    ASSERT_NE(context, nullptr);
    AVFrame* frame = av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    for (AVPixelFormat format : {AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P10LE}) {
        context->pix_fmt = format;
        frame->format = format;
        EXPECT_EQ(ColorSpaceSetting::createFromAvCodecctx(context, false).bitDepth, 10) << av_get_pix_fmt_name(format);
        EXPECT_EQ(ColorSpaceSetting::createFromAvFrame(frame, false).bitDepth, 10) << av_get_pix_fmt_name(format);
    }
    av_frame_free(&frame);
    avcodec_free_context(&context);
}

TEST(ColorSpaceSettingTest, PixelFormatsToTextureLayouts)
{
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_YUV420P), COL_TEX_YUV420P);
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_YUVJ420P), COL_TEX_YUV420P);
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_YUV420P10LE), COL_TEX_YUV420P);
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_NV12), COL_TEX_NV12);
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_P010LE), COL_TEX_NV12);
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_RGBA), COL_TEX_2D);
    EXPECT_EQ(ColorSpaceRenderer::avPixFmt2TexFormat(AV_PIX_FMT_YUV444P), COL_TEX_2D);
}

TEST(ColorSpaceRendererMatrixTest, TexMatrixSamplesTheSubRectangle)
{
    ColorSpaceRenderer renderer({1, 1, 1, 1, 8}, {0, 2, 1, 1, 8});
    renderer.setTexMatrixByTexSize(1000, 500, 200, 100, 100, 50);
    const _ZKMatrix4 m = renderer.getTexMatrix();
    auto apply = [&](float u, float v) {
        return std::pair<float, float>{m.at(0, 0) * u + m.at(0, 1) * v + m.at(0, 3),
                                       m.at(1, 0) * u + m.at(1, 1) * v + m.at(1, 3)};
    };
    EXPECT_FLOAT_EQ(apply(0, 0).first, 0.1f);
    EXPECT_FLOAT_EQ(apply(0, 0).second, 0.1f);
    EXPECT_FLOAT_EQ(apply(1, 1).first, 0.3f);
    EXPECT_FLOAT_EQ(apply(1, 1).second, 0.3f);
    renderer.setDefaultValue();
    EXPECT_FLOAT_EQ(renderer.getTexMatrix().at(0, 3), 0.0f);
    EXPECT_FLOAT_EQ(renderer.getTexMatrix().at(0, 0), 1.0f);
}

// The switches in the order the shader library expects them.
std::vector<std::string> switchesOf(const ColorspaceShader& shader)
{
    std::vector<std::string> names;
    const std::string& macros = shader.getMacros();
    size_t at = 0;
    while ((at = macros.find("#define ", at)) != std::string::npos) {
        at += 8;
        names.push_back(macros.substr(at, macros.find('\n', at) - at));
    }
    return names;
}

struct ShaderCase
{
    const char* name;
    ColorSpaceSetting in, out;
    ColTexFormat format;
    ColOutputFormat output;
    bool yuvTarget;
    std::vector<std::string> switches;
    const char* version;
};

const ShaderCase kShaderCases[] = {
    {"Bt709PlanarToRgba", {1, 1, 1, 1, 8}, {0, 2, 1, 1, 8}, COL_TEX_YUV420P, COL_OUT_RGBA, false,
     {"INPUT_RANGE_LIMITED", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_CSC_709", "INPUT_TRC_SDR",
      "OUTPUT_TRC_SDR", "INPUT_PRI_709", "OUTPUT_PRI_709", "INPUT_FMT_YUV420P", "OUTPUT_FMT_RGBA",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_TRC_EQUAL", "HINT_PRI_EQUAL"},
     "#version 330 core\n"},
    {"HlgSemiPlanarToSdr", {9, 1, 9, 18, 10}, {0, 2, 1, 1, 8}, COL_TEX_NV12, COL_OUT_RGBA, false,
     {"INPUT_RANGE_LIMITED", "INPUT_YUV_DEPTH_10_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_CSC_2020", "INPUT_TRC_HLG",
      "OUTPUT_TRC_SDR", "INPUT_PRI_2020", "OUTPUT_PRI_709", "INPUT_FMT_NV12", "OUTPUT_FMT_RGBA",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX"},
     "#version 330 core\n"},
    {"UnspecifiedMatrixOnPlanesIsBt709", {2, 2, 2, 2, 8}, {9, 1, 9, 16, 10}, COL_TEX_NV12, COL_OUT_YUVA444_10BIT,
     false,
     {"INPUT_RANGE_FULL", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_10_BIT", "INPUT_CSC_709", "INPUT_TRC_SDR",
      "OUTPUT_CSC_2020", "OUTPUT_TRC_PQ", "OUTPUT_PRI_2020", "INPUT_FMT_NV12", "OUTPUT_FMT_YUVA444_10BIT",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX"},
     "#version 330 core\n"},
    {"RgbInputHasNoInputMatrix", {0, 2, 1, 1, 8}, {1, 1, 1, 1, 8}, COL_TEX_2D, COL_OUT_YUVA444, false,
     {"INPUT_RANGE_FULL", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_TRC_SDR", "OUTPUT_CSC_709",
      "OUTPUT_TRC_SDR", "INPUT_PRI_709", "OUTPUT_PRI_709", "INPUT_FMT_2D", "OUTPUT_FMT_YUVA444",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_TRC_EQUAL", "HINT_PRI_EQUAL"},
     "#version 330 core\n"},
    {"YuvExternalImageWithoutExtensionFallsBack", {1, 1, 1, 1, 8}, {1, 1, 1, 1, 8}, COL_TEX_YUV_OES, COL_OUT_RGBA,
     false,
     {"INPUT_RANGE_LIMITED", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_TRC_SDR", "OUTPUT_CSC_709",
      "OUTPUT_TRC_SDR", "INPUT_PRI_709", "OUTPUT_PRI_709", "INPUT_FMT_OES", "OUTPUT_FMT_RGBA",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_TRC_EQUAL", "HINT_PRI_EQUAL"},
     "#version 330 core\n"},
    {"YuvExternalImageWithExtension", {1, 1, 1, 1, 8}, {1, 1, 1, 1, 8}, COL_TEX_YUV_OES, COL_OUT_RGBA, true,
     {"INPUT_RANGE_LIMITED", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_CSC_709", "INPUT_TRC_SDR",
      "OUTPUT_CSC_709", "OUTPUT_TRC_SDR", "INPUT_PRI_709", "OUTPUT_PRI_709", "INPUT_FMT_YUV_OES", "OUTPUT_FMT_RGBA",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_TRC_EQUAL", "HINT_PRI_EQUAL"},
     "#version 310 es\n"},
    {"FullRangeExternalYuvFallsBack", {1, 2, 1, 1, 8}, {1, 1, 1, 1, 8}, COL_TEX_YUV_OES, COL_OUT_RGBA, true,
     {"INPUT_RANGE_FULL", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_TRC_SDR", "OUTPUT_CSC_709",
      "OUTPUT_TRC_SDR", "INPUT_PRI_709", "OUTPUT_PRI_709", "INPUT_FMT_OES", "OUTPUT_FMT_RGBA",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_TRC_EQUAL", "HINT_PRI_EQUAL"},
     "#version 330 core\n"},
    {"YuvRenderTargetNeedsEs", {1, 1, 1, 1, 8}, {1, 1, 1, 1, 8}, COL_TEX_2D, COL_OUT_YUV, true,
     {"INPUT_RANGE_LIMITED", "INPUT_YUV_DEPTH_8_BIT", "OUTPUT_YUV_DEPTH_8_BIT", "INPUT_TRC_SDR", "OUTPUT_CSC_709",
      "OUTPUT_TRC_SDR", "INPUT_PRI_709", "OUTPUT_PRI_709", "INPUT_FMT_2D", "OUTPUT_FMT_YUV",
      "ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_TRC_EQUAL", "HINT_PRI_EQUAL"},
     "#version 310 es\n"},
};

class ShaderSwitches : public ::testing::TestWithParam<ShaderCase>
{
protected:
    void TearDown() override { ColorspaceShader::setYUVTargetSupportForTesting(false); }
};

TEST_P(ShaderSwitches, InOrderWithTheRightVersion)
{
    const ShaderCase& c = GetParam();
    ColorspaceShader::setYUVTargetSupportForTesting(c.yuvTarget);
    const ColorspaceShader shader(c.in, c.out, c.format, c.output, true, true, true);
    EXPECT_EQ(switchesOf(shader), c.switches);
    EXPECT_EQ(shader.getVersionString(), c.version);
    EXPECT_EQ(shader.getVertexShader().rfind(c.version, 0), 0u);
    EXPECT_EQ(shader.getFragShader().rfind(c.version, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ShaderSwitches, ::testing::ValuesIn(kShaderCases),
                         [](const ::testing::TestParamInfo<ShaderCase>& info) { return std::string(info.param.name); });

TEST(ShaderSwitchesTest, MatrixSwitchesAreOnlyThereWhenAsked)
{
    const ColorspaceShader shader({1, 1, 1, 1, 8}, {1, 1, 9, 1, 8}, COL_TEX_2D, COL_OUT_RGBA, false, false, false);
    const std::vector<std::string> names = switchesOf(shader);
    for (const char* name : {"ENABLE_TEX_MATRIX", "ENABLE_MVP_MATRIX", "ENABLE_GAMUT_MATRIX", "HINT_PRI_EQUAL"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "HINT_TRC_EQUAL"), 1);
}

} // namespace
