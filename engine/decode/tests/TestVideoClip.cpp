#include "TestVideoClip.h"

#include "FFmpegDeleters.h"
#include "TestAvError.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

using ffmpeg::CodecContextPtr;
using ffmpeg::FormatContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

namespace {

int writePackets(AVFormatContext *out, AVCodecContext *encoder, AVStream *stream, AVFrame *frame)
{
    int ret = avcodec_send_frame(encoder, frame);
    PacketPtr packet(av_packet_alloc());
    while (ret >= 0 && (ret = avcodec_receive_packet(encoder, packet.get())) == 0) {
        // Without durations the MP4 writer's edit list would leave out the last picture.
        if (packet->duration == 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ret = av_interleaved_write_frame(out, packet.get());
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}

// Writes a sample of 8-bit meaning into a plane; deeper formats get it scaled to their depth.
void put(AVFrame *frame, int plane, int x, int y, int value, bool wide)
{
    if (wide)
        reinterpret_cast<uint16_t *>(frame->data[plane] + y * frame->linesize[plane])[x] = uint16_t(value << 2);
    else
        frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(value);
}

// A moving diagonal ramp with slowly changing chroma: every picture differs.
void paintRamp(AVFrame *frame, int index, int chromaWidth, int chromaHeight, bool wide)
{
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x)
            put(frame, 0, x, y, 16 + ((x * 3 + y * 2 + index * 7) % 200), wide);
    for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            put(frame, 1, x, y, 96 + ((x + index * 3) % 64), wide);
            put(frame, 2, x, y, 160 - ((y + index * 2) % 64), wide);
        }
}

// Luma rising from 20 to about 225 across the picture, blue-difference chroma from 70 to 186 left
// to right, red-difference chroma from 186 to 70 top to bottom; each picture a little brighter
// and bluer, without any edge.
void paintSmooth(AVFrame *frame, int index, int chromaWidth, int chromaHeight, bool wide)
{
    const int w = frame->width, h = frame->height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(frame, 0, x, y, std::min(20 + x * 150 / w + y * 55 / h + index, 235), wide);
    for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            put(frame, 1, x, y, std::min(70 + x * 116 / chromaWidth + index, 200), wide);
            put(frame, 2, x, y, 186 - y * 116 / chromaHeight, wide);
        }
}

// Luma from 82 to about 180 (so that no colour below leaves the RGB gamut); chroma 128 +- 24
// alternating from sample to sample in both directions, drifting a little per picture.
void paintChromaChecker(AVFrame *frame, int index, int chromaWidth, int chromaHeight, bool wide)
{
    const int w = frame->width, h = frame->height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(frame, 0, x, y, 82 + x * 80 / w + y * 16 / h + index, wide);
    for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            const int swing = (x + y) % 2 == 0 ? 24 : -24;
            put(frame, 1, x, y, 128 + swing + index % 4, wide);
            put(frame, 2, x, y, 128 - swing - index % 4, wide);
        }
}

void paint(AVFrame *frame, int index, const VideoClipSpec &spec)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    const int chromaWidth = AV_CEIL_RSHIFT(frame->width, descriptor->log2_chroma_w);
    const int chromaHeight = AV_CEIL_RSHIFT(frame->height, descriptor->log2_chroma_h);
    const bool wide = descriptor->comp[0].depth > 8;
    if (spec.chromaChecker)
        paintChromaChecker(frame, index, chromaWidth, chromaHeight, wide);
    else if (spec.smooth)
        paintSmooth(frame, index, chromaWidth, chromaHeight, wide);
    else
        paintRamp(frame, index, chromaWidth, chromaHeight, wide);
}

} // namespace

std::string writeVideoClip(const std::string &path, const VideoClipSpec &spec)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(spec.encoder.c_str());
    if (!codec)
        return "no encoder " + spec.encoder;
    AVFormatContext *raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str());
    if (ret < 0)
        return describeAvError("avformat_alloc_output_context2", ret);
    FormatContextPtr out(raw);
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->width = spec.width;
    encoder->height = spec.height;
    encoder->pix_fmt = AVPixelFormat(spec.pixelFormat);
    encoder->time_base = AVRational{1, spec.frameRate};
    encoder->framerate = AVRational{spec.frameRate, 1};
    encoder->gop_size = spec.gopSize;
    encoder->max_b_frames = spec.bFrames;
    encoder->thread_count = 1;
    encoder->color_primaries = AVColorPrimaries(spec.primaries);
    encoder->color_trc = AVColorTransferCharacteristic(spec.transfer);
    encoder->colorspace = AVColorSpace(spec.matrix);
    encoder->color_range = AVColorRange(spec.range);
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
    if (spec.encoder == "libx264") {
        // ultrafast turns B-frames off; keep them so that decode and presentation order differ.
        std::string params = spec.bFrames > 0 ? "bframes=2:b-adapt=0:b-pyramid=0" : "";
        if (!spec.x264Params.empty())
            params += (params.empty() ? "" : ":") + spec.x264Params;
        if (!params.empty())
            av_opt_set(encoder->priv_data, "x264-params", params.c_str(), 0);
    }
    if (spec.encoder == "libx265") {
        av_opt_set(encoder->priv_data, "x265-params",
                   spec.bFrames > 0 ? "log-level=error:bframes=2:b-adapt=0:b-pyramid=0:keyint=12:min-keyint=12"
                                    : "log-level=error:bframes=0",
                   0);
    }
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((ret = avcodec_open2(encoder.get(), codec, nullptr)) < 0)
        return describeAvError("avcodec_open2", ret);
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    stream->time_base = encoder->time_base;
    if ((ret = avcodec_parameters_from_context(stream->codecpar, encoder.get())) < 0)
        return describeAvError("avcodec_parameters_from_context", ret);
    if ((ret = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describeAvError("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return describeAvError("avformat_write_header", ret);
    FramePtr frame(av_frame_alloc());
    for (int i = 0; i < spec.frames && ret >= 0; ++i) {
        av_frame_unref(frame.get());
        frame->format = spec.pixelFormat;
        frame->width = spec.width;
        frame->height = spec.height;
        if ((ret = av_frame_get_buffer(frame.get(), 0)) < 0)
            break;
        paint(frame.get(), i, spec);
        frame->pts = i;
        ret = writePackets(out.get(), encoder.get(), stream, frame.get());
    }
    if (ret >= 0)
        ret = writePackets(out.get(), encoder.get(), stream, nullptr);
    if (ret < 0)
        return describeAvError("encoding", ret);
    if ((ret = av_write_trailer(out.get())) < 0)
        return describeAvError("av_write_trailer", ret);
    avio_closep(&out->pb);
    return {};
}

