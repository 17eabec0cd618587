// The asynchronous producer through its engine producer ("multi_spec", "audiofile"): opening,
// the properties of a generated clip, pictures and sound that match the file, origin and proxy,
// the events hosts fire, and the colours of 8- and 10-bit, 4:2:0 and 4:2:2, limited and full
// range, BT.709, BT.2020 and HLG clips opened through "loader" on both decoder paths.
#include "ProducerTestEnvironment.h"
#include "TestColourReference.h"
#include "TestFolder.h"
#include "TestMp4Edit.h"
#include "TestVideoClip.h"
#include "xplat_clip_writer_test.h"

#include "decoders/ITarvoDecoder.h"
#include "decoders/TarvoDecoderFactory.h"
#include "decoders/TarvoFFVideoDecoder.h"
#include "decoders/VideoDecoderVT.h"
#include "producers/XplatProducer.h"
#include "producers/producer_panorama_dorevodev.h"

#include "GLFactory.h"
#include "GLProviderApple.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"
#include "input/IOContext.h"
#include "mlt_audio.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_repository.h"
#include "mlt_service.h"
#include "producer_loader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 45;
constexpr int64_t kFrameTicks = 1000;

struct Clips
{
    TestFolder folder;
    std::string origin = folder.path("origin.mp4");
    std::string proxy = folder.path("proxy.mp4");
    std::string shortProxy = folder.path("short_proxy.mp4");
    std::string sound = folder.path("tone.m4a");
    std::string error;

    Clips()
    {
        XplatClipSpec spec;
        spec.frames = kFrames;
        error += writeXplatGreyClip(origin, spec);
        XplatClipSpec small = spec;
        small.width = 640;
        small.height = 360;
        small.audio = false;
        error += writeXplatGreyClip(proxy, small);
        small.frames = 30;
        error += writeXplatGreyClip(shortProxy, small);
        XplatClipSpec tone = spec;
        tone.video = false;
        error += writeXplatGreyClip(sound, tone);
    }
};

const Clips& clips()
{
    static Clips* made = new Clips(); // the folder stays for the whole program
    return *made;
}

// The red value a grey source frame shows after the BT.709 limited-range conversion.
double expectedRed(int frame)
{
    return (xplatGreyLevel(frame) - 16) * 255.0 / 219.0;
}

struct Picture
{
    int result = -1;
    int width = 0;
    int height = 0;
    int red = -1;
    int64_t timestampMs = -1;
};

int readRed(const glsl_texture_s* texture)
{
    GLCurrent current;
    if (!current.ok() || texture == nullptr)
        return -1;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->texture, 0);
    uint8_t pixel[4] = {};
    glReadPixels(texture->width / 2, texture->height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixel[0];
}

class XplatProducerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(clips().error, "");
        profile = mlt_profile_new();
        mlt_profile_set_frame_rate(profile, 30000, 1000);
        profile->width = 1280;
        profile->height = 720;
        profile->frequency = 48000;
        profile->channels = 2;
        profile->audio_format = mlt_audio_s16;
        profile->color_depth = 8;
        profile->colorspace = 0x010101;
        clearTarvoLog();
    }
    void TearDown() override
    {
        for (mlt_producer producer : opened)
            mlt_producer_close(producer);
        mlt_profile_close(profile);
    }

    mlt_producer open(const std::string& origin, const std::string& proxy = "")
    {
        const dorevodev_paths paths{origin.c_str(), proxy.c_str()};
        auto producer =
            static_cast<mlt_producer>(producer_panorama_dorevodev_init(profile, mlt_service_producer_type, "multi_spec",
                                                                       &paths));
        if (producer != nullptr)
            opened.push_back(producer);
        return producer;
    }
    mlt_producer keep(mlt_producer producer)
    {
        if (producer != nullptr)
            opened.push_back(producer);
        return producer;
    }

    static mlt_frame frameAt(mlt_producer producer, int64_t position)
    {
        mlt_producer_seek(producer, position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
        return frame;
    }

    static Picture pictureOf(mlt_frame frame)
    {
        Picture picture;
        uint8_t* image = nullptr;
        mlt_image_format format = mlt_image_glsl;
        picture.result = mlt_frame_get_image(frame, &image, &format, &picture.width, &picture.height, 0);
        if (picture.result == 0 && format == mlt_image_glsl)
            picture.red = readRed(reinterpret_cast<const glsl_texture_s*>(image));
        picture.timestampMs = mlt_properties_get_int64(mlt_frame_properties(frame), "original_timestamp");
        return picture;
    }

    static Picture pictureAt(mlt_producer producer, int64_t position)
    {
        mlt_frame frame = frameAt(producer, position);
        if (frame == nullptr)
            return {};
        Picture picture = pictureOf(frame);
        mlt_frame_close(frame);
        return picture;
    }

    mlt_profile profile = nullptr;
    std::vector<mlt_producer> opened;
};

