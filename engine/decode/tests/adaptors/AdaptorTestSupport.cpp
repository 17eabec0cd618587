#include "AdaptorTestSupport.h"

#include "TestClips.h"

#include "Timeremapping.h"
#include "adaptors/TimeremappingProperty.h"
#include "base/tarvo_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class AdaptorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { startTestEngine(TARVO_LOG_LEVEL_DEBUG); }
    void TearDown() override { stopTestEngine(); }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new AdaptorEnvironment);

std::string describe(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

} // namespace

TestProducer::TestProducer(int frameTicks, int frequency, int channels)
{
    profile_ = mlt_profile_new();
    mlt_profile_set_frame_rate(profile_, 30000, frameTicks);
    profile_->width = 64;
    profile_->height = 64;
    profile_->frequency = frequency;
    profile_->channels = channels;
    profile_->audio_format = mlt_audio_s16;
    profile_->color_depth = 8;
    profile_->colorspace = 0x010101;
    producer_ = mlt_producer_new(profile_);
    remapping_ = std::make_shared<Timeremapping>();
    TimeremappingProperty::set(properties(), remapping_);
}

TestProducer::~TestProducer()
{
    mlt_producer_close(producer_);
    mlt_profile_close(profile_);
}

mlt_properties TestProducer::properties() const
{
    return mlt_producer_properties(producer_);
}

void TestProducer::setSpeed(double speed)
{
    mlt_properties_set_double(properties(), "speed", speed);
    std::lock_guard<Timeremapping> lock(*remapping_);
    remapping_->reset_speed(producer_);
}

int16_t pcmSample(int64_t index, int channel)
{
    return static_cast<int16_t>(((index * 7 + channel * 5003) % 30011) - 15005);
}

std::string writePcmClip(const std::string& path, int sampleRate, int channels, int64_t samples)
{
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, "mov", path.c_str());
    if (ret < 0 || raw == nullptr)
        return describe("avformat_alloc_output_context2", ret);
    auto closeOutput = [](AVFormatContext* context) {
        if (context->pb != nullptr)
            avio_closep(&context->pb);
        avformat_free_context(context);
    };
    std::unique_ptr<AVFormatContext, decltype(closeOutput)> output(raw, closeOutput);
    AVStream* stream = avformat_new_stream(raw, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = sampleRate;
    stream->codecpar->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&stream->codecpar->ch_layout, channels);
    stream->codecpar->block_align = channels * 2;
    stream->codecpar->bits_per_coded_sample = 16;
    stream->time_base = AVRational{1, sampleRate};
    if ((ret = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describe("avio_open", ret);
    if ((ret = avformat_write_header(raw, nullptr)) < 0)
        return describe("avformat_write_header", ret);
    constexpr int64_t kChunk = 1024;
    std::vector<int16_t> block;
    for (int64_t start = 0; start < samples && ret >= 0; start += kChunk) {
        const int64_t count = std::min(kChunk, samples - start);
        block.resize(static_cast<size_t>(count * channels));
        for (int64_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                block[static_cast<size_t>(i * channels + c)] = pcmSample(start + i, c);
        AVPacket* packet = av_packet_alloc();
        av_new_packet(packet, static_cast<int>(block.size() * 2));
        std::memcpy(packet->data, block.data(), block.size() * 2);
        packet->pts = packet->dts = start;
        packet->duration = count;
        packet->stream_index = stream->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        ret = av_interleaved_write_frame(raw, packet);
        av_packet_free(&packet);
    }
    if (ret < 0)
        return describe("av_interleaved_write_frame", ret);
    if ((ret = av_write_trailer(raw)) < 0)
        return describe("av_write_trailer", ret);
    return "";
}

std::string pcmClip()
{
    static const std::string path = [] {
        const std::string file = TestClips::scratch("pcm.mov");
        EXPECT_EQ(writePcmClip(file, 48000, 2, 4 * 48000), "");
        return file;
    }();
    return path;
}
