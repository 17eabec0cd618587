#include "AssetFrameReader.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

bool isPlanar420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

bool isFullRange(const AVFrame* frame)
{
    return frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
           frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
}

} // namespace

void AssetFrameReader::SwsContextDeleter::operator()(SwsContext* ctx) const
{
    sws_freeContext(ctx);
}

AssetFrameReader::AssetFrameReader() = default;
AssetFrameReader::~AssetFrameReader() = default;

int AssetFrameReader::videoTrack(Track track) const
{
    // A cover picture is stored as a video stream but is no track of the movie.
    std::vector<int> tracks;
    for (int idx : demuxer_.getVideoStreamIdxs())
        if (!(demuxer_.getStream(idx)->disposition & AV_DISPOSITION_ATTACHED_PIC))
            tracks.push_back(idx);
    if (tracks.empty())
        return -1;
    return track == Track::First ? tracks.front() : tracks.back();
}

AssetResult AssetFrameReader::open(const std::string& path, Track track)
{
    stream_ = nullptr;
    path_ = path;
    int ret = demuxer_.open(path);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot open " + path);
    const int idx = videoTrack(track);
    if (idx < 0)
        return AssetError::global(-1, "no video track in " + path);
    if ((ret = demuxer_.setActiveStream(idx)) < 0)
        return AssetError::ffmpeg(ret, "cannot select the video track of " + path);
    converted_.reset(av_frame_alloc());
    if (!converted_)
        return AssetError::ffmpeg(AVERROR(ENOMEM), "cannot allocate a frame");
    stream_ = demuxer_.getStream(idx);
    width_ = stream_->codecpar->width;
    height_ = stream_->codecpar->height;
    return std::nullopt;
}

const AVStream* AssetFrameReader::stream() const
{
    return stream_;
}

ZKAffineTransform AssetFrameReader::transform() const
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, &size);
    int32_t matrix[9];
    if (!data || size < sizeof matrix)
        return ZKAffineTransform{};
    std::memcpy(matrix, data, sizeof matrix);
    return ZKAffineTransform::fromDisplayMatrix(matrix);
}

int64_t AssetFrameReader::trackStart() const
{
    return stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
}

int64_t AssetFrameReader::trackDuration() const
{
    return stream_->duration == AV_NOPTS_VALUE ? -1 : stream_->duration;
}

int64_t AssetFrameReader::estimatedDataRate() const
{
    return stream_->codecpar->bit_rate > 0 ? stream_->codecpar->bit_rate : 0;
}

void AssetFrameReader::setOutputSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

AssetResult AssetFrameReader::read(int64_t start, int64_t end, const FrameSink& sink)
{
    Pass pass{start, start, end, sink};
    AssetResult result = readPass(pass);
    if (result || !pass.overshot)
        return result;
    // The index led past the range's first frames (a key frame found by decode time); the
    // track's start is always early enough.
    Pass again{trackStart(), start, end, sink};
    return readPass(again);
}

AssetResult AssetFrameReader::readPass(Pass& pass)
{
    ffmpeg::FFmpegDecoder decoder;
    int ret = decoder.init(stream_->codecpar);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot open a decoder for " + path_);
    ret = demuxer_.seek(av_rescale_q(pass.seekTarget, stream_->time_base, AV_TIME_BASE_Q), stream_->index);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot seek in " + path_);
    AVPacket* packet = nullptr;
    while (!pass.done) {
        ret = demuxer_.readPacket(&packet);
        if (ret == AVERROR_EOF)
            break;
        if (ret < 0)
            return AssetError::ffmpeg(ret, "cannot read " + path_);
        if (packet->stream_index != stream_->index)
            continue;
        if ((ret = decoder.sendPacket(packet)) < 0)
            return AssetError::ffmpeg(ret, "cannot decode " + path_);
        if (AssetResult error = decodeAvailable(decoder, pass))
            return error;
    }
    if (pass.done)
        return std::nullopt;
    if ((ret = decoder.sendPacket(nullptr)) < 0 && ret != AVERROR_EOF)
        return AssetError::ffmpeg(ret, "cannot drain the decoder of " + path_);
    return decodeAvailable(decoder, pass);
}

AssetResult AssetFrameReader::decodeAvailable(ffmpeg::FFmpegDecoder& decoder, Pass& pass)
{
    AVFrame* frame = nullptr;
    int ret = 0;
    while (!pass.done && (ret = decoder.receiveFrame(&frame)) == 0) {
        const int64_t time = frame->best_effort_timestamp;
        if (time == AV_NOPTS_VALUE)
            continue; // cannot be placed in the range
        if (pass.firstFrame) {
            pass.firstFrame = false;
            if (time > pass.start && pass.seekTarget > trackStart()) {
                pass.overshot = pass.done = true;
                return std::nullopt;
            }
        }
        if (time < pass.start)
            continue;
        if (time >= pass.end) {
            // Frames leave the decoder in presentation order: the rest lie later still.
            pass.done = true;
            return std::nullopt;
        }
        frame->pts = time;
        if (AssetResult error = deliver(frame, pass.sink))
            return error;
    }
    if (pass.done || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
        return std::nullopt;
    return AssetError::ffmpeg(ret, "cannot decode " + path_);
}

AssetResult AssetFrameReader::deliver(const AVFrame* decoded, const FrameSink& sink)
{
    av_frame_unref(converted_.get());
    if (isPlanar420(decoded->format) && decoded->width == width_ && decoded->height == height_) {
        const int ret = av_frame_ref(converted_.get(), decoded);
        if (ret < 0)
            return AssetError::ffmpeg(ret, "cannot reference a frame");
        converted_->format = AV_PIX_FMT_YUV420P;
    } else if (AssetResult error = convert(decoded)) {
        return error;
    }
    if (isFullRange(decoded))
        converted_->color_range = AVCOL_RANGE_JPEG;
    if (converted_->pkt_duration <= 0)
        converted_->pkt_duration = defaultFrameDuration();
    return sink(converted_.get());
}

AssetResult AssetFrameReader::convert(const AVFrame* decoded)
{
    const AVPixelFormat source = static_cast<AVPixelFormat>(decoded->format);
    scaler_.reset(sws_getCachedContext(scaler_.release(), decoded->width, decoded->height, source, width_, height_,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_)
        return AssetError::ffmpeg(AVERROR(EINVAL), "cannot convert the pictures of " + path_);
    // The range stays what it was: the encoder is told it through the frame.
    const int range = isFullRange(decoded) ? 1 : 0;
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(scaler_.get(), coefficients, range, coefficients, range, 0, 1 << 16, 1 << 16);
    converted_->format = AV_PIX_FMT_YUV420P;
    converted_->width = width_;
    converted_->height = height_;
    int ret = av_frame_get_buffer(converted_.get(), 0);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot allocate a picture");
    ret = sws_scale(scaler_.get(), decoded->data, decoded->linesize, 0, decoded->height, converted_->data,
                    converted_->linesize);
    if (ret < 0)
        return AssetError::ffmpeg(ret, "cannot convert a picture of " + path_);
    if ((ret = av_frame_copy_props(converted_.get(), decoded)) < 0)
        return AssetError::ffmpeg(ret, "cannot copy frame properties");
    return std::nullopt;
}

int64_t AssetFrameReader::defaultFrameDuration() const
{
    const AVRational rate = stream_->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 1;
    const int64_t duration = av_rescale_q(1, av_inv_q(rate), stream_->time_base);
    return duration > 0 ? duration : 1;
}
