// The hardware video decoder over its decode session: configuration from MP4 and concatenated
// inputs, presentation order out of the reorder heap, the pending threshold, draining, flushing,
// colour tags, output sizes, unconverted pictures identical to the software decoder's, and the
// texture types finalizeFrame makes.

#include "DecodeLoop.h"
#include "DecoderTestClips.h"
#include "DecoderTestEnvironment.h"
#include "TestFolder.h"
#include "base/tarvo_log.h"
#include "TarvoErrors.h"
#include "decoders/TarvoDecodeSession.h"
#include "decoders/TarvoDecoderFactory.h"
#include "decoders/TarvoFFVideoDecoder.h"
#include "decoders/TarvoFFVideoFrame.h"
#include "decoders/TarvoGlslFrame.h"
#include "decoders/TarvoVTVideoFrame.h"
#include "decoders/VideoDecoderVT.h"
#include "effects/GlslManager.h"
#include "gl/MltPixelBuffer.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

bool sameSetting(const ColorSpaceSetting &a, const ColorSpaceSetting &b)
{
    return a.matrix == b.matrix && a.range == b.range && a.primaries == b.primaries && a.transfer == b.transfer &&
           a.bitDepth == b.bitDepth;
}

// The samples of every plane of a decoded picture, row by row without the row padding.
std::vector<uint8_t> planesOf(const AVFrame &picture)
{
    std::vector<uint8_t> bytes;
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
    const int sampleBytes = descriptor->comp[0].depth > 8 ? 2 : 1;
    for (int plane = 0; plane < 3 && picture.data[plane]; ++plane) {
        const int width = plane == 0 ? picture.width : AV_CEIL_RSHIFT(picture.width, descriptor->log2_chroma_w);
        const int height = plane == 0 ? picture.height : AV_CEIL_RSHIFT(picture.height, descriptor->log2_chroma_h);
        for (int y = 0; y < height; ++y) {
            const uint8_t *row = picture.data[plane] + y * picture.linesize[plane];
            bytes.insert(bytes.end(), row, row + width * sampleBytes);
        }
    }
    return bytes;
}

TarvoVTVideoFrame &vtFrame(const std::shared_ptr<TarvoFrameBase> &frame)
{
    return static_cast<TarvoVTVideoFrame &>(*frame);
}

class VTDecoderTest : public VideoClipTest
{
protected:
    static void SetUpTestSuite() { VideoDecoderVT::RegisterDecoderClass(); }
};

struct OrderCase
{
    const char *name;
    const char *encoder;
};

class VTDecoderOrderTest : public VTDecoderTest, public ::testing::WithParamInterface<OrderCase>
{
};

