// The movie writer's choices from the consumer's properties and profile, its frame grid, the
// encoder's session formats, black pictures and session rebuilds, and the picture conversion.
#include "MovieProbe.h"

#include "consumers/consumer_avasset.h"
#include "mlt_consumer.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_register_all.h"
#include "mlt_service.h"
#include "writers/MltPixelTransfer.h"
#include "writers/MltToolboxWriter.h"
#include "writers/MltVideoToolboxEncoder.h"
#include "MltPixelBuffer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ProfileShape
{
    int width = 1920;
    int height = 960;
    int frequency = 48000;
    int channels = 2;
    int colorspace = MLT_COLORSPACE_BT709;
    int depth = 8;
};

// An "avasset" consumer as settings holder, never started.
class SettingsHolder
{
public:
    explicit SettingsHolder(const ProfileShape &shape, const char *target = "/tmp/settings.mp4")
    {
        profile_ = mlt_profile_new();
        profile_->width = shape.width;
        profile_->height = shape.height;
        profile_->frequency = shape.frequency;
        profile_->channels = shape.channels;
        profile_->colorspace = shape.colorspace;
        profile_->color_depth = shape.depth;
        mlt_profile_set_fps(profile_, 30);
        consumer_ = static_cast<mlt_consumer>(consumer_avasset_init(profile_, mlt_service_consumer_type, "avasset", target));
    }
    ~SettingsHolder()
    {
        mlt_consumer_close(consumer_);
        mlt_profile_close(profile_);
    }
    mlt_properties properties() const { return mlt_consumer_properties(consumer_); }
    mlt_consumer consumer() const { return consumer_; }
    mlt_profile profile() const { return profile_; }

    bool settings(bool hevcSupported, MltToolboxWriterSettings &settings) const
    {
        return MltToolboxWriterSettings::fromConsumer(consumer_, hevcSupported, settings);
    }

private:
    mlt_profile profile_ = nullptr;
    mlt_consumer consumer_ = nullptr;
};

TEST(ToolboxWriterSettings, BitRateHasAFloorAndIsNeverTruncated)
{
    const struct
    {
        int64_t bitrate;
        int realtime;
        int64_t expected;
    } cases[] = {{100000, 0, 409600}, {409601, 0, 409601}, {1000000, 2, 2000000}, {5000000000LL, 0, 5000000000LL}};
    for (const auto &c : cases) {
        SettingsHolder holder(ProfileShape{});
        mlt_properties_set_int64(holder.properties(), "bitrate", c.bitrate);
        mlt_properties_set_int(holder.properties(), "realtime", c.realtime);
        MltToolboxWriterSettings settings;
        ASSERT_TRUE(holder.settings(true, settings));
        EXPECT_EQ(settings.bitrate, c.expected) << c.bitrate << " x " << c.realtime;
    }
}

TEST(ToolboxWriterSettings, ContainerFollowsTheExtension)
{
    const struct
    {
        const char *target;
        MltMovieFileType expected;
    } cases[] = {{"/tmp/a.MOV", MltMovieFileType::QuickTimeMovie}, {"/tmp/a.mov", MltMovieFileType::QuickTimeMovie},
                 {"/tmp/a.mp4", MltMovieFileType::MPEG4},          {"/tmp/movie", MltMovieFileType::MPEG4},
                 {"/tmp/x.mov/movie", MltMovieFileType::MPEG4}};
    for (const auto &c : cases) {
        SettingsHolder holder(ProfileShape{}, c.target);
        MltToolboxWriterSettings settings;
        ASSERT_TRUE(holder.settings(true, settings));
        EXPECT_EQ(settings.fileType, c.expected) << c.target;
    }
}

