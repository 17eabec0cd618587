#include "AppTestMedia.h"

#include "TestFolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace {

TestFolder &folder()
{
    static TestFolder instance;
    return instance;
}

std::mutex &writtenMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string> &written()
{
    static std::map<std::string, std::string> files;
    return files;
}

// One RGB picture through FFmpeg's PNG encoder; empty on success, else what went wrong.
std::string writePicture(const std::string &path, int width, int height)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> context(
        codec ? avcodec_alloc_context3(codec) : nullptr, [](AVCodecContext *c) { avcodec_free_context(&c); });
    if (!context)
        return "no PNG encoder";
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_RGB24;
    context->time_base = AVRational{1, 25};
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return "cannot open the PNG encoder";
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return "no frame buffer";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x * 5 + y * 7);
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_receive_packet(context.get(), packet.get()) < 0)
        return "PNG encoding failed";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(packet->data), packet->size);
    return out ? std::string() : "cannot write " + path;
}

// Writes the file once per name with the given writer.
template <typename Writer>
std::string writeOnce(const std::string &name, Writer write)
{
    std::lock_guard<std::mutex> lock(writtenMutex());
    const auto found = written().find(name);
    if (found != written().end())
        return found->second;
    const std::string path = folder().path(name);
    const std::string error = write(path);
    EXPECT_EQ(error, "") << name;
    written()[name] = path;
    return path;
}

} // namespace

TestClipSpec AppTestMedia::streams(const char *streams)
{
    TestClipSpec spec;
    spec.streams = streams;
    return spec;
}

std::string AppTestMedia::movie(const std::string &name, const TestClipSpec &spec)
{
    return writeOnce(name, [&](const std::string &path) { return TestClipWriter::write(path, spec); });
}

std::string AppTestMedia::photo(const std::string &name)
{
    return writeOnce(name, [](const std::string &path) { return writePicture(path, 32, 16); });
}

std::string AppTestMedia::scratch(const std::string &name)
{
    return folder().path("scratch-" + name);
}

std::string AppTestMedia::writePng(const std::string &path)
{
    return writePicture(path, 32, 16);
}

AppTestMedia::Probe AppTestMedia::probe(const std::string &path)
{
    Probe probe;
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return probe;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> context(
        raw, [](AVFormatContext *c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return probe;
    probe.seconds = context->duration == AV_NOPTS_VALUE ? 0.0 : double(context->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters *parameters = context->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++probe.audioStreams;
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (probe.videoStreams++ == 0) {
                probe.width = parameters->width;
                probe.height = parameters->height;
                probe.videoCodec = avcodec_get_name(parameters->codec_id);
            }
        }
    }
    return probe;
}
