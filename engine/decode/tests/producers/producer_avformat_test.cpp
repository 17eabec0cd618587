// The "avasset" producer over generated clips: which files it takes, the media properties it
// publishes (length, rotation, frame rate, the cameras' metadata and serial number), audio
// frames, images and the speed and position events.

#include "ProducerTestEnvironment.h"
#include "TestClipWriter.h"
#include "TestClips.h"
#include "TestFolder.h"
#include "producers/producer_avformat.h"

#include "gl/glsl_texture.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

struct ProfileCloser
{
    void operator()(mlt_profile profile) const { mlt_profile_close(profile); }
};
struct ProducerCloser
{
    void operator()(mlt_producer producer) const { mlt_producer_close(producer); }
};
struct FrameCloser
{
    void operator()(mlt_frame frame) const { mlt_frame_close(frame); }
};
using ProfilePtr = std::unique_ptr<mlt_profile_s, ProfileCloser>;
using ProducerPtr = std::unique_ptr<mlt_producer_s, ProducerCloser>;
using FramePtr = std::unique_ptr<mlt_frame_s, FrameCloser>;

class AvassetProducerTest : public ::testing::Test
{
protected:
    ProducerPtr open(const std::string& path)
    {
        return ProducerPtr(static_cast<mlt_producer>(
            producer_avformat_init(profile_.get(), mlt_service_producer_type, "avasset", path.c_str())));
    }

    std::string clip(const std::string& name, const TestClipSpec& spec)
    {
        const std::string path = folder_.path(name);
        EXPECT_EQ(TestClipWriter::write(path, spec), "");
        return path;
    }

    static FramePtr frameAt(mlt_producer producer, mlt_position position)
    {
        mlt_producer_seek(producer, position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
        return FramePtr(frame);
    }

    ProfilePtr profile_{mlt_profile_init(nullptr)};
    TestFolder folder_;
};

TEST_F(AvassetProducerTest, RefusesWhatItCannotPlay)
{
    EXPECT_EQ(producer_avformat_init(profile_.get(), mlt_service_producer_type, "avasset", nullptr), nullptr);
    EXPECT_FALSE(open("/nonexistent/clip.mp4"));
    TestClipSpec audioOnly;
    audioOnly.streams = "a";
    // No video sample index: the next producer in line gets the file.
    EXPECT_FALSE(open(clip("tone.mp4", audioOnly)));
}

TEST_F(AvassetProducerTest, PublishesLengthFrameRateAndTracks)
{
    TestClipSpec spec;
    spec.frameRate = 25;
    spec.videoFrames = 50;
    spec.width = 96;
    spec.height = 64;
    spec.streams = "v";
    ProducerPtr producer = open(clip("two-seconds.mp4", spec));
    ASSERT_TRUE(producer);
    mlt_properties properties = mlt_producer_properties(producer.get());
    EXPECT_EQ(mlt_properties_get_position(properties, "length"), 60000);
    EXPECT_EQ(mlt_properties_get_position(properties, "out"), 59999);
    EXPECT_EQ(mlt_properties_get_int(properties, "_length_computed"), 1);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "meta.media.fps"), 25.0);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "meta.media.frame_rate_num"), 30.0);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "meta.media.frame_rate_den"), 1.0);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 96);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), 64);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.rotate"), 0);
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.scale"), "1,1");
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.video_count"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "producer_subtype"), 0x10000);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.color_depth"), 8);
}

TEST_F(AvassetProducerTest, CameraExtensionsOpenAsMp4)
{
    const std::string path = folder_.path("clip.INSV");
    std::filesystem::copy_file(TestClips::path("va.mp4"), path);
    ProducerPtr producer = open(path);
    ASSERT_TRUE(producer);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer.get()), "producer_subtype"), 0x10100);
}

// Copies src into dst with the video track's display matrix set to (a b; c d).
std::string writeTransformed(const std::string& src, const std::string& dst, int a, int b, int c, int d)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, src.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(in, nullptr) < 0)
        return "cannot open " + src;
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, nullptr, dst.c_str());
    std::string error;
    for (unsigned i = 0; i < in->nb_streams && out; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 36));
        const int32_t values[9] = {a * 0x10000, b * 0x10000, 0, c * 0x10000, d * 0x10000, 0, 0, 0, 1 << 30};
        std::copy(values, values + 9, matrix);
    }
    if (!out || avio_open(&out->pb, dst.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
        error = "cannot write " + dst;
    } else {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(in, packet) == 0) {
            av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                                 out->streams[packet->stream_index]->time_base);
            av_interleaved_write_frame(out, packet);
        }
        av_packet_free(&packet);
        av_write_trailer(out);
    }
    if (out)
        avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    return error;
}

