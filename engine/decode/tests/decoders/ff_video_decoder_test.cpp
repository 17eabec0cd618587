// The software video decoder: configuration checks, thread counts, the decode loop over H.264
// with B-frames and HEVC, state rules, and conversion into GL textures by both paths.

#include "DecodeLoop.h"
#include "DecoderTestClips.h"
#include "DecoderTestEnvironment.h"
#include "TestClipWriter.h"
#include "TestFolder.h"
#include "base/tarvo_log.h"
#include "TarvoErrors.h"
#include "decoders/TarvoFFVideoDecoder.h"
#include "decoders/TarvoFFVideoFrame.h"
#include "decoders/TarvoGlslFrame.h"
#include "effects/GlslManager.h"
#include "gl/MltFramebuffer.h"
#include "gl/MltPixelBuffer.h"
#include "gl/glsl_texture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdlib>

namespace {

class FFVideoDecoderTest : public VideoClipTest
{
};

TEST(FFVideoDecoderThreadsTest, TheReadersLimitOrTheProcessorsCappedAtTen)
{
    struct
    {
        int limit, cpus, threads;
    } cases[] = {{99, 8, 8}, {99, 16, 10}, {4, 8, 4}, {8, 8, 8}, {12, 32, 12}, {99, 10, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(TarvoFFVideoDecoder::threadCountFor(c.limit, c.cpus), c.threads) << c.limit << " on " << c.cpus;
}

struct CodecCase
{
    const char *name;
    const char *encoder;
};

class FFVideoDecoderCodecTest : public FFVideoDecoderTest, public ::testing::WithParamInterface<CodecCase>
{
};

// Every picture once with increasing pts and the stream's time base, then the end, which leaves
// the decoder started.
TEST_P(FFVideoDecoderCodecTest, EveryFrameOnceThenTheEnd)
{
    VideoClipSpec spec;
    spec.encoder = GetParam().encoder;
    spec.frames = 30;
    OpenedInput input(clip(std::string(GetParam().name) + ".mp4", spec));
    ASSERT_TRUE(input.ok());
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    TarvoFFVideoDecoder decoder;
    EXPECT_EQ(decoder.getFeatFlag(), 6);
    ASSERT_EQ(startFor(decoder, input, index), 0);
    DecodeResult result = decodeAll(decoder, packets);
    ASSERT_EQ(result.failure, 0);
    EXPECT_TRUE(result.reachedEnd);
    ASSERT_EQ(result.frames.size(), packets.size());
    std::vector<int64_t> expected;
    for (AVPacket *packet : packets)
        expected.push_back(packet->pts);
    std::sort(expected.begin(), expected.end());
    const AVRational timeBase = input.stream(index)->time_base;
    for (size_t i = 0; i < result.frames.size(); ++i) {
        auto &frame = static_cast<TarvoFFVideoFrame &>(*result.frames[i]);
        EXPECT_EQ(frame.getPtsInStreamTimeBase(), expected[i]);
        EXPECT_EQ(frame.getWidth(), spec.width);
        EXPECT_EQ(frame.getTimeBase().den, timeBase.den);
    }
    EXPECT_EQ(decoder.receiveFrame(decoder.allocDecoderFrame()), AVERROR_EOF);
    EXPECT_EQ(decoder.getErrorState(), 0);
    EXPECT_EQ(decoder.flush(), 0) << "still started after the end";
}

INSTANTIATE_TEST_SUITE_P(Codecs, FFVideoDecoderCodecTest,
                         ::testing::Values(CodecCase{"h264", "libx264"}, CodecCase{"hevc", "libx265"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FFVideoDecoderTest, ConfigureRefusesWrongStreamsAndAStartedDecoder)
{
    OpenedInput input(clip("refuse.mp4", VideoClipSpec{}));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    struct Case
    {
        const char *what;
        void (*change)(TarvoDecoderParam &);
        int32_t expected;
    } cases[] = {
        {"reserved set", [](TarvoDecoderParam &p) { p.reserved = 1; }, TARVO_EINVAL},
        {"no codec parameters", [](TarvoDecoderParam &p) { p.codecParameters = nullptr; }, TARVO_EINVAL},
        {"no input", [](TarvoDecoderParam &p) { p.formatContext = nullptr; }, TARVO_EINVAL},
        {"index equal to the stream count",
         [](TarvoDecoderParam &p) { p.streamIndex = int(p.formatContext->nb_streams); }, AVERROR_STREAM_NOT_FOUND},
        {"negative index", [](TarvoDecoderParam &p) { p.streamIndex = -1; }, AVERROR_STREAM_NOT_FOUND},
    };
    for (const Case &c : cases) {
        TarvoFFVideoDecoder decoder;
        TarvoDecoderParam param = input.paramFor(index);
        c.change(param);
        EXPECT_EQ(decoder.configure(&param), c.expected) << c.what;
        EXPECT_EQ(decoder.getErrorState(), c.expected) << c.what;
        EXPECT_EQ(decoder.start(), TARVO_EINVAL) << c.what << ": left unconfigured";
    }

    TarvoFFVideoDecoder decoder;
    TarvoDecoderParam param = input.paramFor(index);
    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.configure(&param), 0) << "a configured decoder may be configured again";
    ASSERT_EQ(decoder.start(), 0);
    EXPECT_EQ(decoder.configure(&param), TARVO_EBUSY);
    EXPECT_EQ(decoder.flush(), TARVO_EINVAL) << "the refusal left it idle";
}

TEST_F(FFVideoDecoderTest, AnAudioStreamIsRefused)
{
    const std::string path = folder_.path("av.mp4");
    TestClipSpec spec;
    spec.streams = "va";
    ASSERT_EQ(TestClipWriter::write(path, spec), "");
    OpenedInput input(path);
    TarvoFFVideoDecoder decoder;
    TarvoDecoderParam param = input.paramFor(input.streamOf(AVMEDIA_TYPE_AUDIO));
    EXPECT_EQ(decoder.configure(&param), TARVO_EINVAL);
}

TEST_F(FFVideoDecoderTest, PacketsAndFramesNeedAStartedDecoder)
{
    OpenedInput input(clip("state.mp4", VideoClipSpec{}));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    TarvoFFVideoDecoder decoder;
    TarvoDecoderParam param = input.paramFor(index);
    ASSERT_EQ(decoder.configure(&param), 0);
    EXPECT_EQ(decoder.sendPacket(packets[0]), TARVO_EINVAL);
    EXPECT_EQ(decoder.start(), TARVO_EINVAL) << "the refused packet left it unconfigured";

    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.start(), 0);
    EXPECT_EQ(decoder.receiveFrame(std::make_shared<TarvoGlslFrame>()), TARVO_EINVAL);
    EXPECT_EQ(decoder.sendPacket(packets[0]), TARVO_EINVAL);

    // Release without rendering works in any state.
    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.start(), 0);
    DecodeResult result = decodeAll(decoder, packets);
    ASSERT_FALSE(result.frames.empty());
    ASSERT_EQ(decoder.stop(), 0);
    EXPECT_EQ(decoder.finalizeFrame(result.frames[0], nullptr, 0), 0);
    EXPECT_TRUE(result.frames[0]->empty());
    EXPECT_EQ(decoder.finalizeFrame(nullptr, nullptr, 0), TARVO_EINVAL);
}

struct PathCase
{
    const char *name;
    int pixelFormat;
    bool planePath;
};

class FFVideoDecoderPathTest : public FFVideoDecoderTest, public ::testing::WithParamInterface<PathCase>
{
};

// Average of the red, green and blue bytes of the texture, read back through its pixel buffer.
struct Rgb
{
    double r = 0, g = 0, b = 0;
};

Rgb averageOf(glsl_texture_s *texture)
{
    auto *framebuffer = static_cast<MltFramebuffer *>(texture->typeRef);
    framebuffer->updateOpenGLTextureRectangle();
    MltPixelBuffer *pixels = framebuffer->pixelBuffer();
    pixels->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    Rgb sum;
    for (int y = 0; y < pixels->height(); ++y)
        for (int x = 0; x < pixels->width(); ++x) {
            const uint8_t *p = pixels->baseAddress() + y * pixels->bytesPerRow() + x * 4;
            // The pool's buffers hold BGRA.
            sum.b += p[0];
            sum.g += p[1];
            sum.r += p[2];
        }
    pixels->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    const double count = double(pixels->width()) * pixels->height();
    return Rgb{sum.r / count, sum.g / count, sum.b / count};
}

// Average of the picture converted on the processor with the BT.709 limited-range matrix.
Rgb referenceAverageOf(const AVFrame *frame)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    Rgb sum;
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const double luma = frame->data[0][y * frame->linesize[0] + x];
            const int cx = x >> descriptor->log2_chroma_w, cy = y >> descriptor->log2_chroma_h;
            const double cb = frame->data[1][cy * frame->linesize[1] + cx] - 128.0;
            const double cr = frame->data[2][cy * frame->linesize[2] + cx] - 128.0;
            const double l = (luma - 16.0) * 255.0 / 219.0;
            const double k = 255.0 / 224.0;
            sum.r += std::clamp(l + 1.5748 * k * cr, 0.0, 255.0);
            sum.g += std::clamp(l - 0.1873 * k * cb - 0.4681 * k * cr, 0.0, 255.0);
            sum.b += std::clamp(l + 1.8556 * k * cb, 0.0, 255.0);
        }
    const double count = double(frame->width) * frame->height;
    return Rgb{sum.r / count, sum.g / count, sum.b / count};
}

