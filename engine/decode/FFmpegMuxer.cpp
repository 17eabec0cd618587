#include "FFmpegMuxer.h"

#include "FFmpegLog.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cassert>

namespace ffmpeg {

FFmpegMuxer::FFmpegMuxer() = default;
FFmpegMuxer::~FFmpegMuxer() = default;

int FFmpegMuxer::getFmtCtx(const std::string& path)
{
    AVFormatContext* ctx = nullptr;
    int ret = avformat_alloc_output_context2(&ctx, nullptr, "mp4", path.c_str());
    if (ret < 0 || !ctx) {
        FFMPEG_LOG_ERROR_CODE("failed to allocate output context", ret < 0 ? ret : AVERROR(ENOMEM));
        return -2;
    }
    fmtCtx_.reset(ctx);
    return 0;
}

int FFmpegMuxer::open(const std::string& path)
{
    fmtCtx_.reset();
    srcTimeBases_.clear();
    if (getFmtCtx(path) < 0)
        return -2;
    int ret = avio_open(&fmtCtx_->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to open output file", ret);
        // Without a file there is nothing to write to: stay closed.
        fmtCtx_.reset();
        return ret;
    }
    return 0;
}

int FFmpegMuxer::addStream(const AVStream* in, int& outIdx)
{
    assert(fmtCtx_);
    AVStream* stream = avformat_new_stream(fmtCtx_.get(), nullptr);
    if (!stream) {
        FFMPEG_LOG_ERROR("failed to create new stream");
        return -22;
    }
    srcTimeBases_.push_back(in->time_base);
    int ret = avcodec_parameters_copy(stream->codecpar, in->codecpar);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to copy codec parameters", ret);
        return ret;
    }
    stream->time_base = in->time_base;
    outIdx = stream->index;
    return 0;
}

int FFmpegMuxer::setMetadata(const std::string& key, const std::string& value)
{
    if (!fmtCtx_)
        return AVERROR(EINVAL);
    int ret = av_dict_set(&fmtCtx_->metadata, key.c_str(), value.c_str(), 0);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to set metadata", ret);
        return ret;
    }
    return 0;
}

int FFmpegMuxer::setMetadata(const AVDictionary* dict)
{
    if (!fmtCtx_)
        return AVERROR(EINVAL);
    int ret = av_dict_copy(&fmtCtx_->metadata, dict, 0);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to copy metadata", ret);
        return ret;
    }
    return 0;
}

int FFmpegMuxer::setDmfOpt()
{
    if (!fmtCtx_)
        return AVERROR(EINVAL);
    int ret = av_opt_set(fmtCtx_.get(), "movflags", "use_dmf_metadata_tags", AV_OPT_SEARCH_CHILDREN);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to set dfm metadata tags", ret);
        return ret;
    }
    return 0;
}

int FFmpegMuxer::writeHeader()
{
    assert(fmtCtx_);
    int ret = avformat_write_header(fmtCtx_.get(), nullptr);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to write header", ret);
        return ret;
    }
    return 0;
}

int FFmpegMuxer::writePacket(AVPacket* pkt, int streamIdx)
{
    assert(fmtCtx_);
    assert(streamIdx >= 0 && streamIdx < static_cast<int>(fmtCtx_->nb_streams));
    pkt->stream_index = streamIdx;
    pkt->pos = -1;
    av_packet_rescale_ts(pkt, srcTimeBases_[streamIdx], fmtCtx_->streams[streamIdx]->time_base);
    int ret = av_interleaved_write_frame(fmtCtx_.get(), pkt);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to write frame", ret);
        return ret;
    }
    return 0;
}

int FFmpegMuxer::writeTrailer()
{
    assert(fmtCtx_);
    int ret = av_write_trailer(fmtCtx_.get());
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("failed to write trailer", ret);
        return ret;
    }
    return 0;
}

} // namespace ffmpeg
