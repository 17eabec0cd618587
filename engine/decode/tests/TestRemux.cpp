#include "TestRemux.h"

#include "FFmpegDeleters.h"
#include "TestAvError.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using ffmpeg::FormatContextPtr;
using ffmpeg::PacketPtr;

} // namespace

std::string TestRemux::copy(const std::string& source, const std::string& target, const Edit& edit)
{
    AVFormatContext* raw = nullptr;
    int ret = avformat_open_input(&raw, source.c_str(), nullptr, nullptr);
    if (ret < 0)
        return describeAvError("open", ret);
    FormatContextPtr in(raw);
    raw = nullptr;
    if ((ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, target.c_str())) < 0)
        return describeAvError("output", ret);
    FormatContextPtr out(raw);
    if (in->nb_streams != 1)
        return "one stream expected";
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar) < 0)
        return "no stream";
    stream->codecpar->codec_tag = 0;
    stream->time_base = in->streams[0]->time_base;
    if ((ret = avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describeAvError("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return describeAvError("header", ret);
    const AVRational inBase = in->streams[0]->time_base;
    PacketPtr packet(av_packet_alloc());
    for (int index = 0; av_read_frame(in.get(), packet.get()) >= 0; ++index) {
        if (edit)
            edit(index, packet.get());
        av_packet_rescale_ts(packet.get(), inBase, stream->time_base);
        packet->stream_index = 0;
        packet->pos = -1;
        if ((ret = av_interleaved_write_frame(out.get(), packet.get())) < 0)
            return describeAvError("write", ret);
    }
    if ((ret = av_write_trailer(out.get())) < 0)
        return describeAvError("trailer", ret);
    return {};
}

std::string TestRemux::truncatePacket(const std::string& source, const std::string& target, int index,
                                      int keepBytes)
{
    return copy(source, target, [index, keepBytes](int at, AVPacket* packet) {
        if (at == index && packet->size > keepBytes)
            av_shrink_packet(packet, keepBytes);
    });
}

std::string TestRemux::truncateEndOfFirstGroup(const std::string& source, const std::string& target, int keepBytes,
                                               int64_t* pts)
{
    AVFormatContext* raw = nullptr;
    const int ret = avformat_open_input(&raw, source.c_str(), nullptr, nullptr);
    if (ret < 0)
        return describeAvError("open", ret);
    FormatContextPtr in(raw);
    PacketPtr packet(av_packet_alloc());
    int last = -1;
    int64_t lastPts = 0;
    bool secondGroup = false;
    for (int index = 0; !secondGroup && av_read_frame(in.get(), packet.get()) >= 0; ++index) {
        secondGroup = index > 0 && (packet->flags & AV_PKT_FLAG_KEY) != 0;
        if (!secondGroup) {
            last = index;
            lastPts = packet->pts;
        }
        av_packet_unref(packet.get());
    }
    if (!secondGroup)
        return "no second group of pictures";
    if (pts)
        *pts = lastPts;
    return truncatePacket(source, target, last, keepBytes);
}