// The picture the producer handed over is the source frame's: its time stamp says so.
::testing::AssertionResult showsFrame(const Picture& picture, int frame)
{
    if (picture.result != 0)
        return ::testing::AssertionFailure() << "no image, result " << picture.result;
    const int64_t expected = std::llround(frame * 1000.0 / 30);
    if (picture.timestampMs != expected)
        return ::testing::AssertionFailure() << "picture at " << picture.timestampMs << " ms, frame " << frame
                                             << " is at " << expected << " ms";
    return ::testing::AssertionSuccess();
}

// Its pixels are the source frame's grey.
::testing::AssertionResult pixelsOfFrame(const Picture& picture, int frame)
{
    if (picture.result != 0)
        return ::testing::AssertionFailure() << "no image, result " << picture.result;
    if (std::fabs(picture.red - expectedRed(frame)) > 2.0)
        return ::testing::AssertionFailure() << "red " << picture.red << " at " << picture.timestampMs
                                             << " ms, frame " << frame << " shows " << expectedRed(frame);
    return ::testing::AssertionSuccess();
}

TEST_F(XplatProducerTest, OpeningPublishesTheClipsProperties)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    mlt_properties p = mlt_producer_properties(producer);
    EXPECT_STREQ(mlt_properties_get(p, "resource"), clips().origin.c_str());
    EXPECT_EQ(mlt_properties_get(p, "proxy.resource"), nullptr);
    EXPECT_EQ(mlt_properties_get_int(p, "meta.media.width"), 1280);
    EXPECT_EQ(mlt_properties_get_int(p, "meta.media.height"), 720);
    EXPECT_EQ(mlt_properties_get_int(p, "meta.media.framerate"), 30);
    EXPECT_STREQ(mlt_properties_get(p, "meta.media.video_codec"), "h264");
    EXPECT_STREQ(mlt_properties_get(p, "meta.media.audio_codec"), "aac");
    EXPECT_EQ(mlt_properties_get_int(p, "meta.media.audio_channels"), 2);
    EXPECT_EQ(mlt_properties_get_int(p, "producer_subtype"), 0x10100);
    const double seconds = mlt_properties_get_double(p, "meta.media.video_duration");
    EXPECT_NEAR(seconds, kFrames / 30.0, 2 / 30.0);
    EXPECT_EQ(mlt_properties_get_position(p, "length"), std::llround(seconds * 30000));
    EXPECT_EQ(mlt_properties_get_position(p, "out"), std::llround(seconds * 30000) - 1);
    EXPECT_EQ(mlt_properties_get_int(p, "input_type"), 0);
    EXPECT_EQ(mlt_properties_get_int(p, "filter_policy"), 1);
}

TEST_F(XplatProducerTest, MissingFilesGiveNoProducer)
{
    const std::string missing = clips().folder.path("missing.mp4");
    EXPECT_EQ(open(missing), nullptr);
    EXPECT_EQ(open(""), nullptr);
    EXPECT_EQ(keep(static_cast<mlt_producer>(
                  producer_panorama_dorevodev_init_proxy(profile, mlt_service_producer_type, "audiofile", missing.c_str()))),
              nullptr);
    EXPECT_EQ(producer_panorama_dorevodev_init_wrapper(profile, mlt_service_producer_type, "x", nullptr), nullptr);
    EXPECT_GE(countTarvoLog("!self->fileInfo"), 1);
}

// Forward play, a jump ahead, a jump back, and the last frame within the clip's length.
constexpr int kPlayedFrames[] = {0, 1, 2, 3, 20, 21, 7, 43};

TEST_F(XplatProducerTest, PicturesAreTheSourceFramesOfTheirPositions)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    for (int frame : kPlayedFrames) {
        const Picture picture = pictureAt(producer, frame * kFrameTicks);
        EXPECT_TRUE(showsFrame(picture, frame)) << "frame " << frame;
        EXPECT_EQ(picture.width, 1280);
        EXPECT_EQ(picture.height, 720);
    }
}

// Off until the decode path finishes its GL work on the reading thread's context before it
// hands a texture over: the texture read here still holds an earlier frame.
TEST_F(XplatProducerTest, PicturePixelsAreTheSourceFrames)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    for (int frame : kPlayedFrames)
        EXPECT_TRUE(pixelsOfFrame(pictureAt(producer, frame * kFrameTicks), frame)) << "frame " << frame;
}