TEST(ToolboxWriterSettings, CodecColourAndDepth)
{
    const struct
    {
        const char *name;
        int h265;
        bool hevcSupported;
        int colorspace;
        int profileDepth;
        int colorDepth; // property; 0 leaves it unset
        uint32_t codec;
        MltEncoderColorSpace colour;
        int depth;
        MltProfileLevel level;
    } cases[] = {
        {"no HEVC here", 1, false, MLT_COLORSPACE_BT2020_HLG, 10, 0, kMltCodecType_H264, MltEncoderColorSpace::ITUR_709,
         8, MltProfileLevel::None},
        {"HLG 10 bit", 1, true, MLT_COLORSPACE_BT2020_HLG, 10, 0, kMltCodecType_HEVC, MltEncoderColorSpace::ITUR_2020,
         10, MltProfileLevel::HEVC_Main10_AutoLevel},
        {"BT.709 10 bit", 1, true, MLT_COLORSPACE_BT709, 10, 0, kMltCodecType_HEVC, MltEncoderColorSpace::ITUR_709, 10,
         MltProfileLevel::HEVC_Main10_AutoLevel},
        {"H.264 asked", 0, true, MLT_COLORSPACE_BT2020_HLG, 10, 0, kMltCodecType_H264, MltEncoderColorSpace::ITUR_709,
         8, MltProfileLevel::None},
        {"depth 12", 1, true, MLT_COLORSPACE_BT709, 8, 12, kMltCodecType_HEVC, MltEncoderColorSpace::ITUR_709, 10,
         MltProfileLevel::HEVC_Main10_AutoLevel},
        {"depth 9", 1, true, MLT_COLORSPACE_BT709, 8, 9, kMltCodecType_HEVC, MltEncoderColorSpace::ITUR_709, 9,
         MltProfileLevel::HEVC_Main10_AutoLevel},
        {"profile depth", 1, true, MLT_COLORSPACE_BT709, 8, 0, kMltCodecType_HEVC, MltEncoderColorSpace::ITUR_709, 8,
         MltProfileLevel::None},
    };
    for (const auto &c : cases) {
        ProfileShape shape;
        shape.colorspace = c.colorspace;
        shape.depth = c.profileDepth;
        SettingsHolder holder(shape);
        mlt_properties_set_int(holder.properties(), "h265", c.h265);
        if (c.colorDepth)
            mlt_properties_set_int(holder.properties(), "color_depth", c.colorDepth);
        MltToolboxWriterSettings settings;
        ASSERT_TRUE(holder.settings(c.hevcSupported, settings)) << c.name;
        EXPECT_EQ(settings.codecType, c.codec) << c.name;
        EXPECT_EQ(settings.colorspace, c.colour) << c.name;
        EXPECT_EQ(settings.colorDepth, c.depth) << c.name;
        EXPECT_EQ(settings.profileLevel, c.level) << c.name;
    }
}

TEST(ToolboxWriterSettings, SoundIsLimitedToWhatAACTakes)
{
    const struct
    {
        int frequency, channels, expectedRate, expectedChannels;
    } cases[] = {{96000, 6, 48000, 2}, {8000, 1, 16000, 1}, {44100, 2, 44100, 2}};
    for (const auto &c : cases) {
        ProfileShape shape;
        shape.frequency = c.frequency;
        shape.channels = c.channels;
        SettingsHolder holder(shape);
        MltToolboxWriterSettings settings;
        ASSERT_TRUE(holder.settings(true, settings));
        EXPECT_EQ(settings.sampleRate, c.expectedRate) << c.frequency;
        EXPECT_EQ(settings.channels, c.expectedChannels) << c.channels;
    }
}

TEST(ToolboxWriterSettings, RefusesWhatCannotBeWritten)
{
    {
        SettingsHolder holder(ProfileShape{}, nullptr);
        MltToolboxWriterSettings settings;
        EXPECT_FALSE(holder.settings(true, settings)) << "no target";
        EXPECT_EQ(MltToolboxWriter::initWithConsumer(holder.consumer()), nullptr);
    }
    ProfileShape empty;
    empty.width = 0;
    SettingsHolder holder(empty);
    MltToolboxWriterSettings settings;
    EXPECT_FALSE(holder.settings(true, settings)) << "pictures without a size";
    mlt_properties_set_int(holder.properties(), "video_off", 1);
    EXPECT_TRUE(holder.settings(true, settings)) << "no pictures wanted";
    EXPECT_EQ(settings.width, 0);
    EXPECT_FALSE(MltToolboxWriterSettings::fromConsumer(nullptr, true, settings));
}

