#include "ConcatPacketReader.h"

#include "ConcatSources.h"
#include "input/FFConcatList.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

ConcatPacketReader::ConcatPacketReader(std::shared_ptr<ConcatSources> sources) : sources_(std::move(sources)) {}

ConcatPacketReader::~ConcatPacketReader()
{
    avformat_close_input(&file_);
}

int ConcatPacketReader::open(size_t index)
{
    if (file_ && index_ == index)
        return 0;
    avformat_close_input(&file_);
    if (!sources_ || index >= sources_->files().size())
        return AVERROR_EOF;
    AVDictionary* options = nullptr;
    tarvo::FFConcatList::addListedFileOptions(&options);
    const int opened = avformat_open_input(&file_, sources_->files()[index].path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return opened;
    index_ = index;
    configurationPending_.assign(file_->nb_streams, true);
    return 0;
}

void ConcatPacketReader::copyDiscards(const AVFormatContext* combined)
{
    const unsigned count = std::min(combined->nb_streams, file_->nb_streams);
    for (unsigned i = 0; i < count; ++i)
        file_->streams[i]->discard = combined->streams[i]->discard;
}

int64_t ConcatPacketReader::shiftUs(size_t index) const
{
    const ConcatSources::File& file = sources_->files()[index];
    return file.startUs - file.startTimeUs;
}

void ConcatPacketReader::retime(const AVFormatContext* combined, AVPacket* packet) const
{
    const AVRational from = file_->streams[packet->stream_index]->time_base;
    const AVRational to = combined->streams[packet->stream_index]->time_base;
    const int64_t shift = av_rescale_q(shiftUs(index_), AV_TIME_BASE_Q, to);
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts = av_rescale_q(packet->pts, from, to) + shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts = av_rescale_q(packet->dts, from, to) + shift;
    packet->duration = av_rescale_q(packet->duration, from, to);
    packet->time_base = to;
}

void ConcatPacketReader::handOverConfiguration(AVPacket* packet)
{
    const auto stream = size_t(packet->stream_index);
    if (stream >= configurationPending_.size() || !configurationPending_[stream])
        return;
    configurationPending_[stream] = false;
    const AVCodecParameters* own = file_->streams[stream]->codecpar;
    if (own->extradata_size <= 0 || !sources_->configurationsDiffer(int(stream)))
        return;
    if (uint8_t* data = av_packet_new_side_data(packet, AV_PKT_DATA_NEW_EXTRADATA, size_t(own->extradata_size)))
        std::memcpy(data, own->extradata, size_t(own->extradata_size));
}

int ConcatPacketReader::read(AVFormatContext* combined, AVPacket* packet)
{
    if (!file_)
        if (const int opened = open(0); opened < 0)
            return opened;
    for (;;) {
        copyDiscards(combined);
        const int result = av_read_frame(file_, packet);
        if (result == AVERROR_EOF && index_ + 1 < sources_->files().size()) {
            if (const int opened = open(index_ + 1); opened < 0)
                return opened;
            continue;
        }
        if (result < 0)
            return result;
        if (unsigned(packet->stream_index) >= combined->nb_streams) {
            av_packet_unref(packet);
            continue;
        }
        retime(combined, packet);
        handOverConfiguration(packet);
        return 0;
    }
}

int ConcatPacketReader::seek(AVFormatContext* combined, int streamIndex, int64_t timestamp, int flags)
{
    if (!sources_ || sources_->files().empty() || streamIndex < 0 || unsigned(streamIndex) >= combined->nb_streams)
        return AVERROR(EINVAL);
    const AVRational base = combined->streams[streamIndex]->time_base;
    const int64_t targetUs = av_rescale_q(timestamp, base, AV_TIME_BASE_Q);
    size_t index = 0;
    while (index + 1 < sources_->files().size() && sources_->files()[index + 1].startUs <= targetUs)
        ++index;
    if (const int opened = open(index); opened < 0)
        return opened;
    if (unsigned(streamIndex) >= file_->nb_streams)
        return AVERROR(EINVAL);
    const int64_t local = av_rescale_q(timestamp - av_rescale_q(shiftUs(index), AV_TIME_BASE_Q, base), base,
                                       file_->streams[streamIndex]->time_base);
    configurationPending_.assign(file_->nb_streams, true);
    return av_seek_frame(file_, streamIndex, local, flags);
}