TEST_F(XplatProducerTest, SoundRunsOnWithoutGapsAcrossFrames)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    mlt_producer_seek(producer, 0);
    std::vector<int16_t> left;
    int64_t expectedSamples = 0;
    for (int k = 0; k < 20; ++k) {
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
        ASSERT_NE(frame, nullptr);
        void* buffer = nullptr;
        mlt_audio_format format = mlt_audio_s16;
        int frequency = 48000;
        int channels = 2;
        int samples = mlt_sample_calculator(48000, k * kFrameTicks, 30.0);
        expectedSamples += samples;
        ASSERT_EQ(mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples), 0);
        ASSERT_EQ(format, mlt_audio_s16);
        ASSERT_EQ(channels, 2);
        const auto* pcm = static_cast<const int16_t*>(buffer);
        for (int i = 0; i < samples; ++i)
            left.push_back(pcm[i * 2]);
        mlt_frame_close(frame);
    }
    EXPECT_EQ(static_cast<int64_t>(left.size()), expectedSamples);
    // A 440 Hz tone at half scale moves at most about 950 per sample; a gap, a repeated block or
    // a lost block between frames jumps further.
    const size_t settled = 4096;
    int largestStep = 0;
    double energy = 0;
    for (size_t i = settled; i < left.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(left[i] - left[i - 1]));
        energy += double(left[i]) * left[i];
    }
    EXPECT_LT(largestStep, 1200);
    const double rms = std::sqrt(energy / double(left.size() - settled));
    EXPECT_NEAR(rms, 0.5 * 32767 / std::sqrt(2.0), 1500);
}

TEST_F(XplatProducerTest, ProxyServesWhenAskedAndTheOriginOtherwise)
{
    mlt_producer producer = open(clips().origin, clips().proxy);
    ASSERT_NE(producer, nullptr);
    mlt_properties p = mlt_producer_properties(producer);
    EXPECT_STREQ(mlt_properties_get(p, "proxy.resource"), clips().proxy.c_str());

    mlt_frame frame = frameAt(producer, 9 * kFrameTicks);
    Picture picture = pictureOf(frame);
    EXPECT_TRUE(showsFrame(picture, 9));
    const int originIndex = mlt_properties_get_int(mlt_frame_properties(frame), "original_sample_index");
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "panorama_auto_proxy"), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "panorama_auto_proxy_use_origin"), 1);
    mlt_frame_close(frame);

    mlt_properties_set_int(p, "dorevodev.request_mode", 3);
    frame = frameAt(producer, 9 * kFrameTicks);
    picture = pictureOf(frame);
    EXPECT_TRUE(showsFrame(picture, 9));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "panorama_auto_proxy"), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "panorama_auto_proxy_use_origin"), 0);
    // Proxy and origin share their frame rate and first sample: the same sample numbers.
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "original_sample_index"), originIndex);
    mlt_frame_close(frame);
}

TEST_F(XplatProducerTest, ClipWithoutProxyIgnoresProxyRequests)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    mlt_properties_set_int(mlt_producer_properties(producer), "dorevodev.request_mode", 3);
    mlt_frame frame = frameAt(producer, 4 * kFrameTicks);
    const Picture picture = pictureOf(frame);
    EXPECT_TRUE(showsFrame(picture, 4));
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(mlt_properties_get(mlt_frame_properties(frame), "panorama_auto_proxy"), nullptr);
    mlt_frame_close(frame);
}

TEST_F(XplatProducerTest, ProxyOfAnotherLengthIsDropped)
{
    mlt_producer producer = open(clips().origin, clips().shortProxy);
    ASSERT_NE(producer, nullptr);
    mlt_properties_set_int(mlt_producer_properties(producer), "dorevodev.request_mode", 3);
    mlt_frame frame = frameAt(producer, 6 * kFrameTicks);
    const Picture picture = pictureOf(frame);
    EXPECT_TRUE(showsFrame(picture, 6));
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(mlt_properties_get(mlt_frame_properties(frame), "panorama_auto_proxy"), nullptr);
    EXPECT_EQ(countTarvoLog("proxy and origin duration differ"), 1);
    mlt_frame_close(frame);
}

TEST_F(XplatProducerTest, VideoOffMakesNoImageWork)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    mlt_properties_set_int(mlt_producer_properties(producer), "video_off", 1);
    mlt_frame frame = frameAt(producer, 3 * kFrameTicks);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "test_image"), 1);
    uint8_t* image = nullptr;
    mlt_image_format format = mlt_image_rgb24a;
    int width = 0;
    int height = 0;
    mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
    EXPECT_EQ(countTarvoLog("get_image_internal"), 0);
    EXPECT_EQ(countTarvoLog("triggerGetVideo"), 0);
    mlt_frame_close(frame);
}