TEST(ToolboxWriter, SphericalDescriptionNamesTheStitchingSoftware)
{
    const std::string xml = MltToolboxWriter::sphericalXml("SeamWeave");
    EXPECT_EQ(xml.rfind("<rdf:SphericalVideo xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"", 0), 0u);
    EXPECT_NE(xml.find("<GSpherical:Spherical>true</GSpherical:Spherical><GSpherical:Stitched>true</GSpherical:Stitched>"
                       "<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>"
                       "<GSpherical:StereoMode>mono</GSpherical:StereoMode>"
                       "<GSpherical:StitchingSoftware>SeamWeave</GSpherical:StitchingSoftware>"
                       "<GSpherical:SourceCount>2</GSpherical:SourceCount></rdf:SphericalVideo>"),
              std::string::npos);
    EXPECT_EQ(xml.find('\n'), std::string::npos);
    const std::string hostile = MltToolboxWriter::sphericalXml("A&B <x>");
    EXPECT_NE(hostile.find(">A&amp;B &lt;x&gt;<"), std::string::npos);

    SettingsHolder holder(ProfileShape{});
    MltToolboxWriterSettings settings;
    ASSERT_TRUE(holder.settings(true, settings));
    EXPECT_EQ(settings.stitchingSoftware, "SeamWeave");
}

// Frames of a colour producer at the profile's positions, for writers driven by hand.
class WriterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile_ = mlt_profile_new();
        profile_->width = 64;
        profile_->height = 48;
        mlt_profile_set_frame_rate(profile_, 30000, 1001);
        consumer_ = static_cast<mlt_consumer>(
            consumer_avasset_init(profile_, mlt_service_consumer_type, "avasset", folder_.path("grid.mov").c_str()));
        mlt_properties_set_int(mlt_consumer_properties(consumer_), "h265", 0);
        colour_ = mlt_factory_producer(profile_, "colour", "green");
    }
    void TearDown() override
    {
        mlt_producer_close(colour_);
        mlt_consumer_close(consumer_);
        mlt_profile_close(profile_);
    }
    mlt_frame nextFrame()
    {
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(colour_), &frame, 0);
        return frame;
    }

    ScratchFolder folder_;
    mlt_profile profile_ = nullptr;
    mlt_consumer consumer_ = nullptr;
    mlt_producer colour_ = nullptr;
};

TEST_F(WriterFixture, FramesLieOnTheFrameGridOfTheProfile)
{
    std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(consumer_);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->videoToolboxEncoder()->config().frameRate, 29) << "29.97 frames per second, truncated";
    EXPECT_EQ(writer->settings().fileType, MltMovieFileType::QuickTimeMovie);
    writer->startRecording();
    ASSERT_TRUE(writer->isRecording());
    constexpr int kCount = 40;
    for (int k = 0; k < kCount; ++k) {
        mlt_frame frame = nextFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(writer->processFrame(frame), 0);
        mlt_frame_close(frame);
    }
    writer->finishRecording();
    EXPECT_FALSE(writer->isRecording());
    EXPECT_EQ(writer->flyingCount(), 0) << "every picture's output came back";
    writer.reset();

    const ProbedMovie movie = probeMovie(folder_.path("grid.mov"));
    ASSERT_EQ(int(movie.pictures.size()), kCount);
    int lastKey = 0;
    for (int k = 0; k < kCount; ++k) {
        EXPECT_NEAR(movie.pictures[k].time - movie.pictures[0].time, k * 1001.0 / 30000.0, 1e-6) << k;
        if (movie.pictures[k].key) {
            EXPECT_LE(k - lastKey, 29) << k;
            lastKey = k;
        }
    }
    EXPECT_GT(lastKey, 0) << "a second key frame within the 40 frames";
}

