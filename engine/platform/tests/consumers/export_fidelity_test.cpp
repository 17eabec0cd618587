// What an export loses of its source beyond the encoder: clips of grain in every source layout
// (8 and 10 bits, 4:2:0 and 4:2:2, limited and full range), stored losslessly, exported through
// "loader" and "avasset" at a bit rate that leaves the encoder almost nothing to drop, and read
// back with FFmpeg. Every sample must match FFmpeg's decode of the source, brought to the
// movie's layout with the formulas written out below, within a level or so: a blurring chroma
// filter, a wrong matrix or range, rounding on the way or a picture the writer cannot read all
// show as larger errors.
#include "../writers/MovieProbe.h"

#include "MltPlatformUtils.h"
#include "mlt_consumer.h"
#include "mlt_factory.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr int kFps = 30;
constexpr int kFrames = 6;
// About 20 bits per pixel and picture: the encoder keeps almost every sample.
constexpr int64_t kBitrate = 80000000;

enum class Content
{
    // Every sample its own value, chroma independent of its neighbours, all colours inside the
    // RGB gamut so that no conversion has to clip them.
    Grain,
    // Flat pictures whose 10-bit levels lie between the 8-bit steps, which the encoder keeps
    // exactly: what the 10 bits carry on top of 8 must arrive.
    FlatBetweenSteps,
    // Flat luma between the 8-bit steps under a chroma checker of one-sample detail: each chroma
    // sample differs from its neighbours by 80 levels. The encoder keeps so regular a pattern; a
    // chroma filter that reaches a neighbouring sample or chroma sited half a pixel off moves
    // every sample by tens of levels, and levels rounded through 8 bits show in the luma.
    DetailBetweenSteps,
};

struct Layout
{
    const char *name;
    AVPixelFormat source;
    bool fullRange;
    int exportDepth; // 8: H.264 at 8 bits; 10: HEVC at 10 bits
    Content content;
};

class Grain
{
public:
    int next(int low, int high)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + int((state_ >> 33) % uint64_t(high - low + 1));
    }

private:
    uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

// Odd 10-bit levels, so none is an 8-bit step; from dark to bright, tinted, inside the gamut.
int flatLevel(int plane, int picture)
{
    static const int kStart[3] = {201, 461, 563};
    static const int kStep[3] = {120, 22, -22};
    return kStart[plane] + kStep[plane] * picture;
}

// Odd 10-bit levels around mid-grey and a light tint, the chroma swinging by even amounts from
// sample to sample: every pixel stays inside the RGB gamut.
int detailLevel(int plane, int picture, int x, int y)
{
    static const int kStart[3] = {461, 461, 563};
    static const int kStep[3] = {40, 22, -22};
    static const int kSwing[3] = {0, 40, -40};
    const int sign = (x + y) % 2 == 0 ? 1 : -1;
    return kStart[plane] + kStep[plane] * picture + sign * kSwing[plane];
}

int contentLevel(const Layout &layout, int plane, int picture, int x, int y, Grain &grain, int low, int high)
{
    switch (layout.content) {
    case Content::Grain:
        return grain.next(low, high);
    case Content::FlatBetweenSteps:
        return flatLevel(plane, picture);
    case Content::DetailBetweenSteps:
        return detailLevel(plane, picture, x, y);
    }
    return 0;
}

void paint(AVFrame *frame, const Layout &layout, int picture, Grain &grain)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(layout.source);
    const bool deep = descriptor->comp[0].depth > 8;
    const int scale = deep ? 4 : 1;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? kWidth : AV_CEIL_RSHIFT(kWidth, descriptor->log2_chroma_w);
        const int height = plane == 0 ? kHeight : AV_CEIL_RSHIFT(kHeight, descriptor->log2_chroma_h);
        const int low = (plane == 0 ? (layout.fullRange ? 50 : 60) : 104) * scale;
        const int high = (plane == 0 ? (layout.fullRange ? 205 : 190) : 152) * scale;
        for (int y = 0; y < height; ++y) {
            uint8_t *row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < width; ++x) {
                const int value = contentLevel(layout, plane, picture, x, y, grain, low, high);
                if (deep)
                    reinterpret_cast<uint16_t *>(row)[x] = uint16_t(value);
                else
                    row[x] = uint8_t(value);
            }
        }
    }
}