TEST_F(AvassetProducerTest, RotationAndMirroringComeFromTheTrackTransform)
{
    TestClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    const std::string source = clip("wide.mp4", spec);
    const struct
    {
        int a, b, c, d;
        int rotation;
        const char* scale;
        int width, height;
    } cases[] = {
        {0, 1, -1, 0, 90, "1,1", 64, 96},
        {0, -1, 1, 0, 270, "1,1", 64, 96},
        {-1, 0, 0, 1, 180, "1,-1", 96, 64},
        {-1, 0, 0, -1, 180, "1,1", 96, 64},
        {1, 0, 0, -1, 0, "1,-1", 96, 64},
        {1, 1, 0, 1, 0, "1,1", 96, 64},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.path("turned.mp4");
        ASSERT_EQ(writeTransformed(source, path, c.a, c.b, c.c, c.d), "");
        ProducerPtr producer = open(path);
        ASSERT_TRUE(producer);
        mlt_properties properties = mlt_producer_properties(producer.get());
        const std::string label = std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.c) + "," +
                                  std::to_string(c.d);
        EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.rotate"), c.rotation) << label;
        EXPECT_STREQ(mlt_properties_get(properties, "meta.media.scale"), c.scale) << label;
        EXPECT_EQ(mlt_properties_get_int(properties, "width"), c.width) << label;
        EXPECT_EQ(mlt_properties_get_int(properties, "height"), c.height) << label;
        EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.width"), 96) << label;
    }
}

std::vector<uint8_t> bigEndian(uint32_t value)
{
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

TEST_F(AvassetProducerTest, CameraItemsAndTheSerialBehindTheMovieBox)
{
    std::vector<uint8_t> udta = mp4Box("AMBA", bigEndian(1));
    for (const auto& box : {mp4Box("dbcm", bigEndian(3)), mp4Box("dbpm", bigEndian(7)), mp4Box("dbpa", bigEndian(4))})
        udta.insert(udta.end(), box.begin(), box.end());
    const std::string trailer("ABC123\0\0Zorov360 AB\0", 20);
    const std::string path = folder_.path("camera.mp4");
    ASSERT_EQ(writeWithUserData(TestClips::path("va.mp4"), path, udta, std::vector<uint8_t>(trailer.begin(), trailer.end())),
              "");
    ProducerPtr producer = open(path);
    ASSERT_TRUE(producer);
    mlt_properties properties = mlt_producer_properties(producer.get());
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.model"), "Zorov360 AB");
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.serial_number"), "ABC123");
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.color_mode"), 3);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.media_type"), 7);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.lapse_ratio"), 4);
}

TEST_F(AvassetProducerTest, WithoutTheMarkItemNoSerialIsSearched)
{
    const std::string trailer("ABC123\0\0Zorov360 AB\0", 20);
    const std::string path = folder_.path("unmarked.mp4");
    ASSERT_EQ(writeWithUserData(TestClips::path("va.mp4"), path, mp4Box("dbcm", {0, 0, 3}),
                                std::vector<uint8_t>(trailer.begin(), trailer.end())),
              "");
    ProducerPtr producer = open(path);
    ASSERT_TRUE(producer);
    mlt_properties properties = mlt_producer_properties(producer.get());
    EXPECT_EQ(mlt_properties_get(properties, "meta.media.serial_number"), nullptr);
    EXPECT_EQ(mlt_properties_get(properties, "meta.media.color_mode"), nullptr);
}

// Panorama cameras' clips carry their first metadata samples for the frame-metadata check.
TEST_F(AvassetProducerTest, PanoramaClipsListTheirFirstMetadataSamples)
{
    const struct
    {
        const char* model;
        bool listed;
    } cases[] = {{"TZM604", true}, {"Kestrel-3", false}};
    for (const auto& c : cases) {
        const std::string path = folder_.path(std::string("camera-") + c.model + ".mov");
        std::vector<uint8_t> model(c.model, c.model + std::strlen(c.model) + 1);
        ASSERT_EQ(writeWithUserData(TestClips::path("vam.mov"), path, mp4Box("\xa9mdl", model), {}), "");
        ProducerPtr producer = open(path);
        ASSERT_TRUE(producer) << c.model;
        mlt_properties properties = mlt_producer_properties(producer.get());
        EXPECT_STREQ(mlt_properties_get(properties, "meta.media.model"), c.model);
        auto* list = static_cast<std::shared_ptr<std::vector<std::string>>*>(
            mlt_properties_get_data(properties, "frame_metadata_check_valid", nullptr));
        ASSERT_EQ(list != nullptr, c.listed) << c.model;
        if (!list)
            continue;
        // The generated clip's metadata track holds two samples, the first of them this one.
        ASSERT_EQ((*list)->size(), 2u);
        EXPECT_EQ((*list)->front(), std::string("\0\4qelt", 6));
    }
}

