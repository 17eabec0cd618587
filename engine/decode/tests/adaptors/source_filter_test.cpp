// The source links over a scripted reader: failures become well-formed frames, seek targets are
// clamped into the stream, the last finalised picture answers repeated requests and stands in at
// the end of the stream, and a lost decoder is rebuilt once per call.
#include "AdaptorTestSupport.h"
#include "FakeReader.h"
#include "TestClips.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "adaptors/DefaultFrameUtil.h"
#include "adaptors/ReaderFilterAudioSource.h"
#include "adaptors/ReaderFilterVideoSource.h"
#include "decoders/ITarvoDecoder.h"
#include "decoders/TarvoDecodeSession.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "decoders/TarvoFFVideoFrame.h"
#include "decoders/TarvoGlslFrame.h"
#include "decoders/VideoDecoderVT.h"
#include "demux/MltMediaFileInfo.h"
#include "gl/MltPixelBuffer.h"
#include "gl/lumo_gl.h"
#include "reader/TarvoReaderConfig.h"
#include "reader/TarvoStreamReader.h"

extern "C" {
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

namespace {

constexpr int32_t kDecoderLost = -10000;

// A picture of the reader: a pooled texture with times in 1/1000.
std::shared_ptr<TarvoGlslFrame> picture(int64_t pts, int64_t duration = 40)
{
    IGLContextProvider* provider = *GLFactory::get_instance();
    glsl_texture_s* texture = provider->get_texture(16, 16, GL_RGBA, GL_CLAMP_TO_EDGE);
    auto frame = std::make_shared<TarvoGlslFrame>(texture);
    provider->release_texture(texture);
    frame->setPtsInStreamTimeBase(pts);
    frame->setDurationInStreamTimeBase(duration);
    frame->setTimeBase(TarvoRational{1, 1000});
    return frame;
}

std::shared_ptr<MltVideoStreamFormat> videoFormat(int64_t startTime)
{
    auto format = std::make_shared<MltVideoStreamFormat>();
    format->timeBase = TarvoRational{1, 1000};
    format->duration = 2000;
    format->startTime = startTime;
    return format;
}

class VideoSourceTest : public ::testing::Test
{
protected:
    VideoSourceTest()
    {
        reader->format = videoFormat(0);
        clearTarvoLog();
    }
    // Reads through a finalisation, as the chain above does.
    std::shared_ptr<TarvoFrameBase> finalised(const std::shared_ptr<TarvoFrameBase>& frame)
    {
        auto target = std::make_shared<TarvoGlslFrame>();
        filter.finalizeFrame(frame, target, 1);
        return target;
    }

    GLCurrent gl;
    std::shared_ptr<FakeReader> reader = std::make_shared<FakeReader>();
    std::shared_ptr<DefaultFrameUtil> util = std::make_shared<DefaultFrameUtil>();
    ReaderFilterVideoSource filter{nullptr, reader, util};
};

struct ClampCase
{
    int64_t startTime; // ms
    TarvoRational target;
    TarvoRational expected;
};

class SeekTargetClamp : public VideoSourceTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(SeekTargetClamp, LandsInsideTheStream)
{
    const ClampCase c = GetParam();
    reader->format = videoFormat(c.startTime);
    reader->script.push_back({picture(0), 0});
    filter.getSeekFrame(c.target, TarvoRational{0, 1}, 0);
    ASSERT_EQ(reader->seekTargets.size(), 1u);
    EXPECT_EQ(tarvo_rational_eq(reader->seekTargets[0], c.expected), 1)
        << reader->seekTargets[0].num << "/" << reader->seekTargets[0].den;
}

INSTANTIATE_TEST_SUITE_P(ReaderFilterVideoSourceTest, SeekTargetClamp,
                         ::testing::Values(
                             // 10/30000 s before the 2 s end
                             ClampCase{0, TarvoRational{5, 1}, TarvoRational{5999, 3000}},
                             ClampCase{100, TarvoRational{1, 20}, TarvoRational{1, 10}},
                             ClampCase{-500, TarvoRational{-1, 4}, TarvoRational{0, 1}},
                             ClampCase{0, TarvoRational{1, 2}, TarvoRational{1, 2}}));

TEST_F(VideoSourceTest, FirstFailedReadGivesABlackFrameAtZero)
{
    reader->script.push_back({nullptr, -5});
    auto frame = filter.getNextFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), 0); // -100000 + 1001 is not positive
    EXPECT_EQ(frame->getErrorCode(), -14);
    EXPECT_EQ(frame->getDurationInStreamTimeBase(), 1001);
    EXPECT_EQ(countTarvoLog("decode error: -5"), 1);
    EXPECT_EQ(static_cast<TarvoGlslFrame*>(frame.get())->getWidth(), 16);
}