// A recording started in an orientation plays turned: its track carries the transform, which
// FFmpeg reads back as the display matrix (clockwise turns read as negative angles).
TEST_F(WriterFixture, OrientationBecomesTheTracksDisplayMatrix)
{
    const struct
    {
        int degrees;
        double readBack;
    } kCases[] = {{90, -90}, {180, 180}, {270, 90}, {-90, 90}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.degrees);
        mlt_properties_set(mlt_consumer_properties(consumer_), "target", folder_.path("turned.mp4").c_str());
        std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(consumer_);
        ASSERT_NE(writer, nullptr);
        writer->startRecordingInOrientation(ZKAffineTransform::makeRotation(c.degrees * M_PI / 180));
        ASSERT_TRUE(writer->isRecording());
        for (int k = 0; k < 3; ++k) {
            mlt_frame frame = nextFrame();
            EXPECT_EQ(writer->processFrame(frame), 0);
            mlt_frame_close(frame);
        }
        writer->finishRecording();
        writer.reset();
        const ProbedMovie movie = probeMovie(folder_.path("turned.mp4"));
        ASSERT_TRUE(movie.hasDisplayMatrix);
        EXPECT_NEAR(std::fabs(movie.displayRotation) == 180 ? 180 : movie.displayRotation, c.readBack, 1e-6);
        EXPECT_EQ(movie.width, 64) << "the pictures themselves are stored as they came";
    }
    // Without an orientation the track carries none.
    mlt_properties_set(mlt_consumer_properties(consumer_), "target", folder_.path("upright.mp4").c_str());
    std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(consumer_);
    writer->startRecording();
    mlt_frame frame = nextFrame();
    writer->processFrame(frame);
    mlt_frame_close(frame);
    writer->finishRecording();
    writer.reset();
    EXPECT_FALSE(probeMovie(folder_.path("upright.mp4")).hasDisplayMatrix);
}

TEST_F(WriterFixture, FinishingWhatNeverStartedDoesNothing)
{
    std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(consumer_);
    ASSERT_NE(writer, nullptr);
    std::atomic<int> handled{0};
    writer->finishRecordingWithCompletionHandler([&] { ++handled; });
    writer->cancelRecording();
    writer->startRecording();
    writer->finishRecordingWithCompletionHandler([&] { ++handled; });
    writer->finishRecordingWithCompletionHandler([&] { ++handled; }); // a second finish: nothing
    writer.reset();
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"grid.mov"});
}

TEST_F(WriterFixture, CancelledRecordingLeavesTheTargetAlone)
{
    const std::string target = folder_.path("grid.mov");
    writeFileBytes(target, "older");
    std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(consumer_);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(readFileBytes(target), "older") << "configuring removes nothing";
    writer->startRecording();
    for (int k = 0; k < 3; ++k) {
        mlt_frame frame = nextFrame();
        writer->processFrame(frame);
        mlt_frame_close(frame);
    }
    writer->cancelRecording();
    writer.reset();
    EXPECT_EQ(readFileBytes(target), "older");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"grid.mov"});
}

TEST_F(WriterFixture, MovieMetadataIsWrittenAsQuickTimeKeys)
{
    mlt_properties properties = mlt_consumer_properties(consumer_);
    mlt_properties_set_double(properties, "meta.creation_date", 2082844800.0 + 1700000000.0); // 2023-11-14
    mlt_properties_set(properties, "livephoto_identifier", "4F1C-live");
    std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(consumer_);
    ASSERT_NE(writer, nullptr);
    writer->startRecording();
    for (int k = 0; k < 3; ++k) {
        mlt_frame frame = nextFrame();
        writer->processFrame(frame);
        mlt_frame_close(frame);
    }
    writer->finishRecording();
    writer.reset();

    AVFormatContext *input = nullptr;
    ASSERT_GE(avformat_open_input(&input, folder_.path("grid.mov").c_str(), nullptr, nullptr), 0);
    const AVDictionaryEntry *identifier = av_dict_get(input->metadata, "com.apple.quicktime.content.identifier", nullptr, 0);
    const AVDictionaryEntry *created = av_dict_get(input->metadata, "com.apple.quicktime.creationdate", nullptr, 0);
    ASSERT_NE(identifier, nullptr);
    EXPECT_STREQ(identifier->value, "4F1C-live");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(std::string(created->value).substr(0, 19), "2023-11-14T22:13:20");
    avformat_close_input(&input);
}