TEST_F(AvassetProducerTest, AudioFramesHoldOneFrameOf48kHzStereo)
{
    TestClipSpec spec;
    spec.frameRate = 30;
    spec.videoFrames = 60;
    spec.audioSamples = 96000;
    ProducerPtr producer = open(clip("tone.mp4", spec));
    ASSERT_TRUE(producer);
    for (mlt_position position : {0, 1000, 2000, 15000}) {
        FramePtr frame = frameAt(producer.get(), position);
        void* buffer = nullptr;
        mlt_audio_format format = mlt_audio_none;
        int frequency = 0, channels = 0, samples = 0;
        mlt_frame_get_audio(frame.get(), &buffer, &format, &frequency, &channels, &samples);
        ASSERT_NE(buffer, nullptr) << position;
        EXPECT_EQ(format, mlt_audio_s16);
        EXPECT_EQ(frequency, 48000);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(samples, 1600) << position;
        const auto* pcm = static_cast<const int16_t*>(buffer);
        int peak = 0;
        for (int i = 0; i < samples * channels; ++i)
            peak = std::max(peak, std::abs(int(pcm[i])));
        EXPECT_GT(peak, 1000) << "the tone is missing at " << position;
    }
}

// Consecutive frames read on from one reader; a jump rebuilds it.
TEST_F(AvassetProducerTest, OnlyAJumpRebuildsTheAudioReader)
{
    TestClipSpec spec;
    spec.frameRate = 30;
    spec.videoFrames = 60;
    spec.audioSamples = 96000;
    ProducerPtr producer = open(clip("jumps.mp4", spec));
    ASSERT_TRUE(producer);
    const struct
    {
        mlt_position position;
        int builds;
    } steps[] = {{0, 1}, {1000, 1}, {2000, 1}, {10000, 2}, {11000, 2}, {5000, 3}};
    clearTarvoLog();
    for (const auto& step : steps) {
        FramePtr frame = frameAt(producer.get(), step.position);
        void* buffer = nullptr;
        mlt_audio_format format = mlt_audio_none;
        int frequency = 0, channels = 0, samples = 0;
        mlt_frame_get_audio(frame.get(), &buffer, &format, &frequency, &channels, &samples);
        EXPECT_EQ(countTarvoLog("producer_avformat_prepare_audio_composition"), step.builds) << step.position;
    }
}

TEST_F(AvassetProducerTest, AudioOffGivesSilenceOfTheFullFrame)
{
    ProducerPtr producer = open(TestClips::path("va.mp4"));
    ASSERT_TRUE(producer);
    FramePtr frame = frameAt(producer.get(), 0);
    mlt_properties_set_int(mlt_producer_properties(producer.get()), "audio_off", 1);
    void* buffer = nullptr;
    mlt_audio_format format = mlt_audio_none;
    int frequency = 0, channels = 0, samples = 0;
    mlt_frame_get_audio(frame.get(), &buffer, &format, &frequency, &channels, &samples);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(samples, 1600);
    const auto* pcm = static_cast<const int16_t*>(buffer);
    EXPECT_TRUE(std::all_of(pcm, pcm + samples * channels, [](int16_t s) { return s == 0; }));
}

TEST_F(AvassetProducerTest, ImagesAreTexturesOfTheSampleAtThePosition)
{
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    TestClipSpec spec;
    spec.frameRate = 30;
    spec.videoFrames = 30;
    spec.streams = "v";
    ProducerPtr producer = open(clip("pictures.mp4", spec));
    ASSERT_TRUE(producer);
    // Forward, then back: the backward step restarts the decoder and still lands on its sample.
    for (mlt_position position : {0, 1000, 2000, 10000, 1000}) {
        FramePtr frame = frameAt(producer.get(), position);
        uint8_t* image = nullptr;
        mlt_image_format format = mlt_image_none;
        int width = 0, height = 0;
        mlt_frame_get_image(frame.get(), &image, &format, &width, &height, 0);
        ASSERT_NE(image, nullptr) << position;
        EXPECT_EQ(format, mlt_image_glsl);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 64);
        EXPECT_EQ(reinterpret_cast<glsl_texture_s*>(image)->width, 64);
        mlt_properties frame_properties = mlt_frame_properties(frame.get());
        EXPECT_EQ(mlt_properties_get_int64(frame_properties, "relative_timestamp") / 1000000, position / 30) << position;
    }
}

