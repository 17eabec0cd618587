#include "PanoExtractRemuxer.h"

#include "DmfMetadataFallback.h"
#include "FFmpegDemuxer.h"
#include "FFmpegMuxer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kInvalid = -22;
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int kDualVideo = 1;

// Seconds to microseconds, saturating instead of overflowing.
int64_t secondsToMicros(int64_t seconds)
{
    const int64_t bound = INT64_MAX / kMicrosPerSecond;
    return std::clamp(seconds, -bound, bound) * kMicrosPerSecond;
}

struct DictionaryDeleter
{
    void operator()(AVDictionary* dict) const { av_dict_free(&dict); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;

// The container metadata that goes into the output: all of it except "timecode", which
// belongs to the input's own time line.
DictionaryPtr keptMetadata(const AVDictionary* input, int& ret)
{
    AVDictionary* kept = nullptr;
    ret = 0;
    const AVDictionaryEntry* entry = nullptr;
    while (ret >= 0 && (entry = av_dict_get(input, "", entry, AV_DICT_IGNORE_SUFFIX)))
        if (std::strcmp(entry->key, "timecode") != 0)
            ret = av_dict_set(&kept, entry->key, entry->value, 0);
    return DictionaryPtr(kept);
}

} // namespace

PanoExtractRemuxer::PanoExtractRemuxer()
    : demuxer(std::make_unique<ffmpeg::FFmpegDemuxer>()), muxer(std::make_unique<ffmpeg::FFmpegMuxer>())
{
}

PanoExtractRemuxer::~PanoExtractRemuxer() = default;

int PanoExtractRemuxer::init(const std::string& path)
{
    const int ret = demuxer->open(path);
    if (ret < 0)
        return ret;
    return demuxer->getVideoStreamIdxs().empty() ? kInvalid : 0;
}

bool PanoExtractRemuxer::isSkippedStream(int idx) const
{
    if (idx < 0 || idx >= demuxer->getStreamsNb())
        return true;
    const AVStream* stream = demuxer->getStream(idx);
    if (!stream || !stream->codecpar)
        return true;
    return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) ||
           stream->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd');
}

int PanoExtractRemuxer::start(const std::string& output, int64_t startSec, int64_t endSec)
{
    return run(output, startSec, endSec, [this](int idx) { return isSkippedStream(idx); }, true);
}

int PanoExtractRemuxer::startMetadataOnly(const std::string& output, int64_t startSec, int64_t endSec)
{
    const auto skip = [this](int idx) {
        if (isSkippedStream(idx))
            return true;
        const AVMediaType type = demuxer->getStream(idx)->codecpar->codec_type;
        return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
    };
    return run(output, startSec, endSec, skip, false);
}

int PanoExtractRemuxer::run(const std::string& output, int64_t startSec, int64_t endSec, const StreamFilter& skip,
                            bool fullCopy)
{
    if (!demuxer->isOpened())
        return kInvalid;
    int64_t startUs = startSec;
    int64_t endUs = endSec;
    // Checked before anything is created, so an empty range leaves no file behind.
    if (checkTimeRange(startUs, endUs) != 0)
        return kInvalid;
    const int mediaType = demuxer->getMediaType();
    int ret = openOutput(output, startUs, endUs, skip);
    if (ret < 0)
        return ret;
    int64_t readFrom = startUs;
    if (fullCopy) {
        if (startSec > 0 && mediaType == kDualVideo && (ret = writeFirstFrameMetadata()) < 0)
            return ret;
        readFrom = findReadStart(startUs, mediaType);
        if (readFrom < 0)
            return static_cast<int>(readFrom);
    }
    if ((ret = demuxer->seek(readFrom, -1)) < 0)
        return ret;
    return writePackets();
}

int PanoExtractRemuxer::checkTimeRange(int64_t& start, int64_t& end)
{
    start = start < 1 ? 0 : secondsToMicros(start);
    end = end == -1 ? demuxer->getDuration() : secondsToMicros(end);
    return start < end ? 0 : kInvalid;
}

int PanoExtractRemuxer::openOutput(const std::string& output, int64_t startUs, int64_t endUs, const StreamFilter& skip)
{
    outputPath = output;
    int ret = muxer->open(output);
    if (ret < 0)
        return ret;
    if ((ret = addStreams(startUs, endUs, skip)) < 0)
        return ret;
    return muxer->writeHeader();
}

int PanoExtractRemuxer::addStreams(int64_t startUs, int64_t endUs, const StreamFilter& skip)
{
    if (ffmpeg::DmfMetadataFallback::isFlagSupported()) {
        dmfFallback.reset();
        const int ret = muxer->setDmfOpt();
        if (ret < 0)
            return ret;
    } else {
        dmfFallback = std::make_unique<ffmpeg::DmfMetadataFallback>();
    }
    streams.clear();
    for (int idx = 0; idx < demuxer->getStreamsNb(); ++idx) {
        if (skip(idx))
            continue;
        const AVStream* in = demuxer->getStream(idx);
        StreamInfo info;
        const int ret = dmfFallback ? dmfFallback->addStream(*muxer, in, info.outIndex)
                                    : muxer->addStream(in, info.outIndex);
        if (ret < 0)
            return ret;
        info.startPts = av_rescale_q(startUs, AV_TIME_BASE_Q, in->time_base);
        info.endPts = av_rescale_q(endUs, AV_TIME_BASE_Q, in->time_base);
        streams[idx] = info;
    }
    return 0;
}