TEST(VideoToolboxEncoder, SessionFormatFollowsPixelFormatAndProfileLevel)
{
    const struct
    {
        uint32_t pixelFormat;
        MltProfileLevel level;
        AVPixelFormat expected;
    } cases[] = {
        {kMltPixelFormat_420v, MltProfileLevel::HEVC_Main10_AutoLevel, AV_PIX_FMT_YUV420P10LE},
        {kMltPixelFormat_420v, MltProfileLevel::None, AV_PIX_FMT_YUV420P},
        {kMltPixelFormat_422v, MltProfileLevel::None, AV_PIX_FMT_YUV422P},
        {kMltPixelFormat_444v, MltProfileLevel::HEVC_Main10_AutoLevel, AV_PIX_FMT_YUV444P10LE},
        {kMltPixelFormat_x420, MltProfileLevel::None, AV_PIX_FMT_YUV420P10LE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MltVideoToolboxEncoder::poolFormatFor(c.pixelFormat, c.level), c.expected) << c.pixelFormat;
}

// Encodes pictures and keeps what comes out.
struct Outputs
{
    std::mutex mutex;
    std::vector<std::shared_ptr<AVPacket>> samples;
    int dropped = 0;

    MltVideoToolboxEncoder::OutputHandler handler()
    {
        return [this](int status, uint32_t flags, std::shared_ptr<AVPacket> sample) {
            std::lock_guard<std::mutex> lock(mutex);
            if (status == 0 && sample)
                samples.push_back(std::move(sample));
            else if (flags & kMltEncodeInfo_FrameDropped)
                ++dropped;
        };
    }
};

// The luma of the first decoded picture of the samples.
std::vector<uint8_t> decodedLuma(const MltVideoToolboxEncoder &encoder, const std::vector<std::shared_ptr<AVPacket>> &samples)
{
    AVCodecParameters *parameters = avcodec_parameters_alloc();
    encoder.copyCodecParameters(parameters);
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, parameters);
    avcodec_parameters_free(&parameters);
    std::vector<uint8_t> luma;
    if (avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVFrame *frame = av_frame_alloc();
        for (const auto &sample : samples)
            avcodec_send_packet(decoder, sample.get());
        avcodec_send_packet(decoder, nullptr);
        if (avcodec_receive_frame(decoder, frame) >= 0)
            for (int y = 0; y < frame->height; ++y)
                luma.insert(luma.end(), frame->data[0] + y * frame->linesize[0],
                            frame->data[0] + y * frame->linesize[0] + frame->width);
        av_frame_free(&frame);
    }
    avcodec_free_context(&decoder);
    return luma;
}

TEST(VideoToolboxEncoder, MissingPictureIsEncodedBlackAndASessionIsRebuiltAfterCompletion)
{
    MltVideoEncoderConfig config;
    config.width = 64;
    config.height = 48;
    config.realTime = false;
    MltVideoToolboxEncoder encoder(config);
    ASSERT_TRUE(encoder.hasSession());
    EXPECT_EQ(encoder.pixelBufferPool(), AV_PIX_FMT_YUV420P);

    Outputs outputs;
    ASSERT_TRUE(encoder.encodeImageBuffer(nullptr, TarvoRational{0, 1}, outputs.handler()));
    encoder.completeFrames();
    EXPECT_FALSE(encoder.hasSession());
    ASSERT_EQ(outputs.samples.size(), 1u);
    const std::vector<uint8_t> luma = decodedLuma(encoder, outputs.samples);
    ASSERT_EQ(luma.size(), size_t(64 * 48));
    for (uint8_t value : luma)
        ASSERT_NEAR(value, 16, 2) << "video-range black";

    // The next picture finds no session and makes a new one.
    Outputs more;
    ASSERT_TRUE(encoder.encodeImageBuffer(nullptr, TarvoRational{1, 30}, more.handler()));
    EXPECT_TRUE(encoder.hasSession());
    encoder.completeFrames();
    EXPECT_EQ(more.samples.size(), 1u);
    EXPECT_EQ(encoder.frameCount(), 2);
}