TEST_F(XplatProducerTest, PositionInfoAnswersInSamplesAndMicroseconds)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    mlt_properties p = mlt_producer_properties(producer);
    auto ask = [p](int frame) {
        int64_t position = frame * kFrameTicks;
        mlt_events_fire(p, "producer-position-info", static_cast<void*>(&position), static_cast<void*>(nullptr));
        return std::make_pair(mlt_properties_get_int64(p, "producer-position-info-sampleIndex"),
                              mlt_properties_get_int64(p, "producer-position-info-ptsUs"));
    };
    // Without a started reader nothing is answered.
    EXPECT_EQ(mlt_properties_get(p, "producer-position-info-sampleIndex"), nullptr);
    ask(3);
    EXPECT_EQ(mlt_properties_get(p, "producer-position-info-sampleIndex"), nullptr);

    mlt_frame frame = frameAt(producer, 12 * kFrameTicks);
    ASSERT_TRUE(showsFrame(pictureOf(frame), 12));
    const int delivered = mlt_properties_get_int(mlt_frame_properties(frame), "original_sample_index");
    mlt_frame_close(frame);
    const auto [index12, us12] = ask(12);
    EXPECT_EQ(index12, delivered);
    const auto [index30, us30] = ask(30);
    EXPECT_EQ(index30 - index12, 18);
    // Eighteen frames of 1/30 s are 600000 microseconds.
    EXPECT_NEAR(double(us30 - us12), 600000.0, 1.0);
    EXPECT_NEAR(double(us12), 12 * 1e6 / 30, 2 * 1e6 / 30);
}

TEST_F(XplatProducerTest, SpeedChangesRaiseTheParameterVersionOnce)
{
    mlt_producer producer = mlt_producer_new(profile);
    keep(producer);
    XplatProducer xplat(profile, producer);
    mlt_properties p = mlt_producer_properties(producer);
    for (const char* speed : {"2", "0.5", "1"}) {
        const int64_t before = xplat.getParamVersion();
        mlt_properties_set(p, "speed", speed);
        xplat.property_change("speed");
        EXPECT_EQ(xplat.getParamVersion(), before + 1) << speed;
    }
    EXPECT_EQ(xplat.property_change("unrelated"), 0);
    EXPECT_EQ(xplat.getParamVersion(), 3);
}

TEST_F(XplatProducerTest, PrepareOutsidePlaybackDoesNothing)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    profile->is_preview = 0;
    mlt_service_chain_notify(mlt_producer_service(producer), mlt_service_prepare_event, nullptr, nullptr);
    EXPECT_EQ(countTarvoLog("onPrepareEvent"), 0);
    profile->is_preview = 1;
    mlt_service_chain_notify(mlt_producer_service(producer), mlt_service_prepare_event, nullptr, nullptr);
    // The next picture waits for the prepared readers.
    EXPECT_TRUE(showsFrame(pictureAt(producer, 2 * kFrameTicks), 2));
    EXPECT_EQ(countTarvoLog("onPrepareEvent"), 1);
    profile->is_preview = 0;
}

// A source that cannot deliver a picture gives an error and a null image, never output that
// nobody wrote.
TEST_F(XplatProducerTest, RefusedPictureIsAnErrorWithANullImage)
{
    mlt_producer producer = mlt_producer_new(profile);
    keep(producer);
    auto xplat = std::make_shared<XplatProducer>(profile, producer);
    xplat->initDorevodevRemote(tarvo::IOContext::CreateIOContext(clips().sound), nullptr, 0);
    ASSERT_NE(xplat->getOriginFileInfo(), nullptr);
    mlt_frame frame = nullptr;
    ASSERT_EQ(xplat->get_frame(&frame, 0, producer, nullptr, nullptr), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "test_image"), 1);
    uint8_t sentinel = 0;
    uint8_t* image = &sentinel;
    mlt_image_format format = mlt_image_none;
    int width = -7;
    int height = -7;
    EXPECT_EQ(xplat->get_image(frame, &image, &format, &width, &height, 0), -1);
    EXPECT_EQ(image, nullptr);
    mlt_frame_close(frame);
}