// Both conversion paths give the picture in RGB, build their GL objects once per configuration.
TEST_P(FFVideoDecoderPathTest, PicturesBecomeRgbTexturesBuiltOncePerConfiguration)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(TarvoFFVideoDecoder::usesPlanePath(c.pixelFormat), c.planePath);
    VideoClipSpec spec;
    spec.pixelFormat = c.pixelFormat;
    spec.frames = 4;
    spec.bFrames = 0;
    OpenedInput input(clip(std::string(c.name) + ".mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    TarvoFFVideoDecoder decoder;
    ASSERT_EQ(startFor(decoder, input, index), 0);
    DecodeResult result = decodeAll(decoder, packets);
    ASSERT_EQ(result.frames.size(), 4u);
    ASSERT_EQ(static_cast<TarvoFFVideoFrame &>(*result.frames[0]).avFrame()->format, c.pixelFormat);
    const Rgb expected = referenceAverageOf(static_cast<TarvoFFVideoFrame &>(*result.frames[0]).avFrame());

    ASSERT_EQ(decoder.stop(), 0);
    ASSERT_EQ(startFor(decoder, input, index), 0);
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    glsl_texture_s *texture = GlslManager::get_instance()->get_texture(spec.width, spec.height, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    auto target = std::make_shared<TarvoGlslFrame>(texture);
    GlslManager::release_texture(texture);
    EXPECT_EQ(decoder.finalizeFrame(result.frames[0], std::make_shared<TarvoFFVideoFrame>(), 1), TARVO_EINVAL);

    clearTarvoLog();
    const int64_t pts = result.frames[0]->getPtsInStreamTimeBase();
    result.frames[0]->setDurationInStreamTimeBase(512);
    ASSERT_EQ(decoder.finalizeFrame(result.frames[0], target, 1), 0);
    EXPECT_TRUE(result.frames[0]->empty()) << "the decoded picture is released";
    EXPECT_EQ(target->getPtsInStreamTimeBase(), pts);
    EXPECT_EQ(target->getDurationInStreamTimeBase(), 512);
    EXPECT_EQ(target->getColorspaceSetting().matrix, 0) << "RGB output";
    const Rgb converted = averageOf(texture);
    EXPECT_NEAR(converted.r, expected.r, 3.0);
    EXPECT_NEAR(converted.g, expected.g, 3.0);
    EXPECT_NEAR(converted.b, expected.b, 3.0);

    ASSERT_EQ(decoder.finalizeFrame(result.frames[1], target, 1), 0);
    // The software decoder's renderer set-up is reported at error level.
    EXPECT_EQ(countTarvoLog("Decoder init swopengl renderer!", TARVO_LOG_LEVEL_ERROR), c.planePath ? 1 : 0)
        << "built once";
    ASSERT_EQ(decoder.stop(), 0);
    ASSERT_EQ(startFor(decoder, input, index), 0);
    ASSERT_EQ(decoder.finalizeFrame(result.frames[2], target, 1), 0);
    EXPECT_EQ(countTarvoLog("Decoder init swopengl renderer!", TARVO_LOG_LEVEL_ERROR), c.planePath ? 2 : 0)
        << "rebuilt after configure";
    decoder.destroy();
}

INSTANTIATE_TEST_SUITE_P(Formats, FFVideoDecoderPathTest,
                         ::testing::Values(PathCase{"yuv420p", AV_PIX_FMT_YUV420P, true},
                                           PathCase{"yuv422p", AV_PIX_FMT_YUV422P, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FFVideoDecoderPathsTest, PlanarAndSemiPlanar420TakeThePlanePath)
{
    const struct
    {
        int format;
        bool plane;
    } cases[] = {{AV_PIX_FMT_YUV420P, true},     {AV_PIX_FMT_YUVJ420P, true}, {AV_PIX_FMT_NV12, true},
                 {AV_PIX_FMT_YUV420P10LE, true}, {AV_PIX_FMT_P010LE, true},   {AV_PIX_FMT_YUV422P, false},
                 {AV_PIX_FMT_YUV444P, false},    {AV_PIX_FMT_RGB24, false},   {AV_PIX_FMT_YUV420P12LE, false}};
    for (const auto &c : cases)
        EXPECT_EQ(TarvoFFVideoDecoder::usesPlanePath(c.format), c.plane) << av_get_pix_fmt_name(AVPixelFormat(c.format));
}

} // namespace
