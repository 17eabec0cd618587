#include "xplat_clip_writer_test.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <memory>

namespace {

struct CodecFree
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct OutputFree
{
    void operator()(AVFormatContext* context) const
    {
        if (context->pb != nullptr)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct Track
{
    CodecPtr encoder;
    AVStream* stream = nullptr;
};

std::string describe(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

int drain(AVFormatContext* output, Track& track, const AVFrame* frame)
{
    int ret = avcodec_send_frame(track.encoder.get(), frame);
    if (ret < 0)
        return ret;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    while ((ret = avcodec_receive_packet(track.encoder.get(), packet.get())) == 0) {
        av_packet_rescale_ts(packet.get(), track.encoder->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        if ((ret = av_interleaved_write_frame(output, packet.get())) < 0)
            return ret;
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}

std::string openVideo(AVFormatContext* output, const XplatClipSpec& spec, Track& track)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr)
        return "no libx264 encoder";
    track.encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* enc = track.encoder.get();
    enc->width = spec.width;
    enc->height = spec.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, spec.frameRate};
    enc->framerate = AVRational{spec.frameRate, 1};
    enc->gop_size = 15;
    enc->max_b_frames = 2;
    av_opt_set(enc->priv_data, "preset", "ultrafast", 0);
    if (spec.disposableBFrames)
        av_opt_set(enc->priv_data, "x264-params", "b-pyramid=none", 0);
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int ret = avcodec_open2(enc, codec, nullptr); ret < 0)
        return describe("open video encoder", ret);
    track.stream = avformat_new_stream(output, nullptr);
    track.stream->time_base = enc->time_base;
    avcodec_parameters_from_context(track.stream->codecpar, enc);
    return "";
}

std::string openAudio(AVFormatContext* output, const XplatClipSpec& spec, Track& track)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr)
        return "no AAC encoder";
    track.encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* enc = track.encoder.get();
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = spec.sampleRate;
    enc->bit_rate = 192000;
    av_channel_layout_default(&enc->ch_layout, 2);
    enc->time_base = AVRational{1, spec.sampleRate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int ret = avcodec_open2(enc, codec, nullptr); ret < 0)
        return describe("open audio encoder", ret);
    track.stream = avformat_new_stream(output, nullptr);
    track.stream->time_base = enc->time_base;
    avcodec_parameters_from_context(track.stream->codecpar, enc);
    return "";
}

FramePtr greyFrame(const XplatClipSpec& spec, int index)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = spec.width;
    frame->height = spec.height;
    av_frame_get_buffer(frame.get(), 0);
    for (int y = 0; y < spec.height; ++y)
        std::fill_n(frame->data[0] + y * frame->linesize[0], spec.width, uint8_t(xplatGreyLevel(index)));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < spec.height / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], spec.width / 2, uint8_t(128));
    frame->pts = index;
    return frame;
}

FramePtr toneFrame(const Track& track, int64_t first, int count)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = count;
    frame->sample_rate = track.encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &track.encoder->ch_layout);
    av_frame_get_buffer(frame.get(), 0);
    for (int channel = 0; channel < 2; ++channel) {
        auto* samples = reinterpret_cast<float*>(frame->data[channel]);
        for (int i = 0; i < count; ++i)
            samples[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(first + i) / frame->sample_rate));
    }
    frame->pts = first;
    return frame;
}

} // namespace

int xplatGreyLevel(int frame)
{
    return 20 + 4 * frame;
}

std::string writeXplatGreyClip(const std::string& path, const XplatClipSpec& spec)
{
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str());
    if (ret < 0 || raw == nullptr)
        return describe("avformat_alloc_output_context2", ret);
    std::unique_ptr<AVFormatContext, OutputFree> output(raw);
    Track video;
    Track audio;
    if (spec.video)
        if (std::string error = openVideo(raw, spec, video); !error.empty())
            return error;
    if (spec.audio)
        if (std::string error = openAudio(raw, spec, audio); !error.empty())
            return error;
    if ((ret = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describe("avio_open", ret);
    if ((ret = avformat_write_header(raw, nullptr)) < 0)
        return describe("avformat_write_header", ret);

    const int64_t totalSamples = int64_t(spec.frames) * spec.sampleRate / spec.frameRate;
    int64_t written = 0;
    for (int i = 0; i < spec.frames; ++i) {
        if (spec.video) {
            FramePtr picture = greyFrame(spec, i);
            if ((ret = drain(raw, video, picture.get())) < 0)
                return describe("encode video", ret);
        }
        const int64_t until = int64_t(i + 1) * spec.sampleRate / spec.frameRate;
        while (spec.audio && written + audio.encoder->frame_size <= until) {
            FramePtr sound = toneFrame(audio, written, audio.encoder->frame_size);
            if ((ret = drain(raw, audio, sound.get())) < 0)
                return describe("encode audio", ret);
            written += audio.encoder->frame_size;
        }
    }
    if (spec.audio && written < totalSamples) {
        FramePtr sound = toneFrame(audio, written, int(totalSamples - written));
        if ((ret = drain(raw, audio, sound.get())) < 0)
            return describe("encode audio", ret);
    }
    if (spec.video && (ret = drain(raw, video, nullptr)) < 0)
        return describe("flush video", ret);
    if (spec.audio && (ret = drain(raw, audio, nullptr)) < 0)
        return describe("flush audio", ret);
    if ((ret = av_write_trailer(raw)) < 0)
        return describe("av_write_trailer", ret);
    return "";
}
