#include "CameraMetadataRemuxer.h"

#include "FFmpegMuxer.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4MetadataAppender.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ffmpeg {

namespace {

constexpr std::array<uint32_t, 2> kCameraMetadataTags = {MKTAG('p', 'z', 'r', 'x'), MKTAG('q', 'l', 'r', 'x')};

bool isCameraMetadata(const AVStream* stream)
{
    const uint32_t tag = stream->codecpar->codec_tag;
    return std::find(kCameraMetadataTags.begin(), kCameraMetadataTags.end(), tag) != kCameraMetadataTags.end();
}

bool isCopiedMedia(const AVStream* stream)
{
    const AVCodecParameters* par = stream->codecpar;
    if (isCameraMetadata(stream))
        return false;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO)
        return static_cast<int64_t>(par->width) * par->height >= 1;
    return par->codec_type == AVMEDIA_TYPE_AUDIO || par->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

int64_t packetTime(const AVPacket* pkt)
{
    return pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
}

int64_t toMicroseconds(int64_t time, AVRational timeBase)
{
    return av_rescale_q_rnd(time, timeBase, AV_TIME_BASE_Q,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t fromMicroseconds(int64_t timeUs, AVRational timeBase)
{
    return av_rescale_q_rnd(timeUs, AV_TIME_BASE_Q, timeBase,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

void shiftPacket(AVPacket* pkt, int64_t offset)
{
    if (pkt->pts != AV_NOPTS_VALUE)
        pkt->pts -= offset;
    if (pkt->dts != AV_NOPTS_VALUE)
        pkt->dts -= offset;
}

int openInput(FFmpegDemuxer& demuxer, const std::string& path)
{
    int ret = demuxer.open(path);
    if (ret < 0)
        fprintf(stderr, "Could not open input file '%s'\n", path.c_str());
    return ret;
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

} // namespace

CameraMetadataRemuxer::CameraMetadataRemuxer(std::string mediaPath, std::string metadataPath, std::string outputPath,
                                             int64_t mediaStartUs, int64_t metadataStartUs, int64_t durationUs)
    : mediaPath_(std::move(mediaPath))
    , metadataPath_(std::move(metadataPath))
    , outputPath_(std::move(outputPath))
    , mediaStartUs_(std::max<int64_t>(mediaStartUs, 0))
    , metadataStartUs_(std::max<int64_t>(metadataStartUs, 0))
    , durationUs_(std::max<int64_t>(durationUs, 0))
{
}

CameraMetadataRemuxer::~CameraMetadataRemuxer() = default;

void CameraMetadataRemuxer::setNotPzrxOnly(int notPzrxOnly)
{
    notPzrxOnly_ = notPzrxOnly != 0;
}

void CameraMetadataRemuxer::setProgressCallback(void* user, ProgressCallback progress)
{
    user_ = user;
    progress_ = progress;
}

void CameraMetadataRemuxer::cancel()
{
    cancelled_ = true;
}

void CameraMetadataRemuxer::report(double progress)
{
    if (progress_)
        progress_(user_, progress);
}

int CameraMetadataRemuxer::process()
{
    int ret = run();
    if (ret == 0 && cancelled_)
        ret = kCancelled;
    // A half-written proxy would pass for a whole one.
    if (ret != 0 && outputCreated_) {
        std::error_code error;
        std::filesystem::remove(outputPath_, error);
    }
    if (ret == 0) {
        report(1.0);
    } else if (ret != kCancelled) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof text);
        fprintf(stderr, "Error occurred: %s\n", text);
    }
    return ret;
}

int CameraMetadataRemuxer::run()
{
    int ret = openInput(media_, mediaPath_);
    if (ret < 0)
        return ret;
    if ((ret = openInput(metadata_, metadataPath_)) < 0)
        return ret;
    if (media_.getStreamsNb() == 0 || metadata_.getStreamsNb() == 0)
        return AVERROR_STREAM_NOT_FOUND;
    // Opening the output truncates it: it must not be the clip being read.
    if (outputOverwritesAnInput())
        return AVERROR(EINVAL);
    selectMediaStreams();
    if ((ret = selectMetadataTracks()) < 0)
        return ret;
    if (metadataTracks_.empty() && !notPzrxOnly_)
        return AVERROR_STREAM_NOT_FOUND;
    if ((ret = writeMedia()) < 0)
        return ret;
    if (cancelled_)
        return kCancelled;
    return appendMetadata();
}

bool CameraMetadataRemuxer::outputOverwritesAnInput() const
{
    return sameFile(outputPath_, mediaPath_) || sameFile(outputPath_, metadataPath_);
}

void CameraMetadataRemuxer::selectMediaStreams()
{
    mediaStreams_.assign(static_cast<size_t>(media_.getStreamsNb()), MediaStream{});
    for (int i = 0; i < media_.getStreamsNb(); ++i) {
        AVStream* stream = media_.getStream(i);
        const bool copied = isCopiedMedia(stream);
        // Streams that are not copied are not even read.
        stream->discard = copied ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        mediaStreams_[static_cast<size_t>(i)].outIdx = copied ? 0 : -1;
        if (copied && progressStream_ < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            stream->duration > 0 && stream->nb_frames > 0) {
            progressStream_ = i;
            progressFrames_ = stream->nb_frames;
        }
    }
}

int CameraMetadataRemuxer::selectMetadataTracks()
{
    for (int i = 0; i < metadata_.getStreamsNb(); ++i) {
        AVStream* stream = metadata_.getStream(i);
        const bool copied = isCameraMetadata(stream);
        stream->discard = copied ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        if (copied)
            metadataTracks_.push_back(MetadataTrack{i, nullptr, -1, false});
    }
    if (metadataTracks_.empty())
        return 0;
    // The tracks are copied box by box: their sample entries are the cameras' own.
    metadataBoxes_ = std::make_unique<Mlt::MP4BoxFile>();
    metadataBoxes_->Parse(std::make_shared<Mlt::MP4BoxFileStream>(metadataPath_, Mlt::MP4BoxFileStream::kReadMode));
    for (MetadataTrack& track : metadataTracks_) {
        const AVStream* stream = metadata_.getStream(track.inIdx);
        track.trak = Mlt::MP4MetadataAppender::FindTrack(*metadataBoxes_, static_cast<uint32_t>(stream->id));
        if (!track.trak || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
            fprintf(stderr, "No track box for metadata stream %d of '%s'\n", track.inIdx, metadataPath_.c_str());
            return AVERROR_INVALIDDATA;
        }
    }
    return 0;
}

int CameraMetadataRemuxer::writeMedia()
{
    FFmpegMuxer muxer;
    int ret = muxer.open(outputPath_);
    if (ret < 0) {
        fprintf(stderr, "Could not open output file '%s'\n", outputPath_.c_str());
        return ret;
    }
    outputCreated_ = true;
    for (size_t i = 0; i < mediaStreams_.size(); ++i) {
        MediaStream& stream = mediaStreams_[i];
        if (stream.outIdx >= 0 && (ret = muxer.addStream(media_.getStream(static_cast<int>(i)), stream.outIdx)) < 0) {
            fprintf(stderr, "Failed allocating output stream\n");
            return ret;
        }
    }
    alignMediaStart();
    if ((ret = muxer.writeHeader()) < 0) {
        fprintf(stderr, "Error occurred when opening output file\n");
        return ret;
    }
    if ((ret = copyMedia(muxer)) < 0)
        return ret;
    // The muxer closes the file when it goes; the metadata is added to the closed file.
    return cancelled_ ? kCancelled : muxer.writeTrailer();
}

void CameraMetadataRemuxer::alignMediaStart()
{
    actualStartUs_ = mediaStartUs_;
    for (size_t i = 0; i < mediaStreams_.size(); ++i) {
        const int idx = static_cast<int>(i);
        const AVStream* stream = media_.getStream(idx);
        if (mediaStreams_[i].outIdx < 0 || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        media_.seek(mediaStartUs_, idx);
        if (fromMicroseconds(mediaStartUs_, stream->time_base) <= 0)
            continue;
        // The copy starts at the key frame the seek lands on.
        AVPacket* pkt = nullptr;
        while (media_.readPacket(&pkt) == 0) {
            if (pkt->stream_index == idx) {
                if (packetTime(pkt) != AV_NOPTS_VALUE)
                    actualStartUs_ = toMicroseconds(packetTime(pkt), stream->time_base);
                break;
            }
        }
        media_.seek(mediaStartUs_, idx);
    }
    metadataActualStartUs_ = std::max<int64_t>(0, metadataStartUs_ + actualStartUs_ - mediaStartUs_);
}

bool CameraMetadataRemuxer::mediaFinished() const
{
    return std::all_of(mediaStreams_.begin(), mediaStreams_.end(),
                       [](const MediaStream& stream) { return stream.outIdx < 0 || stream.finished; });
}

bool CameraMetadataRemuxer::metadataFinished() const
{
    return std::all_of(metadataTracks_.begin(), metadataTracks_.end(),
                       [](const MetadataTrack& track) { return track.finished; });
}

int CameraMetadataRemuxer::copyMedia(FFmpegMuxer& muxer)
{
    AVPacket* pkt = nullptr;
    while (!cancelled_ && media_.readPacket(&pkt) == 0) {
        const int idx = pkt->stream_index;
        if (idx == progressStream_)
            report(std::min(1.0, static_cast<double>(++progressPackets_) / static_cast<double>(progressFrames_)));
        MediaStream& stream = mediaStreams_[static_cast<size_t>(idx)];
        if (stream.outIdx < 0 || stream.finished)
            continue;
        const AVRational timeBase = media_.getStream(idx)->time_base;
        const int64_t timeUs = toMicroseconds(packetTime(pkt), timeBase);
        if (durationUs_ > 0 && timeUs > mediaStartUs_ + durationUs_) {
            stream.finished = true;
            if (mediaFinished())
                break;
            continue;
        }
        // From the very start nothing is cut: audio priming lies before 0 and must stay.
        if (actualStartUs_ > 0 && timeUs < actualStartUs_)
            continue;
        shiftPacket(pkt, fromMicroseconds(actualStartUs_, timeBase));
        int ret = muxer.writePacket(pkt, stream.outIdx);
        if (ret < 0) {
            fprintf(stderr, "Error muxing video packet\n");
            return ret;
        }
    }
    return 0;
}

int CameraMetadataRemuxer::appendMetadata()
{
    Mlt::MP4MetadataAppender appender(outputPath_);
    if (appender.Open() != 0)
        return AVERROR(EIO);
    for (MetadataTrack& track : metadataTracks_) {
        const AVRational timeBase = metadata_.getStream(track.inIdx)->time_base;
        track.outIdx = appender.AddTrack(*track.trak, static_cast<uint32_t>(timeBase.den));
        if (track.outIdx < 0) {
            fprintf(stderr, "Unusable track box for metadata stream %d of '%s'\n", track.inIdx, metadataPath_.c_str());
            return AVERROR_INVALIDDATA;
        }
    }
    int ret = copyMetadataSamples(appender);
    if (ret < 0)
        return ret;
    if (cancelled_)
        return kCancelled;
    copyTags(appender);
    return appender.Finish() == 0 ? 0 : AVERROR(EIO);
}

int CameraMetadataRemuxer::copyMetadataSamples(Mlt::MP4MetadataAppender& appender)
{
    if (metadataTracks_.empty())
        return 0;
    metadata_.seek(metadataActualStartUs_, metadataTracks_.front().inIdx);
    AVPacket* pkt = nullptr;
    while (!cancelled_ && metadata_.readPacket(&pkt) == 0) {
        auto track = std::find_if(metadataTracks_.begin(), metadataTracks_.end(),
                                  [&](const MetadataTrack& candidate) { return candidate.inIdx == pkt->stream_index; });
        if (track == metadataTracks_.end() || track->finished)
            continue;
        const AVRational timeBase = metadata_.getStream(track->inIdx)->time_base;
        const int64_t timeUs = toMicroseconds(packetTime(pkt), timeBase);
        if (durationUs_ > 0 && timeUs > metadataStartUs_ + durationUs_) {
            track->finished = true;
            if (metadataFinished())
                break;
            continue;
        }
        if (timeUs < metadataActualStartUs_)
            continue;
        // The track counts in 1/den; a time base of another numerator is rescaled to that.
        const AVRational trackTimeBase{1, timeBase.den};
        const int64_t time = av_rescale_q(packetTime(pkt) - fromMicroseconds(metadataActualStartUs_, timeBase),
                                          timeBase, trackTimeBase);
        const int64_t duration = av_rescale_q(pkt->duration, timeBase, trackTimeBase);
        if (appender.AddSample(track->outIdx, pkt->data, pkt->size, time, duration) != 0) {
            fprintf(stderr, "Error muxing metadata packet\n");
            return AVERROR(EIO);
        }
    }
    return 0;
}

void CameraMetadataRemuxer::copyTags(Mlt::MP4MetadataAppender& appender) const
{
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(metadata_.getMetadata(), "", entry, AV_DICT_IGNORE_SUFFIX)))
        appender.AddTag(entry->key, entry->value);
}

} // namespace ffmpeg
