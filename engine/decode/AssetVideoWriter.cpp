#include "AssetVideoWriter.h"

#include "base/PlatformUtils.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Used where no bit rate is asked for; low enough that the re-encoding is not seen.
constexpr char kBestQualityCrf[] = "18";

} // namespace

AssetVideoWriter::AssetVideoWriter(std::string target) : target_(std::move(target)) {}

AssetVideoWriter::~AssetVideoWriter()
{
    discard();
}

AssetResult AssetVideoWriter::open(const AssetVideoSettings& settings)
{
    discard();
    durations_.clear();
    lastPts_ = AV_NOPTS_VALUE;
    temporary_ = target_ + ".part-" + tarvo::GenUUID();
    if (AssetResult error = openEncoder(settings))
        return fail(*error);
    if (AssetResult error = openOutput(settings))
        return fail(*error);
    return std::nullopt;
}

AssetResult AssetVideoWriter::openEncoder(const AssetVideoSettings& settings)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return AssetError::ffmpeg(AVERROR_ENCODER_NOT_FOUND, "no libx264 encoder");
    encoder_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    if (!encoder_ || !packet_)
        return AssetError::ffmpeg(AVERROR(ENOMEM), "cannot allocate the encoder");
    AVCodecContext* enc = encoder_.get();
    enc->width = settings.width;
    enc->height = settings.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = settings.timeBase;
    enc->framerate = settings.frameRate;
    enc->color_range = settings.colorRange;
    enc->color_primaries = settings.colorPrimaries;
    enc->color_trc = settings.colorTransfer;
    enc->colorspace = settings.colorSpace;
    // MP4 keeps the parameter sets in the track header, not in the stream.
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = 0;
    if (settings.bitRate > 0)
        enc->bit_rate = settings.bitRate;
    else if ((ret = av_opt_set(enc->priv_data, "crf", kBestQualityCrf, 0)) < 0)
        return AssetError::ffmpeg(ret, "cannot set the encoder's quality");
    frameLength_ = 1;
    if (settings.frameRate.num > 0 && settings.frameRate.den > 0)
        frameLength_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(settings.frameRate), settings.timeBase));
    if ((ret = avcodec_open2(enc, codec, nullptr)) < 0)
        return AssetError::ffmpeg(ret, "cannot open the H.264 encoder");
    return std::nullopt;
}

AssetResult AssetVideoWriter::openOutput(const AssetVideoSettings& settings)
{
    AVFormatContext* ctx = nullptr;
    int ret = avformat_alloc_output_context2(&ctx, nullptr, "mp4", temporary_.c_str());
    if (ret < 0 || !ctx)
        return AssetError::ffmpeg(ret < 0 ? ret : AVERROR(ENOMEM), "cannot make an MP4 output");
    output_.reset(ctx);
    stream_ = avformat_new_stream(ctx, nullptr);
    if (!stream_)
        return AssetError::ffmpeg(AVERROR(ENOMEM), "cannot add the video track");
    if ((ret = avcodec_parameters_from_context(stream_->codecpar, encoder_.get())) < 0)
        return AssetError::ffmpeg(ret, "cannot describe the video track");
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = settings.frameRate;
    if (!settings.transform.isIdentity()) {
        int32_t matrix[9];
        settings.transform.toDisplayMatrix(matrix);
        uint8_t* data = av_stream_new_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix);
        if (!data)
            return AssetError::ffmpeg(AVERROR(ENOMEM), "cannot store the display transform");
        std::memcpy(data, matrix, sizeof matrix);
    }
    if ((ret = avio_open(&ctx->pb, temporary_.c_str(), AVIO_FLAG_WRITE)) < 0)
        return AssetError::ffmpeg(ret, "cannot create a file beside " + target_);
    if ((ret = avformat_write_header(ctx, nullptr)) < 0)
        return AssetError::ffmpeg(ret, "cannot write the movie header");
    return std::nullopt;
}

AssetResult AssetVideoWriter::write(const AVFrame* frame)
{
    if (!encoder_ || !output_)
        return AssetError::ffmpeg(AVERROR(EINVAL), "the movie writer is not open");
    if (frame->format != AV_PIX_FMT_YUV420P || frame->width != encoder_->width ||
        frame->height != encoder_->height)
        return fail(AssetError::ffmpeg(AVERROR(EINVAL), "a frame does not match the movie's pictures"));
    if (frame->pts == AV_NOPTS_VALUE || (lastPts_ != AV_NOPTS_VALUE && frame->pts <= lastPts_))
        return fail(AssetError::ffmpeg(AVERROR(EINVAL), "frame times must grow"));
    lastPts_ = frame->pts;
    durations_[frame->pts] = frame->pkt_duration > 0 ? frame->pkt_duration : frameLength_;
    if (AssetResult error = encode(frame))
        return fail(*error);
    return std::nullopt;
}

AssetResult AssetVideoWriter::encode(const AVFrame* frame)
{
    int ret = avcodec_send_frame(encoder_.get(), frame);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot encode a picture");
    while ((ret = avcodec_receive_packet(encoder_.get(), packet_.get())) == 0) {
        const auto found = durations_.find(packet_->pts);
        if (packet_->duration <= 0)
            packet_->duration = found != durations_.end() ? found->second : frameLength_;
        if (found != durations_.end())
            durations_.erase(found);
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if ((ret = av_interleaved_write_frame(output_.get(), packet_.get())) < 0)
            return AssetError::ffmpeg(ret, "cannot write to " + temporary_);
    }
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
        return std::nullopt;
    return AssetError::ffmpeg(ret, "cannot encode a picture");
}

AssetResult AssetVideoWriter::finish()
{
    if (!encoder_ || !output_)
        return AssetError::ffmpeg(AVERROR(EINVAL), "the movie writer is not open");
    if (AssetResult error = encode(nullptr))
        return fail(*error);
    const int ret = av_write_trailer(output_.get());
    if (ret < 0)
        return fail(AssetError::ffmpeg(ret, "cannot complete " + temporary_));
    if (AssetResult error = closeOutput())
        return fail(*error);
    encoder_.reset();
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(AssetError::system(errno, "cannot move the movie to " + target_));
    temporary_.clear();
    return std::nullopt;
}

AssetResult AssetVideoWriter::closeOutput()
{
    // Closing flushes the last buffered bytes: its result is the write's.
    const int ret = avio_closep(&output_->pb);
    output_.reset();
    stream_ = nullptr;
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot close " + temporary_);
    return std::nullopt;
}

AssetResult AssetVideoWriter::fail(AssetError error)
{
    discard();
    return error;
}

void AssetVideoWriter::discard()
{
    if (output_) {
        avio_closep(&output_->pb);
        output_.reset();
    }
    stream_ = nullptr;
    encoder_.reset();
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}