TEST(VideoToolboxEncoder, TenBitHevcSessionTakesTenBitFrames)
{
    MltVideoEncoderConfig config;
    config.codecType = kMltCodecType_HEVC;
    config.width = 64;
    config.height = 48;
    config.profileLevel = MltProfileLevel::HEVC_Main10_AutoLevel;
    config.colorspace = MltEncoderColorSpace::ITUR_2020;
    MltVideoToolboxEncoder encoder(config);
    if (!encoder.hasSession())
        GTEST_SKIP() << "no HEVC encoder here";
    EXPECT_EQ(encoder.pixelBufferPool(), AV_PIX_FMT_YUV420P10LE);
    AVCodecParameters *parameters = avcodec_parameters_alloc();
    ASSERT_TRUE(encoder.copyCodecParameters(parameters));
    EXPECT_EQ(parameters->color_primaries, AVCOL_PRI_BT2020);
    EXPECT_EQ(parameters->color_trc, AVCOL_TRC_ARIB_STD_B67);
    EXPECT_EQ(parameters->color_space, AVCOL_SPC_BT2020_NCL);
    avcodec_parameters_free(&parameters);
}

TEST(PixelTransfer, AFailedConversionLeavesBlackNotWhatTheBufferHeld)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 16;
    frame->height = 16;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::memset(frame->data[plane], 0xAB, size_t(frame->linesize[plane]) * (plane ? 8 : 16));

    MltPixelTransfer transfer(MltEncoderColorSpace::ITUR_709);
    MltImageView unusable; // no format, no size
    EXPECT_LT(transfer.transfer(unusable, frame), 0);
    EXPECT_EQ(frame->data[0][0], 16);
    EXPECT_EQ(frame->data[0][15 * frame->linesize[0] + 15], 16);
    EXPECT_EQ(frame->data[1][0], 128);
    EXPECT_EQ(frame->data[2][7 * frame->linesize[2] + 7], 128);
    EXPECT_EQ(frame->colorspace, AVCOL_SPC_BT709);

    // White RGBA becomes video-range white.
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    MltImageView view;
    view.planes[0] = white.data();
    view.strides[0] = 16 * 4;
    view.format = AV_PIX_FMT_RGBA;
    view.width = 16;
    view.height = 16;
    EXPECT_EQ(transfer.transfer(view, frame), 0);
    EXPECT_NEAR(frame->data[0][5 * frame->linesize[0] + 5], 235, 1);
    EXPECT_NEAR(frame->data[1][0], 128, 1);
    av_frame_free(&frame);
}

struct RenderedFormatCase
{
    const char *name;
    uint32_t pixelFormat; // of the pixel buffer the rendered picture is read into
    AVPixelFormat movie;
};

// One pixel of the colour (0.75, 0.375, 0.125) as the format stores it; the colour the stored
// samples stand for goes to stored.
std::vector<uint8_t> renderedPixel(uint32_t format, double stored[3])
{
    const double colour[3] = {0.75, 0.375, 0.125};
    std::vector<uint8_t> bytes;
    auto put16 = [&bytes](uint16_t value) {
        bytes.push_back(uint8_t(value & 0xff));
        bytes.push_back(uint8_t(value >> 8));
    };
    switch (format) {
    case kMltPixelFormat_32BGRA:
        for (int c : {2, 1, 0})
            bytes.push_back(uint8_t(std::lround(colour[c] * 255)));
        bytes.push_back(255);
        for (int c = 0; c < 3; ++c)
            stored[c] = std::lround(colour[c] * 255) / 255.0;
        break;
    case kMltPixelFormat_64RGBALE:
        for (int c = 0; c < 3; ++c) {
            put16(uint16_t(std::lround(colour[c] * 65535)));
            stored[c] = std::lround(colour[c] * 65535) / 65535.0;
        }
        put16(65535);
        break;
    case kMltPixelFormat_30RGBLEPacked: {
        uint32_t word = 3u << 30;
        for (int c = 0; c < 3; ++c) {
            word |= uint32_t(std::lround(colour[c] * 1023)) << (20 - 10 * c);
            stored[c] = std::lround(colour[c] * 1023) / 1023.0;
        }
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(word >> shift));
        break;
    }
    default: // half floats: 0.75, 0.375, 0.125 and 1 are exact
        for (uint16_t half : {0x3A00, 0x3600, 0x3000, 0x3C00})
            put16(half);
        for (int c = 0; c < 3; ++c)
            stored[c] = colour[c];
        break;
    }
    return bytes;
}