TEST_F(XplatProducerTest, SpeedAndSegmentEventsReachTheSpeedCurve)
{
    mlt_producer producer = open(clips().origin);
    ASSERT_NE(producer, nullptr);
    mlt_properties p = mlt_producer_properties(producer);
    auto curveInfo = [p](const char* event, int64_t position, int32_t type) {
        int64_t result = -12345;
        mlt_events_fire(p, event, static_cast<void*>(&position), static_cast<void*>(&type),
                        static_cast<void*>(&result), static_cast<void*>(nullptr));
        return result;
    };

    int32_t curve = 0;
    char speed[] = "2";
    mlt_events_fire(p, "producer-curvespeed-set", static_cast<void*>(&curve), static_cast<void*>(speed),
                    static_cast<void*>(nullptr));
    EXPECT_STREQ(mlt_properties_get(p, "speed"), "2");
    EXPECT_EQ(curveInfo("producer-curvespeed-info", 3000, 0), 6000);
    EXPECT_EQ(curveInfo("producer-curvespeed-info", 6000, 7), 3000);

    char rejected[] = "not segments";
    mlt_events_fire(p, "producer-segments-set", static_cast<void*>(rejected), static_cast<void*>(nullptr));
    EXPECT_STREQ(mlt_properties_get(p, "segments"), "");
    EXPECT_EQ(curveInfo("producer-timeremapping-info", 3000, 0), -1);
    EXPECT_EQ(curveInfo("producer-timeremapping-info", 3000, 9), -12345);
}

// A remote clip opens after the init has returned; frames asked for meanwhile wait for the open,
// and a failed open leaves a producer without media that the owner may close at any time.
TEST_F(XplatProducerTest, RemoteClipOpensAfterTheInitReturns)
{
    mlt_producer producer = open("http://127.0.0.1:9/clip.mp4");
    ASSERT_NE(producer, nullptr);
    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer), "meta.media.width"), 0);
    mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
    if (frame != nullptr)
        mlt_frame_close(frame);
    EXPECT_EQ(countTarvoLog("!self->fileInfo") + countTarvoLog("!originIOContext"), 1);
}

void* photosForTest(mlt_profile profile, mlt_service_type type, const char* id, const void* resource)
{
    const dorevodev_paths paths{static_cast<const char*>(resource), nullptr};
    return producer_panorama_dorevodev_init(profile, type, id, &paths);
}

TEST_F(XplatProducerTest, LoaderReachesTheProducerForVideoAndSound)
{
    mlt_repository repository = mlt_factory_init(nullptr);
    mlt_repository_register(repository, mlt_service_producer_type, "loader", producer_loader_init);
    // "photos" stands in for the platform's still and video producer, which tries "multi_spec" first.
    mlt_repository_register(repository, mlt_service_producer_type, "photos", photosForTest);
    mlt_repository_register(repository, mlt_service_producer_type, "audiofile", producer_panorama_dorevodev_init_proxy);

    mlt_producer video = keep(mlt_factory_producer(profile, "loader", clips().origin.c_str()));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(showsFrame(pictureAt(video, 11 * kFrameTicks), 11));

    mlt_producer sound = keep(mlt_factory_producer(profile, "loader", clips().sound.c_str()));
    ASSERT_NE(sound, nullptr);
    mlt_frame frame = frameAt(sound, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "test_image"), 1);
    void* buffer = nullptr;
    mlt_audio_format format = mlt_audio_s16;
    int frequency = 48000;
    int channels = 2;
    int samples = 1600;
    EXPECT_EQ(mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples), 0);
    EXPECT_EQ(samples, 1600);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "test_audio"), 0);
    mlt_frame_close(frame);
}

// A clip from a panorama camera whose sample table says which samples no other sample refers
// to (its B-frames), as the cameras write it.
struct DisposableClip
{
    TestFolder folder;
    std::string path = folder.path("disposable.mp4");
    int disposable = 0;
    std::string error;

