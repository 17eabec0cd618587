#include "TestDemuxClips.h"

#include "FFmpegDeleters.h"
#include "TestAvError.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using ffmpeg::CodecContextPtr;
using ffmpeg::FormatContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

namespace {

void fillPicture(AVFrame* frame, int index)
{
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = uint8_t(x * 2 + y + 5 * index);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < frame->height / 2; ++y)
            for (int x = 0; x < frame->width / 2; ++x)
                frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(100 + plane * 20 + index);
}

// One JPEG picture for a cover.
std::string encodeCover(AVPacket* packet)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    CodecContextPtr ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!ctx)
        return "no JPEG encoder";
    ctx->width = 16;
    ctx->height = 16;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->time_base = AVRational{1, 1};
    int ret = avcodec_open2(ctx.get(), codec, nullptr);
    if (ret < 0)
        return describeAvError("open JPEG encoder", ret);
    FramePtr frame(av_frame_alloc());
    frame->format = ctx->pix_fmt;
    frame->width = 16;
    frame->height = 16;
    if ((ret = av_frame_get_buffer(frame.get(), 0)) < 0)
        return describeAvError("frame", ret);
    fillPicture(frame.get(), 0);
    frame->pts = 0;
    if ((ret = avcodec_send_frame(ctx.get(), frame.get())) < 0 || (ret = avcodec_send_frame(ctx.get(), nullptr)) < 0)
        return describeAvError("encode JPEG", ret);
    ret = avcodec_receive_packet(ctx.get(), packet);
    return ret < 0 ? describeAvError("receive JPEG", ret) : std::string();
}

std::string addCoverStream(AVFormatContext* out, PacketPtr& cover)
{
    cover.reset(av_packet_alloc());
    if (std::string error = encodeCover(cover.get()); !error.empty())
        return error;
    AVStream* stream = avformat_new_stream(out, nullptr);
    if (stream == nullptr)
        return "no cover stream";
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    stream->codecpar->width = 16;
    stream->codecpar->height = 16;
    stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    stream->time_base = AVRational{1, 90000};
    cover->stream_index = stream->index;
    cover->pts = cover->dts = 0;
    cover->flags |= AV_PKT_FLAG_KEY;
    return {};
}

void addDisplayMatrix(AVStream* stream, const TestRemuxOptions& options)
{
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (matrix == nullptr)
        return;
    av_display_rotation_set(matrix, options.rotationDegrees);
    av_display_matrix_flip(matrix, options.horizontalFlip ? 1 : 0, 0);
}

} // namespace

std::string TestDemuxClips::remux(const std::string& src, const std::string& dst, const TestRemuxOptions& options)
{
    AVFormatContext* rawIn = nullptr;
    int ret = avformat_open_input(&rawIn, src.c_str(), nullptr, nullptr);
    if (ret < 0)
        return describeAvError("open " + src, ret);
    FormatContextPtr in(rawIn);
    if ((ret = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return describeAvError("stream info", ret);
    AVFormatContext* rawOut = nullptr;
    if ((ret = avformat_alloc_output_context2(&rawOut, nullptr, nullptr, dst.c_str())) < 0)
        return describeAvError("output", ret);
    FormatContextPtr out(rawOut);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out.get(), nullptr);
        if (stream == nullptr || avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) < 0)
            return "copy stream";
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        if (options.displayMatrix && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            addDisplayMatrix(stream, options);
    }
    PacketPtr cover;
    if (options.addCover)
        if (std::string error = addCoverStream(out.get(), cover); !error.empty())
            return error;
    if ((ret = avio_open(&out->pb, dst.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describeAvError("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return describeAvError("write header", ret);
    if (cover && (ret = av_interleaved_write_frame(out.get(), cover.get())) < 0)
        return describeAvError("write cover", ret);
    PacketPtr packet(av_packet_alloc());
    while ((ret = av_read_frame(in.get(), packet.get())) >= 0) {
        av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        if ((ret = av_interleaved_write_frame(out.get(), packet.get())) < 0)
            return describeAvError("write packet", ret);
    }
    if ((ret = av_write_trailer(out.get())) < 0)
        return describeAvError("trailer", ret);
    return {};
}

std::string TestDemuxClips::writeHevc(const std::string& path, int frames, int frameRate)
{
#if defined(__SANITIZE_ADDRESS__)
    // libx265 keeps a few blocks of its encoder set-up for the life of the process.
    __lsan::ScopedDisabler x265Allocations;
#endif
    const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
    if (codec == nullptr)
        return "no HEVC encoder";
    AVFormatContext* rawOut = nullptr;
    int ret = avformat_alloc_output_context2(&rawOut, nullptr, nullptr, path.c_str());
    if (ret < 0)
        return describeAvError("output", ret);
    FormatContextPtr out(rawOut);
    CodecContextPtr enc(avcodec_alloc_context3(codec));
    enc->width = 64;
    enc->height = 64;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, frameRate};
    enc->framerate = AVRational{frameRate, 1};
    enc->gop_size = 10;
    enc->max_b_frames = 2;
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(enc->priv_data, "preset", "ultrafast", 0);
    enc->thread_count = 1;
    av_opt_set(enc->priv_data, "x265-params", "log-level=error:bframes=2:b-adapt=0:b-pyramid=0:keyint=10:min-keyint=10", 0);
    if ((ret = avcodec_open2(enc.get(), codec, nullptr)) < 0)
        return describeAvError("open HEVC encoder", ret);
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    avcodec_parameters_from_context(stream->codecpar, enc.get());
    stream->time_base = enc->time_base;
    if ((ret = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describeAvError("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return describeAvError("write header", ret);
    FramePtr frame(av_frame_alloc());
    frame->format = enc->pix_fmt;
    frame->width = 64;
    frame->height = 64;
    av_frame_get_buffer(frame.get(), 0);
    PacketPtr packet(av_packet_alloc());
    for (int i = 0; i <= frames; ++i) {
        if (i < frames) {
            av_frame_make_writable(frame.get());
            fillPicture(frame.get(), i);
            frame->pts = i;
        }
        if ((ret = avcodec_send_frame(enc.get(), i < frames ? frame.get() : nullptr)) < 0)
            return describeAvError("encode", ret);
        while ((ret = avcodec_receive_packet(enc.get(), packet.get())) == 0) {
            if (packet->duration == 0)
                packet->duration = 1;
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = 0;
            if ((ret = av_interleaved_write_frame(out.get(), packet.get())) < 0)
                return describeAvError("write", ret);
        }
    }
    if ((ret = av_write_trailer(out.get())) < 0)
        return describeAvError("trailer", ret);
    return {};
}