int64_t PanoExtractRemuxer::findReadStart(int64_t startUs, int mediaType)
{
    // The cut begins at a key frame of each fisheye video at or before the start; a file whose
    // first video stream is not stream 0 is searched on that stream alike.
    const std::vector<int> videos = demuxer->getVideoStreamIdxs();
    int64_t keyUs = seek(startUs, videos.front());
    if (keyUs < 0)
        return keyUs;
    int64_t readFrom = std::min(keyUs, startUs);
    if (mediaType == kDualVideo && videos.size() > 1) {
        if ((keyUs = seek(readFrom, videos[1])) < 0)
            return keyUs;
        readFrom = std::min(keyUs, readFrom);
    }
    return readFrom;
}

int64_t PanoExtractRemuxer::seek(int64_t timeUs, int streamIdx)
{
    int ret = demuxer->seek(timeUs, streamIdx);
    if (ret < 0)
        return ret;
    const AVRational timeBase = demuxer->getStream(streamIdx)->time_base;
    AVPacket* packet = nullptr;
    for (;;) {
        ret = demuxer->readPacket(&packet);
        if (ret == AVERROR(EAGAIN))
            continue;
        if (ret == AVERROR_EOF)
            return timeUs;
        if (ret < 0)
            return ret;
        if (packet->stream_index != streamIdx || !(packet->flags & AV_PKT_FLAG_KEY))
            continue;
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (time != AV_NOPTS_VALUE)
            return av_rescale_q(time, timeBase, AV_TIME_BASE_Q);
    }
}

int PanoExtractRemuxer::writeFirstFrameMetadata()
{
    std::vector<int> tracks = demuxer->getMetaStreamIdxs(MKTAG('p', 'z', 'r', 'x'));
    if (tracks.size() < 2)
        tracks = demuxer->getMetaStreamIdxs(MKTAG('q', 'l', 'r', 'x'));
    if (tracks.size() < 2)
        return kInvalid;
    tracks.resize(2);
    for (int track : tracks)
        if (streams.find(track) == streams.end())
            return kInvalid;

    int ret = demuxer->seek(0, -1);
    if (ret < 0)
        return ret;
    int written = 0;
    AVPacket* packet = nullptr;
    for (;;) {
        ret = demuxer->readPacket(&packet);
        if (ret == AVERROR(EAGAIN))
            continue;
        if (ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return ret;
        if (packet->stream_index != tracks[0] && packet->stream_index != tracks[1])
            continue;
        StreamInfo& info = streams[packet->stream_index];
        if (info.firstFrameWritten)
            continue;
        info.firstFrameWritten = true;
        packet->pts = 0;
        packet->dts = 0;
        if ((ret = muxer->writePacket(packet, info.outIndex)) < 0)
            return ret;
        if (++written == 2)
            return 0;
    }
}

bool PanoExtractRemuxer::allFinished() const
{
    return std::all_of(streams.begin(), streams.end(), [](const auto& entry) { return entry.second.finished; });
}

int PanoExtractRemuxer::writePackets()
{
    AVPacket* packet = nullptr;
    while (!allFinished()) {
        const int ret = demuxer->readPacket(&packet);
        if (ret == AVERROR(EAGAIN))
            continue;
        if (ret == AVERROR_EOF)
            break;
        if (ret < 0)
            return ret;
        const int copied = copyPacket(packet);
        if (copied < 0)
            return copied;
    }
    return finishOutput();
}

int PanoExtractRemuxer::copyPacket(AVPacket* packet)
{
    auto found = streams.find(packet->stream_index);
    if (found == streams.end())
        return 0;
    StreamInfo& info = found->second;
    if (packet->pts >= info.endPts) {
        info.finished = true;
        return 0;
    }
    // Also drops packets without a presentation time, whose NOPTS value lies before any start.
    if (packet->pts < info.startPts)
        return 0;
    packet->pts -= info.startPts;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= info.startPts;
    return muxer->writePacket(packet, info.outIndex);
}

int PanoExtractRemuxer::finishOutput()
{
    int ret = 0;
    const DictionaryPtr metadata = keptMetadata(demuxer->getMetadata(), ret);
    if (ret < 0)
        return ret;
    if ((ret = muxer->setMetadata(metadata.get())) < 0)
        return ret;
    if ((ret = muxer->writeTrailer()) < 0)
        return ret;
    return dmfFallback ? dmfFallback->finish(outputPath, metadata.get()) : 0;
}
