#include "StillProducerTestFiles.h"

#include "mlt_register_all.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct CodecContextDeleter
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct OutputDeleter
{
    void operator()(AVFormatContext *output) const
    {
        if (output->pb)
            avio_closep(&output->pb);
        avformat_free_context(output);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;

CodecContextPtr openEncoder(AVCodecID id, const char *name, int width, int height, AVPixelFormat format,
                            bool globalHeader)
{
    const AVCodec *codec = name ? avcodec_find_encoder_by_name(name) : avcodec_find_encoder(id);
    if (!codec)
        return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = width;
    context->height = height;
    context->pix_fmt = format;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->gop_size = 12;
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (context->priv_data && name)
        av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

} // namespace

StillTestFolder::StillTestFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/still-producer-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    if (mkdtemp(text.data()))
        path_ = text.data();
}

StillTestFolder::~StillTestFolder()
{
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::string writeTestPng(const std::string &path, int width, int height, const PixelFunction &pixel)
{
    CodecContextPtr encoder = openEncoder(AV_CODEC_ID_PNG, nullptr, width, height, AV_PIX_FMT_RGBA, false);
    if (!encoder)
        return "no PNG encoder";
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return "no frame buffer";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            uint8_t *out = frame->data[0] + y * frame->linesize[0] + 4 * x;
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = p.a;
        }
    PacketPtr packet(av_packet_alloc());
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return "PNG encoding failed";
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(packet->data), packet->size);
    return file ? "" : "cannot write " + path;
}

std::string writeTestJpeg(const std::string &path, int width, int height, const PixelFunction &pixel)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return "cannot write " + path;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            row[size_t(x) * 3] = p.r;
            row[size_t(x) * 3 + 1] = p.g;
            row[size_t(x) * 3 + 2] = p.b;
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0 ? "" : "cannot write " + path;
}

std::string writeTestText(const std::string &path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return file ? "" : "cannot write " + path;
}

std::string writeTestH264Movie(const std::string &path, int frames)
{
    AVFormatContext *made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, nullptr, path.c_str()) < 0 || !made)
        return "no muxer for " + path;
    OutputPtr output(made);
    const bool globalHeader = (output->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    CodecContextPtr encoder = openEncoder(AV_CODEC_ID_H264, "libx264", 64, 64, AV_PIX_FMT_YUV420P, globalHeader);
    if (!encoder)
        return "no H.264 encoder";
    AVStream *stream = avformat_new_stream(output.get(), nullptr);
    avcodec_parameters_from_context(stream->codecpar, encoder.get());
    stream->time_base = encoder->time_base;
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output.get(), nullptr) < 0)
        return "cannot start " + path;
    PacketPtr packet(av_packet_alloc());
    auto drain = [&]() {
        while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(output.get(), packet.get());
        }
    };
    for (int n = 0; n < frames; ++n) {
        FramePtr frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = 64;
        frame->height = 64;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return "no frame buffer";
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? 64 : 32;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < rows; ++x)
                    frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(plane == 0 ? 16 + 4 * n + x : 128);
        }
        frame->pts = n;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0)
            return "H.264 encoding failed";
        drain();
    }
    avcodec_send_frame(encoder.get(), nullptr);
    drain();
    return av_write_trailer(output.get()) == 0 ? "" : "cannot finish " + path;
}

bool startStillTestEngine()
{
    mlt_register_all();
    return mlt_register_all_wait() == 0;
}