class RenderedFormatTest : public ::testing::TestWithParam<RenderedFormatCase>
{
};

// Every format a rendered picture is read back in reaches the movie as the BT.709 video-range
// Y'CbCr of its colour, formula written out here, within rounding; 8 and 10 bits.
TEST_P(RenderedFormatTest, BecomesTheVideoRangeColourOfItsSamples)
{
    const RenderedFormatCase &c = GetParam();
    constexpr int kSize = 16;
    double rgb[3] = {};
    const std::vector<uint8_t> pixel = renderedPixel(c.pixelFormat, rgb);
    std::vector<uint8_t> picture;
    for (int i = 0; i < kSize * kSize; ++i)
        picture.insert(picture.end(), pixel.begin(), pixel.end());
    const MltImageView view =
        MltPixelTransfer::viewOfPixelBuffer(picture.data(), pixel.size() * kSize, c.pixelFormat, kSize, kSize);

    AVFrame *frame = av_frame_alloc();
    frame->format = c.movie;
    frame->width = kSize;
    frame->height = kSize;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    MltPixelTransfer transfer(MltEncoderColorSpace::ITUR_709);
    ASSERT_EQ(transfer.transfer(view, frame), 0);

    const double luma = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double scale = c.movie == AV_PIX_FMT_YUV420P ? 1 : 4;
    const double expected[3] = {(16 + 219 * luma) * scale, (128 + 224 * (rgb[2] - luma) / 1.8556) * scale,
                                (128 + 224 * (rgb[0] - luma) / 1.5748) * scale};
    for (int plane = 0; plane < 3; ++plane) {
        const uint8_t *row = frame->data[plane] + 3 * frame->linesize[plane];
        const int sample = c.movie == AV_PIX_FMT_YUV420P ? row[3] : reinterpret_cast<const uint16_t *>(row)[3];
        EXPECT_NEAR(sample, expected[plane], 0.6) << "plane " << plane;
    }
    av_frame_free(&frame);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderedFormatTest,
    ::testing::Values(RenderedFormatCase{"bgra_8bit", kMltPixelFormat_32BGRA, AV_PIX_FMT_YUV420P},
                      RenderedFormatCase{"bgra_10bit", kMltPixelFormat_32BGRA, AV_PIX_FMT_YUV420P10LE},
                      RenderedFormatCase{"rgba16_8bit", kMltPixelFormat_64RGBALE, AV_PIX_FMT_YUV420P},
                      RenderedFormatCase{"rgba16_10bit", kMltPixelFormat_64RGBALE, AV_PIX_FMT_YUV420P10LE},
                      RenderedFormatCase{"rgb10_8bit", kMltPixelFormat_30RGBLEPacked, AV_PIX_FMT_YUV420P},
                      RenderedFormatCase{"rgb10_10bit", kMltPixelFormat_30RGBLEPacked, AV_PIX_FMT_YUV420P10LE},
                      RenderedFormatCase{"half_float_8bit", kMltPixelFormat_64RGBAHalf, AV_PIX_FMT_YUV420P},
                      RenderedFormatCase{"half_float_10bit", kMltPixelFormat_64RGBAHalf, AV_PIX_FMT_YUV420P10LE}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