    DisposableClip()
    {
        XplatClipSpec spec;
        spec.width = 640;
        spec.height = 360;
        spec.audio = false;
        spec.disposableBFrames = true;
        error = writeXplatGreyClip(path, spec);
        std::vector<uint8_t> flags(4, 0); // version and flags of the box
        AVFormatContext* input = nullptr;
        if (error.empty() && avformat_open_input(&input, path.c_str(), nullptr, nullptr) == 0) {
            AVPacket* packet = av_packet_alloc();
            int64_t latest = INT64_MIN;
            // In decode order a B-frame comes after a frame it precedes in presentation.
            while (av_read_frame(input, packet) == 0) {
                const bool bFrame = packet->pts < latest;
                latest = std::max(latest, packet->pts);
                disposable += bFrame ? 1 : 0;
                flags.push_back(bFrame ? 0x08 : 0x04); // sample_is_depended_on: 2 no, 1 yes
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
            avformat_close_input(&input);
        }
        const std::string model = "TZM604";
        std::vector<uint8_t> tool = {0, uint8_t(model.size()), 0x55, 0xc4};
        tool.insert(tool.end(), model.begin(), model.end());
        if (error.empty())
            error = TestMp4Edit::addSampleTableBox(path, 0, TestMp4Edit::box("sdtp", flags));
        if (error.empty())
            error = TestMp4Edit::addUserData(path, -1, TestMp4Edit::box("\xa9too", tool));
    }
};

// Counts the packets that reach the decoder of the reading path; the real FFmpeg decoder does the
// work.
class CountingVideoDecoder : public ITarvoDecoder
{
public:
    static constexpr int32_t kFlags = kTarvoDecoderVideo | kTarvoDecoderVideoCommon | kTarvoDecoderSoftware;
    static inline std::atomic<int> packets{0};

    int32_t getFeatFlag() override { return real_->getFeatFlag(); }
    int32_t configure(TarvoDecoderParam* param) override { return real_->configure(param); }
    int32_t start() override { return real_->start(); }
    int32_t flush() override { return real_->flush(); }
    int32_t stop() override { return real_->stop(); }
    int32_t destroy() override { return real_->destroy(); }
    std::shared_ptr<TarvoFrameBase> allocDecoderFrame() override { return real_->allocDecoderFrame(); }
    int32_t sendPacket(AVPacket* packet) override
    {
        if (packet != nullptr)
            packets += 1;
        return real_->sendPacket(packet);
    }
    int32_t receiveFrame(std::shared_ptr<TarvoFrameBase> frame) override { return real_->receiveFrame(frame); }
    int32_t getErrorState() override { return real_->getErrorState(); }
    int32_t finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded, std::shared_ptr<TarvoFrameBase> target,
                          int32_t render) override
    {
        return real_->finalizeFrame(decoded, target, render);
    }
    void setOutputColorspace(ColorSpaceSetting setting) override { real_->setOutputColorspace(setting); }

private:
    std::shared_ptr<ITarvoDecoder> real_ = createTarvoFFVideoDecoder();
};

// The counting decoder stands in for the software video decoder while this lives.
struct CountingDecoderInPlace
{
    CountingDecoderInPlace()
    {
        TarvoDecoderFactory::Register(CountingVideoDecoder::kFlags, "ffmpeg_sw_video",
                                      [] { return std::make_shared<CountingVideoDecoder>(); });
    }
    ~CountingDecoderInPlace()
    {
        TarvoDecoderFactory::Register(CountingVideoDecoder::kFlags, "ffmpeg_sw_video", createTarvoFFVideoDecoder);
    }
};

// At twice the speed only every second source frame is shown. While a preview plays, the
// samples that no shown frame needs and nothing refers to are never decoded, also after the
// reader was restarted; what is shown stays the clip's own frames.
TEST_F(XplatProducerTest, FastPlaybackDecodesOnlyTheSamplesItShows)
{
    static const DisposableClip* clip = new DisposableClip(); // the folder stays for the whole program
    ASSERT_EQ(clip->error, "");
    ASSERT_GE(clip->disposable, 20);
    CountingDecoderInPlace counting;
    constexpr int kShownFrames = 20;
    // Packets decoded for the first half of the frames, and for the second half, which a reader
    // restarted on another stream choice decodes.
    using Counts = std::pair<int, int>;
    auto play = [&](bool preview) -> Counts {
        profile->is_preview = preview ? 1 : 0;
        mlt_producer producer = open(clip->path);
        EXPECT_NE(producer, nullptr);
        if (producer == nullptr)
            return {-1, -1};
        mlt_properties p = mlt_producer_properties(producer);
        EXPECT_STREQ(mlt_properties_get(p, "meta.media.model"), "TZM604");
        mlt_properties_set(p, "vcodec", "software");
        int32_t curve = 0;
        char speed[] = "2";
        mlt_events_fire(p, "producer-curvespeed-set", static_cast<void*>(&curve), static_cast<void*>(speed),
                        static_cast<void*>(nullptr));
        CountingVideoDecoder::packets = 0;
        Counts counts;
        for (int k = 0; k < kShownFrames; ++k) {
            if (k == kShownFrames / 2) {
                counts.first = CountingVideoDecoder::packets.exchange(0);
                mlt_properties_set_int(p, "meta.media.video_index", 0);
            }
            const Picture picture = pictureAt(producer, k * kFrameTicks);
            // Where the wanted sample was skipped, the latest decoded one before it stands in.
            const int source = int(std::lround(picture.timestampMs * 30 / 1000.0));
            EXPECT_LE(source, 2 * k) << "preview " << preview << " frame " << k;
            EXPECT_GE(source, 2 * k - 2) << "preview " << preview << " frame " << k;
            EXPECT_TRUE(pixelsOfFrame(picture, source)) << "preview " << preview << " frame " << k;
        }
        opened.erase(std::find(opened.begin(), opened.end(), producer));
        mlt_producer_close(producer); // ends the read-ahead before the count is taken
        profile->is_preview = 0;
        counts.second = CountingVideoDecoder::packets.load();
        return counts;
    };
    const Counts plain = play(false);
    const Counts recomposed = play(true);
    EXPECT_GE(plain.first + plain.second, 2 * kShownFrames - 1);
    // Of the two B-frames between referenced frames, at least one is never shown.
    EXPECT_LE(recomposed.first, plain.first - kShownFrames / 6) << plain.first << " packets without skipping";
    EXPECT_LE(recomposed.second, plain.second - kShownFrames / 6) << plain.second << " packets without skipping";
}