// A lossless H.264 clip of grain; empty on success.
std::string writeSource(const std::string &path, const Layout &layout)
{
    AVFormatContext *output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, nullptr, path.c_str()) < 0)
        return "no output";
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext *encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVStream *stream = avformat_new_stream(output, nullptr);
    std::string error;
    if (!encoder || !stream) {
        error = "no encoder";
    } else {
        encoder->width = kWidth;
        encoder->height = kHeight;
        encoder->pix_fmt = layout.source;
        encoder->time_base = AVRational{1, kFps};
        encoder->framerate = AVRational{kFps, 1};
        encoder->color_range = layout.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
        av_opt_set(encoder->priv_data, "qp", "0", 0);
        if (avcodec_open2(encoder, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(stream->codecpar, encoder) < 0)
            error = "encoder refused the layout";
    }
    stream->time_base = encoder ? encoder->time_base : AVRational{1, kFps};
    if (error.empty() && (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
                          avformat_write_header(output, nullptr) < 0))
        error = "cannot write " + path;
    AVPacket *packet = av_packet_alloc();
    Grain grain;
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            packet->duration = 1; // one picture: the last one counts into the clip's length too
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(output, packet);
        }
    };
    for (int k = 0; error.empty() && k < kFrames; ++k) {
        ProbedFrame frame(av_frame_alloc());
        frame->format = layout.source;
        frame->width = kWidth;
        frame->height = kHeight;
        av_frame_get_buffer(frame.get(), 0);
        paint(frame.get(), layout, k, grain);
        frame->pts = k;
        avcodec_send_frame(encoder, frame.get());
        drain();
    }
    if (error.empty()) {
        avcodec_send_frame(encoder, nullptr);
        drain();
        av_write_trailer(output);
    }
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    return error;
}

int sampleAt(const AVFrame *frame, int plane, int x, int y)
{
    const uint8_t *row = frame->data[plane] + y * frame->linesize[plane];
    const bool deep = av_pix_fmt_desc_get(AVPixelFormat(frame->format))->comp[0].depth > 8;
    return deep ? reinterpret_cast<const uint16_t *>(row)[x] : row[x];
}

// The source's sample for (x, y) of a movie plane, in the movie's depth and range: 4:2:2 chroma
// becomes the mean of the two rows a 4:2:0 sample covers; full range is scaled into video range;
// 10 bits go to 8 by a quarter.
double expectedSample(const AVFrame *source, const Layout &layout, int plane, int x, int y)
{
    const bool vertical422 = plane > 0 && av_pix_fmt_desc_get(layout.source)->log2_chroma_h == 0;
    double value = vertical422 ? (sampleAt(source, plane, x, 2 * y) + sampleAt(source, plane, x, 2 * y + 1)) / 2.0
                               : sampleAt(source, plane, x, y);
    const bool deep = av_pix_fmt_desc_get(layout.source)->comp[0].depth > 8;
    if (deep && layout.exportDepth == 8)
        value /= 4;
    if (layout.fullRange)
        value = plane == 0 ? 16 + value * 219.0 / 255.0 : 128 + (value - 128) * 224.0 / 255.0;
    return value;
}

struct PlaneErrors
{
    double luma = 0;
    double chroma = 0;
};

PlaneErrors meanErrors(const AVFrame *movie, const AVFrame *source, const Layout &layout)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(movie->format));
    double sums[3] = {};
    int counts[3] = {};
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? kWidth : AV_CEIL_RSHIFT(kWidth, descriptor->log2_chroma_w);
        const int height = plane == 0 ? kHeight : AV_CEIL_RSHIFT(kHeight, descriptor->log2_chroma_h);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                sums[plane] += std::fabs(sampleAt(movie, plane, x, y) - expectedSample(source, layout, plane, x, y));
                ++counts[plane];
            }
    }
    return {sums[0] / counts[0], (sums[1] + sums[2]) / (counts[1] + counts[2])};
}

