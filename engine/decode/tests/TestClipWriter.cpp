#include "TestClipWriter.h"

#include "FFmpegDeleters.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <vector>

using ffmpeg::CodecContextPtr;
using ffmpeg::FormatContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

namespace {

struct Track
{
    AVStream* stream = nullptr;
    CodecContextPtr encoder; // null for the metadata track
};

std::string describe(const std::string& what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return what + ": " + text;
}

const AVCodec* videoEncoder()
{
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264"))
        return x264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

CodecContextPtr makeVideoEncoder(const TestClipSpec& spec)
{
    const AVCodec* codec = videoEncoder();
    CodecContextPtr ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!ctx)
        return nullptr;
    ctx->width = spec.width;
    ctx->height = spec.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, spec.frameRate};
    ctx->framerate = AVRational{spec.frameRate, 1};
    ctx->gop_size = 10;
    ctx->max_b_frames = 2; // decode order then differs from presentation order
    ctx->thread_count = 1;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    return ctx;
}

CodecContextPtr makeAudioEncoder(const TestClipSpec& spec)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    CodecContextPtr ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!ctx)
        return nullptr;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->sample_rate = spec.sampleRate;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->bit_rate = 64000;
    ctx->time_base = AVRational{1, spec.sampleRate};
    return ctx;
}

int writePackets(AVFormatContext* out, Track& track, AVFrame* frame)
{
    int ret = avcodec_send_frame(track.encoder.get(), frame);
    if (ret < 0)
        return ret;
    PacketPtr packet(av_packet_alloc());
    while ((ret = avcodec_receive_packet(track.encoder.get(), packet.get())) == 0) {
        // Without a duration the MP4 edit list would end before the last frame.
        if (packet->duration == 0 && track.encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        av_packet_rescale_ts(packet.get(), track.encoder->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        if ((ret = av_interleaved_write_frame(out, packet.get())) < 0)
            return ret;
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}

int writeVideo(AVFormatContext* out, Track& track, const TestClipSpec& spec)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = spec.width;
    frame->height = spec.height;
    int ret = av_frame_get_buffer(frame.get(), 0);
    for (int i = 0; ret >= 0 && i < spec.videoFrames; ++i) {
        if ((ret = av_frame_make_writable(frame.get())) < 0)
            break;
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x + y + 3 * i);
        for (int y = 0; y < spec.height / 2; ++y)
            for (int x = 0; x < spec.width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(128 + i);
                frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(64 + y);
            }
        frame->pts = i;
        ret = writePackets(out, track, frame.get());
    }
    return ret < 0 ? ret : writePackets(out, track, nullptr);
}

int writeAudio(AVFormatContext* out, Track& track, const TestClipSpec& spec, double toneHz)
{
    AVCodecContext* enc = track.encoder.get();
    FramePtr frame(av_frame_alloc());
    int ret = 0;
    for (int written = 0; ret >= 0 && written < spec.audioSamples;) {
        const int count = std::min(enc->frame_size, spec.audioSamples - written);
        av_frame_unref(frame.get());
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        frame->nb_samples = count;
        av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        if ((ret = av_frame_get_buffer(frame.get(), 0)) < 0)
            break;
        for (int c = 0; c < enc->ch_layout.nb_channels; ++c) {
            float* samples = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < count; ++i)
                samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * toneHz * (written + i) / spec.sampleRate));
        }
        frame->pts = written;
        written += count;
        ret = writePackets(out, track, frame.get());
    }
    return ret < 0 ? ret : writePackets(out, track, nullptr);
}

int writeMetadataSample(AVFormatContext* out, Track& track)
{
    static const uint8_t kSample[] = {0, 4, 'q', 'e', 'l', 't'};
    PacketPtr packet(av_packet_alloc());
    int ret = av_new_packet(packet.get(), sizeof kSample);
    if (ret < 0)
        return ret;
    std::copy(std::begin(kSample), std::end(kSample), packet->data);
    packet->pts = packet->dts = 0;
    packet->duration = av_rescale_q(1, AVRational{1, 1}, track.stream->time_base);
    packet->stream_index = track.stream->index;
    return av_interleaved_write_frame(out, packet.get());
}

std::string addTrack(AVFormatContext* out, char kind, const TestClipSpec& spec, std::vector<Track>& tracks)
{
    Track track;
    track.stream = avformat_new_stream(out, nullptr);
    if (!track.stream)
        return "no stream";
    if (kind == 'm') {
        // Stands in for the cameras' metadata track: what matters is its codec tag.
        track.stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        track.stream->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
        track.stream->codecpar->codec_tag = MKTAG('p', 'z', 'r', 'x');
        track.stream->time_base = AVRational{1, 1000};
        out->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        tracks.push_back(std::move(track));
        return {};
    }
    track.encoder = kind == 'v' ? makeVideoEncoder(spec) : makeAudioEncoder(spec);
    if (!track.encoder)
        return std::string("no encoder for ") + kind;
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        track.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(track.encoder.get(), track.encoder->codec, nullptr);
    if (ret < 0)
        return describe("avcodec_open2", ret);
    track.stream->time_base = track.encoder->time_base;
    if ((ret = avcodec_parameters_from_context(track.stream->codecpar, track.encoder.get())) < 0)
        return describe("avcodec_parameters_from_context", ret);
    tracks.push_back(std::move(track));
    return {};
}

} // namespace

std::string TestClipWriter::write(const std::string& path, const TestClipSpec& spec)
{
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str());
    if (ret < 0)
        return describe("avformat_alloc_output_context2", ret);
    FormatContextPtr out(raw);
    std::vector<Track> tracks;
    for (char kind : spec.streams)
        if (std::string error = addTrack(out.get(), kind, spec, tracks); !error.empty())
            return error;
    if ((ret = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describe("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return describe("avformat_write_header", ret);
    size_t audioStreams = 0;
    for (size_t i = 0; i < tracks.size() && ret >= 0; ++i) {
        const char kind = spec.streams[i];
        if (kind == 'a') {
            const size_t index = audioStreams++;
            ret = writeAudio(out.get(), tracks[i], spec, index < spec.toneHz.size() ? spec.toneHz[index] : 440.0);
        } else {
            ret = kind == 'v' ? writeVideo(out.get(), tracks[i], spec) : writeMetadataSample(out.get(), tracks[i]);
        }
    }
    if (ret < 0)
        return describe("encoding", ret);
    if ((ret = av_write_trailer(out.get())) < 0)
        return describe("av_write_trailer", ret);
    return {};
}