struct LoaderPictureCase
{
    const char* name;
    const char* encoder;
    int pixelFormat; // 8 or 10 bits, 4:2:0 or 4:2:2
    int range;       // 1 limited, 2 full
    int colours;     // primaries and matrix: 1 BT.709, 9 BT.2020
    int transfer;    // 1 SDR, 18 HLG
    int projectDepth;
    int projectColorspace; // the profile's colour-space word
    // A chroma checker of one-sample detail instead of smooth gradients: chroma that moves by
    // half a pixel or blurs on the way shows.
    bool chromaChecker = false;
};

constexpr int kBt709Word = 0x010101;
constexpr int kHlgWord = 0x091209;

// Pictures of a clip through "loader", on the session path or, with "vcodec" "software", the
// software path, against FFmpeg's decode converted with the formulas of TestColourReference.
class LoaderPictureTest : public XplatProducerTest,
                          public ::testing::WithParamInterface<std::tuple<LoaderPictureCase, bool>>
{
protected:
    // The session decoder, as engine registration installs it, for the session path.
    static void SetUpTestSuite() { VideoDecoderVT::RegisterDecoderClass(); }
    void SetUp() override
    {
        XplatProducerTest::SetUp();
        mlt_repository repository = mlt_factory_init(nullptr);
        mlt_repository_register(repository, mlt_service_producer_type, "loader", producer_loader_init);
        mlt_repository_register(repository, mlt_service_producer_type, "photos", photosForTest);
    }

    // The picture at that position as its texture shows it; empty when get_image fails.
    static RgbPicture shown(mlt_producer producer, int64_t position, int* result)
    {
        mlt_frame frame = frameAt(producer, position);
        if (frame == nullptr)
            return {};
        uint8_t* image = nullptr;
        mlt_image_format format = mlt_image_glsl;
        int width = 0;
        int height = 0;
        *result = mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
        RgbPicture picture;
        if (*result == 0 && format == mlt_image_glsl && image != nullptr) {
            const auto* texture = reinterpret_cast<const glsl_texture_s*>(image);
            GLCurrent current;
            picture = readTexture(texture->texture, texture->width, texture->height);
        }
        mlt_frame_close(frame);
        return picture;
    }

    TestFolder folder;
};