// The clip exported through "loader" and "avasset"; empty on success.
std::string exportClip(const std::string &source, const std::string &target, const Layout &layout)
{
    mlt_profile profile = mlt_profile_new();
    profile->width = kWidth;
    profile->height = kHeight;
    mlt_profile_set_frame_rate(profile, kFps * 1000, 1000);
    profile->colorspace = 0x010101;
    profile->color_depth = layout.exportDepth;
    std::string error;
    mlt_producer producer = mlt_factory_producer(profile, "loader", source.c_str());
    mlt_consumer consumer = mlt_factory_consumer(profile, "avasset", target.c_str());
    if (!producer || !consumer) {
        error = "no producer or consumer";
    } else {
        mlt_properties properties = mlt_consumer_properties(consumer);
        mlt_properties_set_int(properties, "h265", layout.exportDepth > 8 ? 1 : 0);
        mlt_properties_set_int(properties, "color_depth", layout.exportDepth);
        mlt_properties_set_int64(properties, "bitrate", kBitrate);
        mlt_properties_set_int(properties, "audio_off", 1);
        mlt_consumer_connect(consumer, mlt_producer_service(producer));
        if (mlt_consumer_start(consumer) != 0)
            error = "the export did not start";
        const auto began = std::chrono::steady_clock::now();
        while (error.empty() && !mlt_consumer_is_stopped(consumer)) {
            if (std::chrono::steady_clock::now() - began > std::chrono::minutes(3))
                error = "the export did not end";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (error.empty() && mlt_properties_get_data(properties, "error", nullptr))
            error = static_cast<const char *>(mlt_properties_get_data(properties, "error", nullptr));
    }
    if (consumer)
        mlt_consumer_close(consumer);
    if (producer)
        mlt_producer_close(producer);
    mlt_profile_close(profile);
    return error;
}

class ExportFidelityTest : public ::testing::TestWithParam<Layout>
{
protected:
    ScratchFolder folder_;
};

TEST_P(ExportFidelityTest, EverySampleMatchesTheSource)
{
    const Layout &layout = GetParam();
    if (layout.exportDepth > 8 && !MLTSupportHEVCEncoder())
        GTEST_SKIP() << "no HEVC encoder here";
    const std::string source = folder_.path("source.mp4");
    const std::string movie = folder_.path("export.mp4");
    ASSERT_EQ(writeSource(source, layout), "");
    ASSERT_EQ(exportClip(source, movie, layout), "");

    const ProbedMovie probed = probeMovie(movie);
    EXPECT_EQ(probed.pixelFormat, layout.exportDepth > 8 ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P);
    const std::vector<ProbedFrame> expected = decodePictures(source);
    const std::vector<ProbedFrame> exported = decodePictures(movie);
    ASSERT_EQ(expected.size(), size_t(kFrames));
    ASSERT_EQ(exported.size(), size_t(kFrames));
    // In the movie's own levels. Rounding alone stays below one half; a blurring chroma filter
    // on grain, or a deep picture cut to 8 bits, gives well over one.
    for (int k = 0; k < kFrames; ++k) {
        const PlaneErrors errors = meanErrors(exported[size_t(k)].get(), expected[size_t(k)].get(), layout);
        EXPECT_LE(errors.luma, 0.6) << "picture " << k;
        EXPECT_LE(errors.chroma, 0.6) << "picture " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExportFidelityTest,
                         ::testing::Values(
                             Layout{"h264_8bit_420", AV_PIX_FMT_YUV420P, false, 8, Content::Grain},
                             Layout{"h264_10bit_420", AV_PIX_FMT_YUV420P10LE, false, 8, Content::Grain},
                             Layout{"h264_8bit_422", AV_PIX_FMT_YUV422P, false, 8, Content::Grain},
                             Layout{"h264_8bit_420_full_range", AV_PIX_FMT_YUV420P, true, 8, Content::Grain},
                             Layout{"h264_10bit_420_to_10bit", AV_PIX_FMT_YUV420P10LE, false, 10,
                                    Content::FlatBetweenSteps},
                             Layout{"h264_10bit_420_detail_to_10bit", AV_PIX_FMT_YUV420P10LE, false, 10,
                                    Content::DetailBetweenSteps}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
