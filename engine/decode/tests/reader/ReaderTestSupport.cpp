#include "ReaderTestSupport.h"

#include "FFmpegDeleters.h"
#include "TestRemux.h"
#include "base/tarvo_log.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "reader/TarvoReaderConfig.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::mutex LogCapture::mutex_;
std::vector<std::string> LogCapture::lines_;

LogCapture::LogCapture()
{
    clear();
    tarvo_log_set_callback(&LogCapture::collect);
}

LogCapture::~LogCapture()
{
    tarvo_log_set_callback(tarvo_log_default_callback);
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

void LogCapture::collect(int, const char*, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(buffer);
}

int LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int found = 0;
    for (const std::string& line : lines_)
        found += line.find(text) != std::string::npos ? 1 : 0;
    return found;
}

std::vector<int64_t> LogCapture::decodedPts() const
{
    static const std::string kMarker = "[Reader] current frame pts: ";
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int64_t> values;
    for (const std::string& line : lines_) {
        const size_t at = line.find(kMarker);
        if (at != std::string::npos)
            values.push_back(std::stoll(line.substr(at + kMarker.size())));
    }
    return values;
}

namespace {

using ffmpeg::CodecContextPtr;
using ffmpeg::FormatContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

constexpr int kRate = 48000;

std::string failure(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

struct AudioClip
{
    const AudioClipSpec& spec;
    AVFormatContext* out = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    int packetIndex = 0;

    int writeAvailable()
    {
        PacketPtr packet(av_packet_alloc());
        int ret;
        while ((ret = avcodec_receive_packet(encoder, packet.get())) == 0) {
            int64_t shift = spec.startSamples;
            if (spec.shiftFrom >= 0 && packetIndex >= spec.shiftFrom)
                shift += spec.shiftSamples;
            ++packetIndex;
            packet->pts += shift;
            packet->dts += shift;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((ret = av_interleaved_write_frame(out, packet.get())) < 0)
                return ret;
        }
        return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
    }

    int encode()
    {
        FramePtr frame(av_frame_alloc());
        for (int i = 0; i < spec.packets; ++i) {
            av_frame_unref(frame.get());
            frame->format = encoder->sample_fmt;
            frame->sample_rate = kRate;
            frame->nb_samples = encoder->frame_size;
            av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
            int ret = av_frame_get_buffer(frame.get(), 0);
            if (ret < 0)
                return ret;
            for (int c = 0; c < 2; ++c) {
                auto* samples = reinterpret_cast<float*>(frame->data[c]);
                for (int s = 0; s < frame->nb_samples; ++s) {
                    const int64_t n = int64_t(i) * frame->nb_samples + s;
                    samples[s] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * double(n) / kRate));
                }
            }
            frame->pts = int64_t(i) * frame->nb_samples;
            if ((ret = avcodec_send_frame(encoder, frame.get())) < 0 || (ret = writeAvailable()) < 0)
                return ret;
        }
        const int ret = avcodec_send_frame(encoder, nullptr);
        return ret < 0 ? ret : writeAvailable();
    }
};

} // namespace

std::string writeAudioClip(const std::string& path, const AudioClipSpec& spec)
{
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str());
    if (ret < 0)
        return failure("output", ret);
    FormatContextPtr out(raw);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    CodecContextPtr encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder)
        return "no AAC encoder";
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = kRate;
    av_channel_layout_default(&encoder->ch_layout, 2);
    encoder->bit_rate = 96000;
    encoder->time_base = AVRational{1, kRate};
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((ret = avcodec_open2(encoder.get(), codec, nullptr)) < 0)
        return failure("avcodec_open2", ret);
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    if (!stream)
        return "no stream";
    stream->time_base = encoder->time_base;
    if ((ret = avcodec_parameters_from_context(stream->codecpar, encoder.get())) < 0)
        return failure("parameters", ret);
    if ((ret = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return failure("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return failure("header", ret);
    AudioClip clip{spec, out.get(), stream, encoder.get()};
    if ((ret = clip.encode()) < 0)
        return failure("encoding", ret);
    if ((ret = av_write_trailer(out.get())) < 0)
        return failure("trailer", ret);
    return {};
}

std::string remuxWithHole(const std::string& source, const std::string& target, int from, TarvoRational shift)
{
    int64_t ticks = 0;
    {
        AVFormatContext* raw = nullptr;
        const int ret = avformat_open_input(&raw, source.c_str(), nullptr, nullptr);
        if (ret < 0)
            return failure("open", ret);
        FormatContextPtr in(raw);
        if (in->nb_streams != 1)
            return "one stream expected";
        const AVRational inBase = in->streams[0]->time_base;
        ticks = tarvo_rescale_q2i(shift, TarvoRational{inBase.num, inBase.den}, TarvoRoundNearest);
    }
    bool moving = false;
    return TestRemux::copy(source, target, [&](int index, AVPacket* packet) {
        moving = moving || (index >= from && (packet->flags & AV_PKT_FLAG_KEY));
        if (moving) {
            packet->pts += ticks;
            packet->dts += ticks;
        }
    });
}

std::unique_ptr<TarvoStreamReader> openReader(const std::string& path, bool audio, const tarvo::Bundle& config)
{
    auto reader = std::make_unique<TarvoStreamReader>();
    tarvo::Bundle copy(config);
    if (!copy.Contains(TarvoReaderConfig::kOutputColorDepth) && !audio)
        copy.SetInt(TarvoReaderConfig::kOutputColorDepth, 8);
    reader->setReaderConfig(&copy);
    EXPECT_GE(reader->openDemuxer(path), 0) << path;
    EXPECT_EQ(audio ? reader->selectDefaultAudioTrack() : reader->selectDefaultVideoTrack(), 0) << path;
    EXPECT_EQ(reader->initDecoder(), 0) << path;
    return reader;
}

TarvoRational seconds(int64_t num, int32_t den)
{
    return tarvo_rational_make(num, den);
}

bool isSilent(const std::shared_ptr<TarvoFrameBase>& frame)
{
    auto* audio = dynamic_cast<TarvoFFAudioFrame*>(frame.get());
    if (audio == nullptr || audio->avFrame() == nullptr)
        return false;
    const AVFrame* av = audio->avFrame();
    const int planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(av->format));
    const int channels = av->ch_layout.nb_channels;
    const int planes = planar ? channels : 1;
    const int bytes = av->nb_samples * av_get_bytes_per_sample(static_cast<AVSampleFormat>(av->format)) *
                      (planar ? 1 : channels);
    for (int p = 0; p < planes; ++p)
        for (int b = 0; b < bytes; ++b)
            if (av->extended_data[p][b] != 0)
                return false;
    return true;
}
