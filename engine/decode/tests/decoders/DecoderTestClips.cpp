#include "DecoderTestClips.h"

#include "FFmpegDeleters.h"
#include "demux/MltMediaFileInfo.h"

#include <fstream>

using ffmpeg::PacketPtr;

std::string writeConcatList(const std::string &path, const std::vector<std::string> &files)
{
    std::ofstream list(path);
    list << "ffconcat version 1.0\n";
    for (const std::string &file : files)
        list << "file '" << file << "'\n";
    return list ? std::string() : "cannot write " + path;
}

OpenedInput::OpenedInput(const std::string &path, const char *format)
{
    AVDictionary *options = nullptr;
    const AVInputFormat *input = format ? av_find_input_format(format) : nullptr;
    if (format)
        av_dict_set(&options, "safe", "0", 0);
    if (avformat_open_input(&context_, path.c_str(), input, &options) < 0)
        context_ = nullptr;
    av_dict_free(&options);
    if (context_ && avformat_find_stream_info(context_, nullptr) < 0)
        avformat_close_input(&context_);
}

OpenedInput::~OpenedInput()
{
    for (AVPacket *packet : packets_)
        av_packet_free(&packet);
    avformat_close_input(&context_);
}

int OpenedInput::streamOf(AVMediaType type) const
{
    return av_find_best_stream(context_, type, -1, -1, nullptr, 0);
}

TarvoDecoderParam OpenedInput::paramFor(int streamIndex) const
{
    TarvoDecoderParam param;
    param.formatContext = context_;
    param.streamIndex = streamIndex;
    if (streamIndex >= 0 && unsigned(streamIndex) < context_->nb_streams) {
        param.codecParameters = context_->streams[streamIndex]->codecpar;
        param.streamInfo = std::make_shared<MltVideoStreamFormat>();
        param.streamInfo->streamIndex = streamIndex;
    }
    return param;
}

std::vector<AVPacket *> OpenedInput::packetsOf(int streamIndex)
{
    std::vector<AVPacket *> result;
    PacketPtr packet(av_packet_alloc());
    av_seek_frame(context_, -1, 0, AVSEEK_FLAG_BACKWARD);
    while (av_read_frame(context_, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            AVPacket *copy = av_packet_clone(packet.get());
            packets_.push_back(copy);
            result.push_back(copy);
        }
        av_packet_unref(packet.get());
    }
    return result;
}

std::string VideoClipTest::clip(const std::string &name, const VideoClipSpec &spec)
{
    const std::string path = folder_.path(name);
    EXPECT_EQ(writeVideoClip(path, spec), "");
    return path;
}
