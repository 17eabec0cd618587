#include "FFmpegDemuxer.h"

#include "FFmpegInfos.h"
#include "FFmpegLog.h"
#include "MetaDataTag.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace ffmpeg {

namespace {

constexpr const char* kCustomBufferName = "custom buffer";
constexpr int kBoxHeaderSize = 8;
constexpr int kLargeBoxHeaderSize = 16;

const char* missing_protocol_message(const std::string& protocol)
{
    return protocol == "https" ? "HTTPS protocol is not enabled in this FFmpeg build. Please rebuild FFmpeg with "
                                 "--enable-protocol=https"
                               : "HTTP protocol is not enabled in this FFmpeg build. Please rebuild FFmpeg with "
                                 "--enable-protocol=http";
}

bool is_meta_data_tag(uint32_t tag)
{
    return std::find(business::kMetaDataTag.begin(), business::kMetaDataTag.end(), tag) !=
           business::kMetaDataTag.end();
}

} // namespace

FFmpegDemuxer::FFmpegDemuxer()
    : audioBestStreamIdx_(AVERROR_STREAM_NOT_FOUND)
    , videoBestStreamIdx_(AVERROR_STREAM_NOT_FOUND)
{
}

FFmpegDemuxer::~FFmpegDemuxer() = default;

void FFmpegDemuxer::reset(std::string path)
{
    path_ = std::move(path);
    // A failed reopen must not leave the previous input half in place.
    fmtCtx_.reset();
    audioStreamIdxs_.clear();
    videoStreamIdxs_.clear();
    metaStreamIdxs_.clear();
    audioBestStreamIdx_ = AVERROR_STREAM_NOT_FOUND;
    videoBestStreamIdx_ = AVERROR_STREAM_NOT_FOUND;
    packet_.reset();
}

int FFmpegDemuxer::open(const std::string& path)
{
    reset(path);
    InputUrl url(path_);
    if (url.isNetwork() && !infos::isInputProtocolSupported(url.networkProtocol())) {
        FFMPEG_LOG_ERROR(missing_protocol_message(url.networkProtocol()));
        return -2;
    }
    if (getFmtCtx(url) < 0)
        return -2;
    return finishOpen();
}

int FFmpegDemuxer::open(AVIOContext* io)
{
    reset(kCustomBufferName);
    if (!io)
        return -22;
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) {
        FFMPEG_LOG_ERROR("avformat_alloc_context failed");
        return -22;
    }
    // FFmpeg flags a preset pb as custom IO, so closing the context leaves io to the caller.
    ctx->pb = io;
    int ret = avformat_open_input(&ctx, nullptr, nullptr, nullptr);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("avformat_open_input failed", ret);
        return -22;
    }
    fmtCtx_.reset(ctx);
    return finishOpen();
}

int FFmpegDemuxer::getFmtCtx(const InputUrl& url)
{
    AVDictionary* options = url.openOptions();
    AVFormatContext* ctx = nullptr;
    int ret = avformat_open_input(&ctx, url.text().c_str(), nullptr, &options);
    av_dict_free(&options);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("avformat_open_input failed to open video device " + url.text(), ret);
        return ret;
    }
    fmtCtx_.reset(ctx);
    return 0;
}

int FFmpegDemuxer::finishOpen()
{
    int ret = detectStreamInfo();
    if (ret < 0) {
        // An input whose streams are unknown cannot be read: report it as not opened.
        reset(path_);
        return ret;
    }
    packet_.reset(av_packet_alloc());
    if (!packet_) {
        reset(path_);
        return -12;
    }
    return 0;
}

int FFmpegDemuxer::detectStreamInfo()
{
    AVFormatContext* ctx = fmtCtx_.get();
    int ret = avformat_find_stream_info(ctx, nullptr);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("avformat_find_stream_info error", ret);
        return ret;
    }
    if (ctx->duration == AV_NOPTS_VALUE) {
        FFMPEG_LOG_ERROR("can't detect media duration");
        return -22;
    }
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* par = ctx->streams[i]->codecpar;
        const int idx = static_cast<int>(i);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO)
            videoStreamIdxs_.push_back(idx);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            audioStreamIdxs_.push_back(idx);
        if (is_meta_data_tag(par->codec_tag))
            metaStreamIdxs_[par->codec_tag].push_back(idx);
    }
    audioBestStreamIdx_ = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    videoBestStreamIdx_ = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return 0;
}