// A decoded picture that cannot be converted is no black picture: the target holds no texture,
// keeps the picture's time and carries the reader's code.
TEST_F(VideoSourceTest, AConversionFailureIsTheFramesErrorNotABlackPicture)
{
    reader->finalizeResult = -45;
    auto decoded = std::make_shared<TarvoFFVideoFrame>();
    decoded->setPtsInStreamTimeBase(480);
    auto target = picture(0);
    EXPECT_EQ(filter.finalizeFrame(decoded, target, 1), -45);
    EXPECT_EQ(target->getGlsl(), nullptr);
    EXPECT_EQ(target->getErrorCode(), -45);
    EXPECT_EQ(target->getPtsInStreamTimeBase(), 480);
    EXPECT_EQ(countTarvoLog("finalize frame failed!"), 1);
}

TEST_F(VideoSourceTest, RepeatedSeekForTheSameTimeIsAnsweredFromTheCache)
{
    reader->script.push_back({picture(480), 0});
    auto first = finalised(filter.getSeekFrame(TarvoRational{1, 2}, TarvoRational{0, 1}, 0));
    ASSERT_EQ(reader->reads, 1);
    auto second = filter.getSeekFrame(TarvoRational{1, 2}, TarvoRational{0, 1}, 0);
    EXPECT_EQ(reader->reads, 1);
    EXPECT_EQ(static_cast<TarvoGlslFrame*>(second.get())->getGlsl(), static_cast<TarvoGlslFrame*>(first.get())->getGlsl());
    EXPECT_EQ(second->getPtsInStreamTimeBase(), 480);
    // The cached answer left the last times alone: a failed read continues after 480 + 40.
    reader->script.push_back({nullptr, -5});
    EXPECT_EQ(filter.getNextFrame(0)->getPtsInStreamTimeBase(), 520);
}

TEST_F(VideoSourceTest, EndOfStreamRepeatsTheLastFinalisedPicture)
{
    reader->script.push_back({nullptr, AVERROR_EOF});
    auto early = filter.getNextFrame(0);
    EXPECT_EQ(early->getErrorCode(), 0);
    EXPECT_TRUE(filter.isEOF());
    glsl_texture_s* black = static_cast<TarvoGlslFrame*>(early.get())->getGlsl();

    reader->script.push_back({picture(1960), 0});
    auto last = finalised(filter.getNextFrame(0));
    EXPECT_FALSE(filter.isEOF());
    reader->script.push_back({nullptr, AVERROR_EOF});
    auto repeated = filter.getNextFrame(0);
    EXPECT_TRUE(filter.isEOF());
    EXPECT_NE(repeated.get(), last.get());
    EXPECT_EQ(static_cast<TarvoGlslFrame*>(repeated.get())->getGlsl(),
              static_cast<TarvoGlslFrame*>(last.get())->getGlsl());
    EXPECT_NE(static_cast<TarvoGlslFrame*>(repeated.get())->getGlsl(), black);
    EXPECT_EQ(repeated->getPtsInStreamTimeBase(), 1960);
    EXPECT_EQ(countTarvoLog("decode error"), 0);
}

TEST_F(VideoSourceTest, LostDecoderIsRebuiltOncePerCall)
{
    reader->script.push_back({nullptr, kDecoderLost});
    reader->script.push_back({picture(40), 0});
    auto frame = filter.getNextFrame(0);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), 40);
    EXPECT_EQ(reader->uninitCalls, 1);
    EXPECT_EQ(reader->initCalls, 1);

    reader->script.push_back({nullptr, kDecoderLost});
    reader->script.push_back({nullptr, kDecoderLost});
    frame = filter.getSeekFrame(TarvoRational{1, 1}, TarvoRational{0, 1}, 0);
    EXPECT_EQ(reader->uninitCalls, 2);
    EXPECT_EQ(reader->initCalls, 2);
    EXPECT_EQ(frame->getErrorCode(), -14);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), 1000);
    EXPECT_EQ(countTarvoLog("decode error: -10000"), 1);
}