// Every picture once, in ascending presentation order, then the end.
TEST_P(VTDecoderOrderTest, EveryFrameOnceInPresentationOrderThenTheEnd)
{
    VideoClipSpec spec;
    spec.encoder = GetParam().encoder;
    spec.frames = 30;
    OpenedInput input(clip(std::string(GetParam().name) + ".mp4", spec));
    ASSERT_TRUE(input.ok());
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    ASSERT_EQ(packets.size(), 30u);
    bool decodeOrderDiffers = false;
    for (size_t i = 1; i < packets.size(); ++i)
        decodeOrderDiffers |= packets[i]->pts < packets[i - 1]->pts;
    EXPECT_TRUE(decodeOrderDiffers) << "the clip should have B-frames";

    auto decoder = TarvoDecoderFactory::Create("", kTarvoDecoderVideo | kTarvoDecoderHardware);
    ASSERT_NE(decoder, nullptr);
    ASSERT_EQ(startFor(*decoder, input, index), 0);
    DecodeResult result = decodeAll(*decoder, packets);
    ASSERT_EQ(result.failure, 0);
    EXPECT_TRUE(result.reachedEnd);
    ASSERT_EQ(result.frames.size(), packets.size());
    std::vector<int64_t> expected;
    for (AVPacket *packet : packets)
        expected.push_back(packet->pts);
    std::sort(expected.begin(), expected.end());
    const AVRational timeBase = input.stream(index)->time_base;
    for (size_t i = 0; i < result.frames.size(); ++i) {
        TarvoVTVideoFrame &frame = vtFrame(result.frames[i]);
        EXPECT_EQ(frame.getPtsInStreamTimeBase(), expected[i]) << i;
        EXPECT_EQ(frame.getWidth(), spec.width);
        EXPECT_EQ(frame.getHeight(), spec.height);
        EXPECT_EQ(frame.getTimeBase().num, timeBase.num);
        EXPECT_EQ(frame.getTimeBase().den, timeBase.den);
    }
    // Asked again after the end, the decoder still says so.
    EXPECT_EQ(decoder->receiveFrame(decoder->allocDecoderFrame()), AVERROR_EOF);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VTDecoderOrderTest,
                         ::testing::Values(OrderCase{"h264", "libx264"}, OrderCase{"hevc", "libx265"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The session's pictures are the software decoder's pictures, byte for byte and unconverted,
// whether the session decodes through VAAPI (where a render node is usable) or with software
// threads.
TEST_F(VTDecoderTest, HardwareAndSoftwarePathsGiveIdenticalPictures)
{
    VideoClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    OpenedInput input(clip("same.mp4", spec));
    ASSERT_TRUE(input.ok());
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);

    TarvoFFVideoDecoder software;
    ASSERT_EQ(startFor(software, input, index), 0);
    DecodeResult reference = decodeAll(software, packets);
    ASSERT_EQ(reference.failure, 0);
    std::map<int64_t, std::vector<uint8_t>> expected;
    for (auto &frame : reference.frames)
        expected[frame->getPtsInStreamTimeBase()] = planesOf(*static_cast<TarvoFFVideoFrame &>(*frame).avFrame());

    for (bool hardwareAllowed : {true, false}) {
        TarvoDecodeSession::setHardwareAllowed(hardwareAllowed);
        VideoDecoderVT hardware;
        ASSERT_EQ(startFor(hardware, input, index), 0);
        DecodeResult result = decodeAll(hardware, packets);
        ASSERT_EQ(result.failure, 0);
        ASSERT_EQ(result.frames.size(), expected.size());
        for (auto &frame : result.frames) {
            TarvoVTVideoFrame &picture = vtFrame(frame);
            ASSERT_NE(picture.picture(), nullptr);
            EXPECT_EQ(picture.picture()->format, AV_PIX_FMT_YUV420P) << "no conversion in the session";
            EXPECT_TRUE(planesOf(*picture.picture()) == expected[picture.getPtsInStreamTimeBase()])
                << "pts " << picture.getPtsInStreamTimeBase();
        }
    }
    TarvoDecodeSession::setHardwareAllowed(true);
}

// Pictures are held back until the session has enough work; draining hands out the rest.
TEST_F(VTDecoderTest, FramesWaitForTheThresholdOfPendingPacketsUntilDraining)
{
    VideoClipSpec spec;
    OpenedInput input(clip("threshold.mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    VideoDecoderVT decoder;
    ASSERT_EQ(startFor(decoder, input, index), 0);
    const int threshold = decoder.outputThreshold();
    ASSERT_GT(threshold, 1);
    ASSERT_LT(threshold, int(packets.size()));
    for (int i = 0; i < threshold - 1; ++i) {
        ASSERT_EQ(decoder.sendPacket(packets[i]), 0);
        EXPECT_EQ(decoder.receiveFrame(decoder.allocDecoderFrame()), TARVO_EAGAIN) << i;
    }
    ASSERT_EQ(decoder.sendPacket(packets[threshold - 1]), 0);
    auto first = decoder.allocDecoderFrame();
    ASSERT_EQ(decoder.receiveFrame(first), 0);
    EXPECT_EQ(first->getPtsInStreamTimeBase(), 0);

    ASSERT_EQ(decoder.sendPacket(nullptr), 0);
    int rest = 0;
    int32_t code = 0;
    while ((code = decoder.receiveFrame(decoder.allocDecoderFrame())) == 0)
        ++rest;
    EXPECT_EQ(code, AVERROR_EOF);
    EXPECT_EQ(rest, threshold - 1);
}

TEST_F(VTDecoderTest, ThresholdAndOutputSizeFollowTheMaximumWidth)
{
    EXPECT_EQ(VideoDecoderVT::outputThresholdFor(2, 3840, 5), 3);
    EXPECT_EQ(VideoDecoderVT::outputThresholdFor(2, 1920, 5), 6);
    EXPECT_EQ(VideoDecoderVT::outputThresholdFor(2, 0, 4), 5);

    struct SizeCase
    {
        int codedWidth, codedHeight, maxWidth, width, height;
    } cases[] = {
        {3840, 2160, 1920, 1920, 1080}, // fitted down
        {1280, 720, 1920, 1920, 1080},  // and scaled up
        {1080, 1920, 1920, 1080, 1920}, // portrait keeps its aspect
        {3840, 2160, 0, 0, 0},          // no size asked
    };
    for (const SizeCase &c : cases) {
        int width = -1, height = -1;
        VideoDecoderVT::outputSizeFor(c.codedWidth, c.codedHeight, c.maxWidth, &width, &height);
        EXPECT_EQ(width, c.width) << c.codedWidth << "x" << c.codedHeight << " in " << c.maxWidth;
        EXPECT_EQ(height, c.height) << c.codedWidth << "x" << c.codedHeight << " in " << c.maxWidth;
    }

    // The pictures themselves come out at the fitted size.
    VideoClipSpec spec;
    spec.width = 128;
    spec.height = 72;
    OpenedInput input(clip("fit.mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    VideoDecoderVT decoder;
    TarvoDecoderParam param = input.paramFor(index);
    param.maxWidth = 64;
    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.start(), 0);
    DecodeResult result = decodeAll(decoder, input.packetsOf(index));
    ASSERT_EQ(result.failure, 0);
    ASSERT_FALSE(result.frames.empty());
    EXPECT_EQ(vtFrame(result.frames[0]).getWidth(), 64);
    EXPECT_EQ(vtFrame(result.frames[0]).getHeight(), 36);
}

// Above 1920 only reorder size + 1 packets must be pending; the session still holds pictures for
// its own reordering, and the decoder asks for more input instead of waiting for them.
TEST_F(VTDecoderTest, WideOutputWithFewPendingPacketsStillGivesEveryFrame)
{
    VideoClipSpec spec;
    spec.height = 16;
    spec.frames = 12;
    spec.gopSize = 12;
    OpenedInput input(clip("wide.mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    VideoDecoderVT decoder;
    TarvoDecoderParam param = input.paramFor(index);
    param.maxWidth = 2048;
    ASSERT_EQ(decoder.configure(&param), 0);
    EXPECT_EQ(decoder.outputThreshold(), decoder.reorderSize() + 1);
    ASSERT_EQ(decoder.start(), 0);
    DecodeResult result = decodeAll(decoder, input.packetsOf(index));
    ASSERT_EQ(result.failure, 0);
    ASSERT_EQ(result.frames.size(), 12u);
    EXPECT_EQ(vtFrame(result.frames[0]).getWidth(), 2048);
    EXPECT_EQ(vtFrame(result.frames[0]).getHeight(), 512);
    for (size_t i = 1; i < result.frames.size(); ++i)
        EXPECT_LT(result.frames[i - 1]->getPtsInStreamTimeBase(), result.frames[i]->getPtsInStreamTimeBase());
}

struct ColourCase
{
    const char *name;
    bool keepOriginal;
    int primaries, transfer, matrix; // tags of the stream
    ColorSpaceSetting requested;
    ColorSpaceSetting carried;
};

class VTDecoderColourTest : public VTDecoderTest, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(VTDecoderColourTest, FramesCarryTheColourTheSessionDelivers)
{
    const ColourCase &c = GetParam();
    VideoClipSpec spec;
    spec.frames = 6;
    spec.primaries = c.primaries;
    spec.transfer = c.transfer;
    spec.matrix = c.matrix;
    OpenedInput input(clip(std::string(c.name) + ".mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    VideoDecoderVT decoder;
    decoder.setOutputColorspace(c.requested);
    TarvoDecoderParam param = input.paramFor(index);
    param.keepOriginalColorSpace = c.keepOriginal;
    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.start(), 0);
    DecodeResult result = decodeAll(decoder, input.packetsOf(index));
    ASSERT_EQ(result.failure, 0);
    ASSERT_EQ(result.frames.size(), 6u);
    for (auto &frame : result.frames)
        EXPECT_TRUE(sameSetting(vtFrame(frame).getColorspaceSetting(), c.carried));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, VTDecoderColourTest,
    ::testing::Values(ColourCase{"hlg_request", false, 2, 2, 2, {9, 1, 9, 18, 10}, {9, 1, 9, 18, 10}},
                      ColourCase{"pq_request", false, 9, 16, 9, {9, 1, 9, 16, 10}, {1, 1, 1, 1, 8}},
                      ColourCase{"sdr_request", false, 2, 2, 2, {1, 1, 1, 1, 8}, {1, 1, 1, 1, 8}},
                      ColourCase{"keep_untagged", true, 2, 2, 2, {9, 1, 9, 18, 10}, {2, 1, 2, 2, 8}},
                      ColourCase{"keep_bt709", true, 1, 1, 1, {9, 1, 9, 18, 10}, {1, 1, 1, 1, 8}},
                      ColourCase{"keep_hlg", true, 9, 18, 9, {1, 1, 1, 1, 8}, {9, 1, 9, 18, 10}}),
    [](const auto &info) { return std::string(info.param.name); });

// A flush discards what is in flight; decoding resumes from a key frame after start.
TEST_F(VTDecoderTest, FlushThenStartResumesFromAKeyFrame)
{
    VideoClipSpec spec;
    spec.frames = 24;
    OpenedInput input(clip("flush.mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    VideoDecoderVT decoder;
    ASSERT_EQ(startFor(decoder, input, index), 0);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(decoder.sendPacket(packets[i]), 0);
    ASSERT_EQ(decoder.flush(), 0);
    EXPECT_EQ(decoder.sendPacket(packets[8]), TARVO_EBUSY) << "a flushed decoder waits for start";
    EXPECT_EQ(decoder.getErrorState(), TARVO_EBUSY);

    // A failure leaves the decoder idle until it is configured anew.
    VideoDecoderVT resumed;
    ASSERT_EQ(startFor(resumed, input, index), 0);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(resumed.sendPacket(packets[i]), 0);
    ASSERT_EQ(resumed.flush(), 0);
    ASSERT_EQ(resumed.start(), 0);
    size_t key = 1;
    while (key < packets.size() && !(packets[key]->flags & AV_PKT_FLAG_KEY))
        ++key;
    ASSERT_LT(key, packets.size());
    DecodeResult result = decodeAll(resumed, std::vector<AVPacket *>(packets.begin() + key, packets.end()));
    ASSERT_EQ(result.failure, 0);
    ASSERT_EQ(result.frames.size(), packets.size() - key);
    for (size_t i = 1; i < result.frames.size(); ++i)
        EXPECT_LT(result.frames[i - 1]->getPtsInStreamTimeBase(), result.frames[i]->getPtsInStreamTimeBase());
    EXPECT_GE(result.frames.front()->getPtsInStreamTimeBase(), packets[key]->pts);
}

// Inputs the hardware path refuses say so with an error code; the reader then falls back.
TEST_F(VTDecoderTest, RefusedStreamsSaySoWithAnErrorCode)
{
    VideoClipSpec h264;
    const std::string mp4 = clip("refused.mp4", h264);
    VideoClipSpec mpeg4;
    mpeg4.encoder = "mpeg4";
    mpeg4.bFrames = 0;
    const std::string mpeg4Mp4 = clip("mpeg4.mp4", mpeg4);
    const std::string mkv = clip("refused.mkv", h264);
    const std::string h264List = folder_.path("h264.ffconcat");
    ASSERT_EQ(writeConcatList(h264List, {mp4, mp4}), "");
    const std::string mpeg4List = folder_.path("mpeg4.ffconcat");
    ASSERT_EQ(writeConcatList(mpeg4List, {mpeg4Mp4}), "");

    struct RefusalCase
    {
        const char *what;
        std::string path;
        const char *format;
        int32_t expected;
    } cases[] = {
        {"an MP4 of any codec FFmpeg decodes", mpeg4Mp4, nullptr, 0},
        {"a concatenation of H.264", h264List, "concat", 0},
        {"a concatenation of another codec", mpeg4List, "concat", TARVO_EINVAL},
        {"another container", mkv, nullptr, TARVO_EINVAL},
    };
    for (const RefusalCase &c : cases) {
        OpenedInput input(c.path, c.format);
        ASSERT_TRUE(input.ok()) << c.what;
        auto decoder = TarvoDecoderFactory::Create("VideoToolBox", 0);
        TarvoDecoderParam param = input.paramFor(input.streamOf(AVMEDIA_TYPE_VIDEO));
        EXPECT_EQ(decoder->configure(&param), c.expected) << c.what;
        EXPECT_EQ(decoder->getErrorState(), c.expected) << c.what;
        EXPECT_TRUE(decoder->getFeatFlag() & kTarvoDecoderHardware);
    }

    OpenedInput input(mp4);
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    struct ParamCase
    {
        const char *what;
        void (*change)(TarvoDecoderParam &);
        int32_t expected;
    } paramCases[] = {
        {"reserved set", [](TarvoDecoderParam &p) { p.reserved = 1; }, TARVO_EINVAL},
        {"no stream record", [](TarvoDecoderParam &p) { p.streamInfo.reset(); }, TARVO_EINVAL},
        {"index past the streams", [](TarvoDecoderParam &p) { p.streamIndex = int(p.formatContext->nb_streams); },
         AVERROR_STREAM_NOT_FOUND},
        {"a pixel format the session cannot make", [](TarvoDecoderParam &p) { p.pixelType = 0x79343230; }, -12905},
    };
    for (const ParamCase &c : paramCases) {
        VideoDecoderVT decoder;
        TarvoDecoderParam param = input.paramFor(index);
        c.change(param);
        EXPECT_EQ(decoder.configure(&param), c.expected) << c.what;
        EXPECT_EQ(decoder.getErrorState(), c.expected) << c.what;
    }

    VideoDecoderVT configured;
    TarvoDecoderParam param = input.paramFor(index);
    ASSERT_EQ(configured.configure(&param), 0);
    EXPECT_EQ(configured.configure(&param), TARVO_EBUSY) << "configured once only";
}

TEST_F(VTDecoderTest, SendingBeforeStartLeavesTheDecoderIdle)
{
    OpenedInput input(clip("idle.mp4", VideoClipSpec{}));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    VideoDecoderVT decoder;
    TarvoDecoderParam param = input.paramFor(index);
    ASSERT_EQ(decoder.configure(&param), 0);
    EXPECT_EQ(decoder.sendPacket(packets[0]), TARVO_EBUSY);
    EXPECT_EQ(decoder.getErrorState(), TARVO_EBUSY);
    EXPECT_EQ(decoder.start(), TARVO_EBUSY) << "idle after the failure";
    EXPECT_EQ(decoder.receiveFrame(std::make_shared<TarvoFFVideoFrame>()), TARVO_EBUSY);
}

struct DamageCase
{
    const char *name;
    // Changes the packet's data in place or cuts it short.
    void (*damage)(AVPacket *packet);
};

class VTDecoderDamageTest : public VTDecoderTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Damaged data still gives a frame, so the reader's count stays right; the frame has no picture
// and carries the session's bad-data status, and it cannot become a texture: no black picture
// stands in for it.
TEST_P(VTDecoderDamageTest, GivesAFrameWithoutPictureThatCarriesTheFailure)
{
    VideoClipSpec spec;
    spec.bFrames = 0;
    OpenedInput input(clip(std::string("damaged_") + GetParam().name + ".mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    AVPacket *damaged = av_packet_clone(packets[3]);
    GetParam().damage(damaged);
    std::vector<AVPacket *> sent(packets.begin(), packets.begin() + 3);
    sent.push_back(damaged);
    VideoDecoderVT decoder;
    ASSERT_EQ(startFor(decoder, input, index), 0);
    DecodeResult result = decodeAll(decoder, sent);
    av_packet_free(&damaged);
    ASSERT_EQ(result.failure, 0);
    ASSERT_EQ(result.frames.size(), 4u);
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    int withoutPicture = 0;
    for (auto &frame : result.frames) {
        auto target = std::make_shared<TarvoGlslFrame>();
        const int32_t finalized = decoder.finalizeFrame(frame, target, 1);
        if (vtFrame(frame).picture() != nullptr) {
            EXPECT_EQ(frame->getErrorCode(), 0);
            EXPECT_EQ(finalized, 0);
            EXPECT_NE(target->getGlsl(), nullptr);
            target->releaseGlsl();
            continue;
        }
        ++withoutPicture;
        EXPECT_TRUE(frame->empty());
        EXPECT_EQ(frame->getPtsInStreamTimeBase(), packets[3]->pts);
        EXPECT_EQ(frame->getErrorCode(), TarvoDecodeSession::kBadData);
        EXPECT_EQ(finalized, TarvoDecodeSession::kBadData);
        EXPECT_EQ(target->getGlsl(), nullptr);
    }
    EXPECT_EQ(withoutPicture, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, VTDecoderDamageTest,
    ::testing::Values(DamageCase{"overwritten", [](AVPacket *packet) { std::memset(packet->data, 0xff, size_t(packet->size)); }},
                      // The NAL length field promises more than the packet holds.
                      DamageCase{"truncated", [](AVPacket *packet) { av_shrink_packet(packet, 8); }}),
    [](const auto &info) { return std::string(info.param.name); });

struct FinalizeCase
{
    const char *name;
    uint32_t pixelType;
    int internalFormat;
};

class VTDecoderFinalizeTest : public VTDecoderTest, public ::testing::WithParamInterface<FinalizeCase>
{
};

// The texture has the pixel type asked for and the output size; its colours are checked against
// FFmpeg's decode in decode_fidelity_test.
TEST_P(VTDecoderFinalizeTest, MakesAPooledTextureOfTheAskedTypeAndSize)
{
    const FinalizeCase &c = GetParam();
    VideoClipSpec spec;
    spec.width = 128;
    spec.height = 72;
    spec.frames = 4;
    spec.bFrames = 0;
    OpenedInput input(clip(std::string(c.name) + ".mp4", spec));
    const int index = input.streamOf(AVMEDIA_TYPE_VIDEO);
    VideoDecoderVT decoder;
    TarvoDecoderParam param = input.paramFor(index);
    param.pixelType = int32_t(c.pixelType);
    param.maxWidth = 64;
    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.start(), 0);
    DecodeResult result = decodeAll(decoder, input.packetsOf(index));
    ASSERT_EQ(result.failure, 0);
    ASSERT_EQ(result.frames.size(), 4u);

    auto target = std::make_shared<TarvoGlslFrame>();
    EXPECT_EQ(decoder.finalizeFrame(result.frames[1], target, 0), 0);
    EXPECT_EQ(target->getGlsl(), nullptr) << "flag 0 does nothing";
    EXPECT_EQ(decoder.finalizeFrame(result.frames[1], std::make_shared<TarvoFFVideoFrame>(), 1), TARVO_EINVAL);
    EXPECT_EQ(decoder.finalizeFrame(std::make_shared<TarvoFFVideoFrame>(), target, 1), TARVO_EINVAL);

    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    result.frames[1]->setDurationInStreamTimeBase(512);
    clearTarvoLog();
    ASSERT_EQ(decoder.finalizeFrame(result.frames[1], target, 1), 0);
    // The session's renderer set-up is routine: a debug line, no error.
    EXPECT_EQ(countTarvoLog("Decoder init swopengl renderer!"), 1);
    EXPECT_EQ(countTarvoLog("Decoder init swopengl renderer!", TARVO_LOG_LEVEL_WARN), 0);
    glsl_texture_s *texture = target->getGlsl();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->used, 1) << "the frame holds the only reference";
    EXPECT_EQ(texture->internal_format, c.internalFormat);
    EXPECT_EQ(GlslManager::get_instance()->get_cvpixelbuffer(texture)->pixelFormat(), c.pixelType);
    EXPECT_EQ(target->getWidth(), 64);
    EXPECT_EQ(target->getHeight(), 36);
    EXPECT_EQ(target->getPtsInStreamTimeBase(), result.frames[1]->getPtsInStreamTimeBase());
    EXPECT_EQ(target->getDurationInStreamTimeBase(), 512);
    EXPECT_TRUE(sameSetting(target->getColorspaceSetting(), ColorSpaceSetting{1, 1, 1, 1, 8}));
    target->releaseGlsl();
}

INSTANTIATE_TEST_SUITE_P(PixelTypes, VTDecoderFinalizeTest,
                         ::testing::Values(FinalizeCase{"bgra", kMltPixelFormat_32BGRA, GL_RGBA},
                                           FinalizeCase{"l10r", kMltPixelFormat_30RGBLEPacked, GL_RGB10_A2},
                                           FinalizeCase{"rgha", kMltPixelFormat_64RGBAHalf, GL_RGBA16F}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