bool FFmpegDemuxer::isOpened() const
{
    return fmtCtx_ != nullptr;
}

int FFmpegDemuxer::readPacket(AVPacket** out)
{
    assert(fmtCtx_);
    assert(out);
    int ret = 0;
    do {
        av_packet_unref(packet_.get());
        ret = av_read_frame(fmtCtx_.get(), packet_.get());
        // Packets read while probing were queued before any stream was discarded.
    } while (ret == 0 && fmtCtx_->streams[packet_->stream_index]->discard == AVDISCARD_ALL);
    if (ret == 0) {
        *out = packet_.get();
        return 0;
    }
    if (ret != AVERROR_EOF && ret != AVERROR(EAGAIN))
        FFMPEG_LOG_ERROR_CODE("read frame error: " + path_, ret);
    return ret;
}

std::vector<int> FFmpegDemuxer::getAudioStreamIdxs() const
{
    assert(fmtCtx_);
    return audioStreamIdxs_;
}

std::vector<int> FFmpegDemuxer::getVideoStreamIdxs() const
{
    assert(fmtCtx_);
    return videoStreamIdxs_;
}

std::vector<int> FFmpegDemuxer::getMetaStreamIdxs(uint32_t tag) const
{
    assert(fmtCtx_);
    auto found = metaStreamIdxs_.find(tag);
    return found != metaStreamIdxs_.end() ? found->second : std::vector<int>();
}

int FFmpegDemuxer::getAudioBestStreamIdx() const
{
    assert(fmtCtx_);
    return audioBestStreamIdx_;
}

int FFmpegDemuxer::getVideoBestStreamIdx() const
{
    assert(fmtCtx_);
    return videoBestStreamIdx_;
}

AVStream* FFmpegDemuxer::streamOfKind(const std::vector<int>& idxs, int bestIdx, int idx) const
{
    assert(fmtCtx_);
    if (idx == -1)
        idx = bestIdx;
    if (idx < 0 || std::find(idxs.begin(), idxs.end(), idx) == idxs.end())
        return nullptr;
    return fmtCtx_->streams[idx];
}

AVStream* FFmpegDemuxer::getVideoStream(int idx) const
{
    return streamOfKind(videoStreamIdxs_, videoBestStreamIdx_, idx);
}

AVStream* FFmpegDemuxer::getAudioStream(int idx) const
{
    return streamOfKind(audioStreamIdxs_, audioBestStreamIdx_, idx);
}

AVStream* FFmpegDemuxer::getStream(int stream_idx) const
{
    assert(fmtCtx_);
    assert(stream_idx >= 0 && stream_idx < getStreamsNb());
    return fmtCtx_->streams[stream_idx];
}

int FFmpegDemuxer::getStreamsNb() const
{
    assert(fmtCtx_);
    return static_cast<int>(fmtCtx_->nb_streams);
}

int64_t FFmpegDemuxer::getDuration() const
{
    assert(fmtCtx_);
    return fmtCtx_->duration;
}

int FFmpegDemuxer::seek(int64_t time, int streamIdx)
{
    assert(fmtCtx_);
    int64_t target = time < 1 ? 0 : std::min(time, getDuration());
    if (streamIdx != -1) {
        if (streamIdx < 0 || streamIdx >= getStreamsNb())
            return AVERROR(EINVAL);
        target = av_rescale_q(target, AV_TIME_BASE_Q, fmtCtx_->streams[streamIdx]->time_base);
    }
    int ret = av_seek_frame(fmtCtx_.get(), streamIdx, target, AVSEEK_FLAG_BACKWARD);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("av_seek_frame error", ret);
        return ret;
    }
    return 0;
}