// The session decoder's damaged picture through a real reader: the filter answers it as a read
// failure (logged, a default frame with error code -14), never as a picture of the stream, and
// reads the pictures after it as usual.
TEST(VideoSourceOverTheSessionTest, ADamagedPictureIsAReadFailureNotAPicture)
{
    VideoDecoderVT::RegisterDecoderClass();
    int64_t damagedPts = 0;
    const std::string damaged = TestClips::damagedVideo(&damagedPts);
    constexpr int kPictures = 30;

    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    auto reader = std::make_shared<TarvoStreamReader>();
    reader->getReaderConfigRef().SetInt(TarvoReaderConfig::kOutputColorDepth, 8);
    reader->getReaderConfigRef().SetInt(TarvoReaderConfig::kPixelType, kMltPixelFormat_32BGRA);
    ASSERT_GE(reader->openDemuxer(damaged), 0);
    ASSERT_EQ(reader->selectDefaultVideoTrack(), 0);
    ASSERT_EQ(reader->initDecoder(), 0);
    ASSERT_NE(reader->getDecoder()->getFeatFlag() & kTarvoDecoderHardware, 0) << "not the session path";
    clearTarvoLog();
    ReaderFilterVideoSource filter(nullptr, reader, std::make_shared<DefaultFrameUtil>());

    int failed = 0;
    int pictures = 0;
    for (int reads = 0; reads < 40 && !filter.isEOF(); ++reads) {
        auto frame = filter.getNextFrame(0);
        ASSERT_TRUE(frame);
        if (filter.isEOF())
            break;
        if (frame->getErrorCode() != 0) {
            ++failed;
            EXPECT_EQ(frame->getErrorCode(), -14);
            continue;
        }
        auto target = std::make_shared<TarvoGlslFrame>();
        ASSERT_EQ(filter.finalizeFrame(frame, target, 1), 0) << frame->getPtsInStreamTimeBase();
        EXPECT_NE(target->getGlsl(), nullptr) << frame->getPtsInStreamTimeBase();
        EXPECT_NE(frame->getPtsInStreamTimeBase(), damagedPts);
        ++pictures;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(pictures, kPictures - 1);
    // The filter's own line; the session logs its callback failure besides.
    EXPECT_EQ(countTarvoLog("] decode error: " + std::to_string(TarvoDecodeSession::kBadData)), 1);
}

struct AudioFallbackCase
{
    bool withFormat;
    int rate;
    TarvoRational timeBase;
};

class AudioSourceFallback : public ::testing::TestWithParam<AudioFallbackCase>
{
};

TEST_P(AudioSourceFallback, FailedReadGives1024SilentSamples)
{
    const AudioFallbackCase c = GetParam();
    auto reader = std::make_shared<FakeReader>();
    reader->kind = 1;
    if (c.withFormat) {
        auto format = std::make_shared<MltAudioStreamFormat>();
        format->sampleRate = 44100;
        format->timeBase = TarvoRational{1, 44100};
        format->channels = 2;
        reader->format = format;
    }
    ReaderFilterAudioSource filter(nullptr, reader, std::make_shared<DefaultFrameUtil>());
    reader->script.push_back({nullptr, -5});
    auto frame = std::dynamic_pointer_cast<TarvoFFAudioFrame>(filter.getSeekFrame(TarvoRational{1, 1}, {0, 1}, 0));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getSampleSize(), 1024);
    EXPECT_EQ(frame->getSampleRate(), c.rate);
    EXPECT_EQ(tarvo_rational_eq(frame->getTimeBase(), c.timeBase), 1);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), c.withFormat ? 44100 : 0);
    EXPECT_FALSE(filter.isEOF());

    reader->script.push_back({nullptr, AVERROR_EOF});
    auto next = filter.getNextFrame(0);
    EXPECT_EQ(next->getPtsInStreamTimeBase(), frame->getPtsInStreamTimeBase() + 1024);
    EXPECT_TRUE(filter.isEOF());
    reader->script.push_back({nullptr, -5});
    filter.getNextFrame(0);
    EXPECT_TRUE(filter.isEOF()); // stays set until the next seek
    filter.seek(TarvoRational{0, 1}, TarvoRational{0, 1}, 0);
    EXPECT_FALSE(filter.isEOF());
}

INSTANTIATE_TEST_SUITE_P(ReaderFilterAudioSourceTest, AudioSourceFallback,
                         ::testing::Values(AudioFallbackCase{true, 44100, TarvoRational{1, 44100}},
                                           AudioFallbackCase{false, 48000, TarvoRational{1, 48000}}));

} // namespace
