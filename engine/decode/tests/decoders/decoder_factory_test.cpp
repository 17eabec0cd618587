// The decoder registry and the frame family: selection by feature mask, duplicates, the time
// window test and the GL frame's reference handling.

#include "DecoderTestEnvironment.h"
#include "decoders/TarvoDecoderFactory.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "decoders/TarvoFFVideoFrame.h"
#include "decoders/TarvoFrameTime.h"
#include "decoders/TarvoGlslFrame.h"
#include "decoders/VideoDecoderVT.h"
#include "effects/GlslManager.h"
#include "gl/glsl_texture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

struct SelectionCase
{
    const char *name;
    int32_t mask;
    int32_t featFlag; // of the decoder made; 0: none made
    bool hardware;
};

TEST(TarvoDecoderFactoryTest, MasksAndNamesPickTheirDecoder)
{
    VideoDecoderVT::RegisterDecoderClass();
    const SelectionCase cases[] = {
        {"", kTarvoDecoderAudio, 1, false},
        {"", kTarvoDecoderVideo | kTarvoDecoderHardware, 14, true},
        {"", kTarvoDecoderVideo | kTarvoDecoderSoftware, 6, false},
        {"", 64, 0, false},
        {"no_such_decoder", 0, 0, false},
        {"ffmpeg_sw_video", kTarvoDecoderAudio, 6, false}, // a name wins over the mask
        {"ffmpeg_sw_audio", 0, 1, false},
        {"VideoToolBox", kTarvoDecoderSoftware, 14, true},
    };
    for (const SelectionCase &c : cases) {
        auto decoder = TarvoDecoderFactory::Create(c.name, c.mask);
        if (!c.featFlag) {
            EXPECT_EQ(decoder, nullptr) << "'" << c.name << "' " << c.mask;
            continue;
        }
        ASSERT_NE(decoder, nullptr) << "'" << c.name << "' " << c.mask;
        EXPECT_EQ(decoder->getFeatFlag(), c.featFlag) << "'" << c.name << "' " << c.mask;
        EXPECT_EQ(dynamic_cast<VideoDecoderVT *>(decoder.get()) != nullptr, c.hardware);
    }
    EXPECT_NE(TarvoDecoderFactory::Create("", kTarvoDecoderAudio),
              TarvoDecoderFactory::Create("", kTarvoDecoderAudio))
        << "every call makes a new decoder";
}

TEST(TarvoDecoderFactoryTest, ADuplicateNameIsLoggedOnceAndTheSecondCreatorWins)
{
    clearTarvoLog();
    int firstCalls = 0, secondCalls = 0;
    TarvoDecoderFactory::Register(kTarvoDecoderAudio, "test_duplicate", [&] {
        ++firstCalls;
        return std::shared_ptr<ITarvoDecoder>();
    });
    EXPECT_EQ(countTarvoLog("decoder register found duplicate :test_duplicate"), 0);
    TarvoDecoderFactory::Register(32, "test_duplicate", [&] {
        ++secondCalls;
        return std::shared_ptr<ITarvoDecoder>();
    });
    EXPECT_EQ(countTarvoLog("decoder register found duplicate :test_duplicate"), 1);
    TarvoDecoderFactory::Create("test_duplicate", 0);
    TarvoDecoderFactory::Create("", 32); // only the replacing entry has bit 32
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 2);
}

struct WindowCase
{
    int64_t targetMs;
    int64_t toleranceMs;
    int32_t expected;
};

// A frame of pts 100 and duration 10 in a 1/1000 time base against windows around it.
TEST(TarvoFrameTimeTest, AFrameIsBeforeInsideOrAfterTheWindow)
{
    auto frame = std::make_shared<TarvoFFVideoFrame>();
    frame->setTimeBase(TarvoRational{1, 1000});
    frame->setPtsInStreamTimeBase(100);
    frame->setDurationInStreamTimeBase(10);
    std::shared_ptr<TarvoFrameBase> base = frame;
    const WindowCase cases[] = {
        {110, 0, -1}, // ends exactly where the window starts
        {109, 0, 0},  {99, 0, 1}, {100, 0, 0},
        {95, 5, 0},   // the window reaches the frame's start
        {94, 5, 1},   {115, 5, -1}, {114, 5, 0},
    };
    for (const WindowCase &c : cases)
        EXPECT_EQ(tarvo::frameMeetTimeRequirement(TarvoRational{c.targetMs, 1000}, TarvoRational{c.toleranceMs, 1000},
                                                  base),
                  c.expected)
            << c.targetMs << " +- " << c.toleranceMs;

    // Window ends between ticks of the frame's time base are rounded toward negative infinity.
    frame->setTimeBase(TarvoRational{1, 10});
    frame->setPtsInStreamTimeBase(1);
    frame->setDurationInStreamTimeBase(1);
    EXPECT_EQ(tarvo::frameMeetTimeRequirement(TarvoRational{199, 1000}, TarvoRational{0, 1}, base), 0);
    EXPECT_EQ(tarvo::frameMeetTimeRequirement(TarvoRational{99, 1000}, TarvoRational{0, 1}, base), 1);
}