TEST_P(LoaderPictureTest, ShowsTheColoursOfEveryPicture)
{
    const auto& [c, software] = GetParam();
    VideoClipSpec spec;
    spec.encoder = c.encoder;
    spec.pixelFormat = c.pixelFormat;
    spec.width = 96;
    spec.height = 64;
    spec.frames = 8;
    spec.frameRate = 30;
    spec.smooth = true;
    spec.chromaChecker = c.chromaChecker;
    spec.range = c.range;
    spec.primaries = spec.matrix = c.colours;
    spec.transfer = c.transfer;
    const std::string path = folder.path(std::string(c.name) + ".mp4");
    ASSERT_EQ(writeVideoClip(path, spec), "");
    const std::vector<DecodedPicture> reference = decodeWithFFmpeg(path);
    ASSERT_EQ(reference.size(), 8u);

    profile->width = spec.width;
    profile->height = spec.height;
    profile->color_depth = c.projectDepth;
    profile->colorspace = c.projectColorspace;
    mlt_producer producer = keep(mlt_factory_producer(profile, "loader", path.c_str()));
    ASSERT_NE(producer, nullptr);
    if (software)
        mlt_properties_set(mlt_producer_properties(producer), "vcodec", "software");
    const ReferenceTarget target = c.projectColorspace == kHlgWord ? ReferenceTarget::Hlg2020 : ReferenceTarget::Sdr709;
    for (int k : {0, 1, 5, 7}) {
        int result = -1;
        const RgbPicture picture = shown(producer, k * kFrameTicks, &result);
        ASSERT_EQ(result, 0) << "frame " << k;
        const double error = meanAbsoluteError(picture, referencePicture(reference[size_t(k)].get(), target));
        EXPECT_GE(error, 0.0) << "frame " << k << " is " << picture.width << "x" << picture.height;
        EXPECT_LE(error, 3.0) << "frame " << k;
    }
    EXPECT_EQ(countTarvoLog("try software"), 0) << "the session decoder took the stream";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, LoaderPictureTest,
    ::testing::Combine(
        ::testing::Values(
            LoaderPictureCase{"h264_8_420_limited_709", "libx264", AV_PIX_FMT_YUV420P, 1, 1, 1, 8, kBt709Word},
            LoaderPictureCase{"h264_10_420_limited_709", "libx264", AV_PIX_FMT_YUV420P10LE, 1, 1, 1, 8, kBt709Word},
            LoaderPictureCase{"h264_8_422_full_709", "libx264", AV_PIX_FMT_YUV422P, 2, 1, 1, 8, kBt709Word},
            LoaderPictureCase{"h264_10_422_limited_2020", "libx264", AV_PIX_FMT_YUV422P10LE, 1, 9, 1, 8, kBt709Word},
            LoaderPictureCase{"hevc_8_420_full_2020", "libx265", AV_PIX_FMT_YUV420P, 2, 9, 1, 8, kBt709Word},
            LoaderPictureCase{"hevc_10_420_limited_2020", "libx265", AV_PIX_FMT_YUV420P10LE, 1, 9, 1, 8, kBt709Word},
            LoaderPictureCase{"hevc_10_422_full_709", "libx265", AV_PIX_FMT_YUV422P10LE, 2, 1, 1, 8, kBt709Word},
            LoaderPictureCase{"hevc_8_422_limited_709", "libx265", AV_PIX_FMT_YUV422P, 1, 1, 1, 8, kBt709Word},
            LoaderPictureCase{"hlg_in_an_sdr_project", "libx265", AV_PIX_FMT_YUV420P10LE, 1, 9, 18, 8, kBt709Word},
            LoaderPictureCase{"hlg_in_an_hlg_project", "libx265", AV_PIX_FMT_YUV420P10LE, 1, 9, 18, 10, kHlgWord},
            LoaderPictureCase{"h264_8_420_chroma_checker", "libx264", AV_PIX_FMT_YUV420P, 1, 1, 1, 8, kBt709Word,
                              true},
            LoaderPictureCase{"h264_10_422_chroma_checker", "libx264", AV_PIX_FMT_YUV422P10LE, 1, 1, 1, 8,
                              kBt709Word, true}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_software" : "_session");
    });

// A GL provider that compiles no program: no picture can be converted.
class ProviderWithoutPrograms : public GLProviderApple
{
public:
    int compile_glsl_program(const std::string&, const std::string&, bool) override { return 0; }
};

// A picture that cannot be converted makes the producer's get_image fail, on either path; no
// black picture is handed over in its place.
TEST_F(XplatProducerTest, APictureThatCannotBeConvertedIsAnErrorNotABlackFrame)
{
    VideoDecoderVT::RegisterDecoderClass();
    IGLContextProvider* saved = *GLFactory::get_instance();
    ProviderWithoutPrograms standIn;
    *GLFactory::get_instance() = &standIn;
    for (bool software : {false, true}) {
        mlt_producer producer = open(clips().origin);
        ASSERT_NE(producer, nullptr);
        if (software)
            mlt_properties_set(mlt_producer_properties(producer), "vcodec", "software");
        mlt_frame frame = frameAt(producer, 0);
        ASSERT_NE(frame, nullptr);
        uint8_t* image = nullptr;
        mlt_image_format format = mlt_image_glsl;
        int width = 0;
        int height = 0;
        mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
        // The producer's failure leaves the engine's test image, marked as such, with no texture.
        EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "test_image"), 1)
            << (software ? "software" : "session");
        EXPECT_EQ(image, nullptr);
        mlt_frame_close(frame);
        mlt_producer_close(producer);
        opened.pop_back();
    }
    EXPECT_GE(countTarvoLog("cannot be converted"), 2);
    *GLFactory::get_instance() = saved;
}

} // namespace