std::string FFmpegDemuxer::getDeviceName() const
{
    assert(fmtCtx_);
    return path_;
}

AVDictionary* FFmpegDemuxer::getMetadata() const
{
    assert(fmtCtx_);
    return fmtCtx_->metadata;
}

std::string FFmpegDemuxer::getMetadata(const std::string& key) const
{
    assert(fmtCtx_);
    const AVDictionaryEntry* entry = av_dict_get(fmtCtx_->metadata, key.c_str(), nullptr, AV_DICT_MATCH_CASE);
    return entry ? entry->value : std::string();
}

bool FFmpegDemuxer::readBoxHeader(int64_t fileSize, uint32_t& type, int64_t& payloadSize)
{
    AVIOContext* pb = fmtCtx_->pb;
    const int64_t start = avio_tell(pb);
    if (fileSize - start < kBoxHeaderSize)
        return false;
    const uint32_t size = avio_rb32(pb);
    type = avio_rl32(pb);
    if (size == 1) {
        if (fileSize - start < kLargeBoxHeaderSize)
            return false;
        const uint64_t largeSize = avio_rb64(pb);
        if (largeSize < kLargeBoxHeaderSize || largeSize > static_cast<uint64_t>(fileSize - start))
            return false;
        payloadSize = static_cast<int64_t>(largeSize) - kLargeBoxHeaderSize;
    } else if (size == 0) {
        payloadSize = fileSize - kBoxHeaderSize - start;
    } else {
        // A size below the header or past the end would make the walk loop or run away.
        if (size < kBoxHeaderSize || size > fileSize - start)
            return false;
        payloadSize = static_cast<int64_t>(size) - kBoxHeaderSize;
    }
    return !pb->error && !avio_feof(pb);
}

BoxBuffer FFmpegDemuxer::getBoxBuffer(const std::string& type)
{
    assert(fmtCtx_);
    const uint32_t tag = get_FourCC(type);
    AVIOContext* pb = fmtCtx_->pb;
    if (!pb)
        return nullptr;
    const int64_t fileSize = avio_size(pb);
    if (fileSize < 0) {
        FFMPEG_LOG_ERROR_CODE("avio_size failed", static_cast<int>(fileSize));
        return nullptr;
    }
    int64_t ret = avio_seek(pb, 0, SEEK_SET);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("avio_seek failed", static_cast<int>(ret));
        return nullptr;
    }
    uint32_t boxType = 0;
    int64_t payloadSize = 0;
    while (avio_tell(pb) < fileSize && readBoxHeader(fileSize, boxType, payloadSize)) {
        if (boxType != tag) {
            if (avio_skip(pb, payloadSize) < 0)
                return nullptr;
            continue;
        }
        uint8_t* data = payloadSize <= INT_MAX ? static_cast<uint8_t*>(av_malloc(payloadSize)) : nullptr;
        if (!data) {
            FFMPEG_LOG_ERROR("av_buffer_alloc failed");
            return nullptr;
        }
        int read = avio_read(pb, data, static_cast<int>(payloadSize));
        if (read != payloadSize) {
            FFMPEG_LOG_ERROR_CODE("avio_read failed", read < 0 ? read : AVERROR_EOF);
            av_free(data);
            return nullptr;
        }
        return BoxBuffer(new BoxBufferData{data, payloadSize});
    }
    return nullptr;
}

int FFmpegDemuxer::getMediaType() const
{
    assert(fmtCtx_);
    if (videoStreamIdxs_.empty())
        return 2;
    if (videoStreamIdxs_.size() >= 2 && videoStreamIdxs_[0] == 0 && videoStreamIdxs_[1] == 1)
        return 1;
    return 0;
}

int FFmpegDemuxer::setActiveStream(int idx)
{
    assert(fmtCtx_);
    if (idx < 0 || idx >= getStreamsNb())
        return -22;
    for (int i = 0; i < getStreamsNb(); ++i)
        fmtCtx_->streams[i]->discard = i == idx ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return 0;
}

} // namespace ffmpeg