TEST(TarvoFrameBaseTest, TimesConvertToSecondsAndOtherBases)
{
    TarvoFFVideoFrame frame;
    frame.setTimeBase(TarvoRational{1, 30000});
    frame.setPtsInStreamTimeBase(3003);
    frame.setDurationInStreamTimeBase(1001);
    EXPECT_DOUBLE_EQ(frame.getPtsInSeconds(), 0.1001);
    EXPECT_DOUBLE_EQ(frame.getDurationInSeconds(), 1001.0 / 30000);
    EXPECT_EQ(frame.getPtsEndInStreamTimeBase(), 4004);
    EXPECT_EQ(frame.getPtsInBase(TarvoRational{1, 1000}, TarvoRoundDown), 100);
    EXPECT_EQ(frame.getPtsInBase(TarvoRational{1, 1000}, TarvoRoundUp), 101);
    EXPECT_EQ(frame.getDurationInBase(TarvoRational{1, 90000}, TarvoRoundNearest), 3003);
}

TEST(TarvoGlslFrameTest, RefTakesOnlyGlslFramesAndHoldsItsOwnReference)
{
    TarvoGlslFrame frame;
    EXPECT_EQ(frame.getWidth(), 0);
    EXPECT_EQ(frame.getHeight(), 0);
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(frame.getPtsInStreamTimeBase(), INT64_MIN);

    TarvoFFVideoFrame video;
    frame.setPtsInStreamTimeBase(7);
    EXPECT_EQ(frame.ref(&video), -1);
    EXPECT_EQ(frame.ref(nullptr), -1);
    EXPECT_EQ(frame.getPtsInStreamTimeBase(), 7) << "a refused source changes nothing";
    EXPECT_EQ(frame.ref(&frame), 0);
    EXPECT_EQ(frame.getPtsInStreamTimeBase(), 7);

    glsl_texture_s *texture = GlslManager::get_instance()->get_texture(32, 16, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    {
        TarvoGlslFrame source(texture);
        EXPECT_EQ(texture->used, 2);
        source.setPtsInStreamTimeBase(90);
        source.setDtsInStreamTimeBase(80);
        source.setTimeBase(TarvoRational{1, 90000});
        source.setDurationInStreamTimeBase(3000);
        source.setErrorCode(-5);
        source.setColorspaceSetting(ColorSpaceSetting{9, 1, 9, 18, 10});
        ASSERT_EQ(frame.ref(&source), 0);
        EXPECT_EQ(texture->used, 3);
        EXPECT_EQ(frame.getWidth(), 32);
        EXPECT_EQ(frame.getHeight(), 16);
        EXPECT_EQ(frame.getPtsInStreamTimeBase(), 90);
        EXPECT_EQ(frame.getDtsInStreamTimeBase(), 80);
        EXPECT_EQ(frame.getTimeBase().den, 90000);
        EXPECT_EQ(frame.getDurationInStreamTimeBase(), 3000);
        EXPECT_EQ(frame.getErrorCode(), -5);
        EXPECT_EQ(frame.getColorspaceSetting().transfer, 18);
    }
    EXPECT_EQ(texture->used, 2) << "the source's reference went with it";
    frame.releaseGlsl();
    EXPECT_EQ(texture->used, 1);
    EXPECT_EQ(frame.getPtsInStreamTimeBase(), INT64_MIN);
    EXPECT_EQ(frame.getDtsInStreamTimeBase(), INT64_MIN);
    EXPECT_EQ(frame.getTimeBase().num, 1);
    EXPECT_EQ(frame.getTimeBase().den, 1);
    EXPECT_TRUE(frame.empty());

    frame.setGlsl(texture);
    frame.setGlsl(nullptr);
    EXPECT_EQ(texture->used, 1) << "replacing the texture gives the old one back";
    GlslManager::release_texture(texture);
}

// Video and audio frames take references of their own class only.
TEST(TarvoFFFrameTest, RefRefusesOtherClassesAndCopiesTheBaseValues)
{
    TarvoFFVideoFrame video;
    TarvoFFAudioFrame audio;
    EXPECT_EQ(video.ref(&audio), -1);
    EXPECT_EQ(audio.ref(&video), -1);
    EXPECT_TRUE(video.empty());
    EXPECT_TRUE(audio.empty());

    TarvoFFAudioFrame source;
    AVFrame *samples = source.avFrame();
    samples->format = AV_SAMPLE_FMT_S16;
    samples->nb_samples = 128;
    samples->sample_rate = 44100;
    av_channel_layout_default(&samples->ch_layout, 2);
    ASSERT_EQ(av_frame_get_buffer(samples, 0), 0);
    samples->pts = 4410;
    source.setDurationInStreamTimeBase(128);
    source.setMltPosition(12);
    ASSERT_EQ(audio.ref(&source), 0);
    EXPECT_EQ(audio.getSampleSize(), 128);
    EXPECT_EQ(audio.getSampleRate(), 44100);
    EXPECT_EQ(audio.getSampleFormat(), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(audio.getPtsInStreamTimeBase(), 4410);
    EXPECT_EQ(audio.getDurationInStreamTimeBase(), 128);
    EXPECT_EQ(audio.getMltPosition(), 12);
    EXPECT_FALSE(audio.empty());
    audio.unref();
    EXPECT_TRUE(audio.empty());
    EXPECT_FALSE(source.empty()) << "the source keeps its samples";
}

} // namespace