int64_t timestampOfImage(mlt_producer producer, mlt_position position)
{
    mlt_producer_seek(producer, position);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
    uint8_t* image = nullptr;
    mlt_image_format format = mlt_image_none;
    int width = 0, height = 0;
    mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
    const int64_t timestamp = mlt_properties_get_int64(mlt_frame_properties(frame), "relative_timestamp");
    mlt_frame_close(frame);
    return image ? timestamp : -1;
}

// At speed 2 the composition shows two seconds of source per second of output.
TEST_F(AvassetProducerTest, SpeedTwoShowsTheSourceAtTwiceThePosition)
{
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    TestClipSpec spec;
    spec.frameRate = 30;
    spec.videoFrames = 60;
    spec.streams = "v";
    ProducerPtr producer = open(clip("fast.mp4", spec));
    ASSERT_TRUE(producer);
    mlt_properties properties = mlt_producer_properties(producer.get());
    int constant = 0;
    mlt_events_fire(properties, "producer-curvespeed-set", &constant, "2", nullptr);
    EXPECT_EQ(mlt_properties_get_position(properties, "length"), 30000);
    for (mlt_position position : {0, 1000, 5000, 2000})
        EXPECT_EQ(timestampOfImage(producer.get(), position) / 1000000, position * 2 / 30) << position;
}

TEST_F(AvassetProducerTest, PositionInfoNamesTheSampleAtAPosition)
{
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    TestClipSpec spec;
    spec.frameRate = 30;
    spec.videoFrames = 30;
    spec.streams = "v";
    ProducerPtr producer = open(clip("indexed.mp4", spec));
    ASSERT_TRUE(producer);
    mlt_properties properties = mlt_producer_properties(producer.get());
    ASSERT_GE(timestampOfImage(producer.get(), 0), 0);
    int noRemap = 1;
    for (int64_t position : {int64_t(0), int64_t(5000), int64_t(29000)}) {
        int64_t asked = position;
        mlt_events_fire(properties, "producer-position-info", &asked, &noRemap, nullptr);
        EXPECT_EQ(mlt_properties_get_int(properties, "producer-position-info-sampleIndex"), position / 1000);
        EXPECT_EQ(mlt_properties_get_int64(properties, "producer-position-info-ptsUs"), position / 30);
    }
}

TEST_F(AvassetProducerTest, AYieldLeavesTheImageUntouched)
{
    ProducerPtr producer = open(TestClips::path("va.mp4"));
    ASSERT_TRUE(producer);
    FramePtr frame = frameAt(producer.get(), 0);
    int yield = 1;
    mlt_service_chain_notify(mlt_producer_service(producer.get()), mlt_service_yield_event, &yield, nullptr);
    uint8_t* image = nullptr;
    mlt_image_format format = mlt_image_none;
    int width = 0, height = 0;
    mlt_frame_get_image(frame.get(), &image, &format, &width, &height, 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame.get()), "flag"), 1);
    EXPECT_EQ(mlt_properties_get_data(mlt_frame_properties(frame.get()), "lumo_texture", nullptr), nullptr);
}

TEST_F(AvassetProducerTest, InfoEventsAnswerKnownTypesOnly)
{
    ProducerPtr producer = open(TestClips::path("va.mp4"));
    ASSERT_TRUE(producer);
    mlt_properties properties = mlt_producer_properties(producer.get());
    int64_t position = 3000;
    int unknown = 9;
    int64_t untouched = 12345;
    mlt_events_fire(properties, "producer-curvespeed-info", &position, &unknown, &untouched, nullptr);
    EXPECT_EQ(untouched, 12345);
    mlt_events_fire(properties, "producer-timeremapping-info", &position, &unknown, &untouched, nullptr);
    EXPECT_EQ(untouched, 12345);
    int speedType = 3;
    double speed = 0;
    mlt_events_fire(properties, "producer-timeremapping-info", &position, &speedType, &speed, nullptr);
    EXPECT_DOUBLE_EQ(speed, 1.0);
}

} // namespace
