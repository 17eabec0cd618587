#include "AssetFrameDecoder.h"

#include "decoders/TarvoPixelBufferConverter.h"
#include "gl/MltPixelBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr AVRational kTickBase{1, int(AssetFrameDecoder::kTicksPerSecond)};

int videoStreamNumber(AVFormatContext* context, int videoIndex)
{
    int seen = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (seen++ == videoIndex)
            return int(i);
    }
    return -1;
}

// Unspecified code points read as BT.709, the engine's default word.
int codePoint(int value)
{
    return value <= 0 || value == 2 ? 1 : value;
}

} // namespace

AssetFrameDecoder::AssetFrameDecoder(std::string path, int videoIndex, std::shared_ptr<AssetSampleIndex> index,
                                     std::vector<AssetSegment> segments)
    : path_(std::move(path))
    , videoIndex_(videoIndex)
    , index_(std::move(index))
    , segments_(std::move(segments))
    , packet_(av_packet_alloc())
{
}

AssetFrameDecoder::~AssetFrameDecoder() = default;

bool AssetFrameDecoder::mapToOutput(const std::vector<AssetSegment>& segments, int64_t source, int64_t* output)
{
    if (segments.empty()) {
        *output = source;
        return true;
    }
    for (const AssetSegment& segment : segments) {
        if (segment.sourceDuration <= 0 || source < segment.sourceStart ||
            source >= segment.sourceStart + segment.sourceDuration)
            continue;
        *output = segment.targetStart +
                  av_rescale(source - segment.sourceStart, segment.targetDuration, segment.sourceDuration);
        return true;
    }
    return false;
}

int64_t AssetFrameDecoder::mapToSource(const std::vector<AssetSegment>& segments, int64_t output)
{
    if (segments.empty())
        return output;
    for (const AssetSegment& segment : segments) {
        if (segment.targetDuration > 0 && output < segment.targetStart + segment.targetDuration)
            return segment.sourceStart +
                   av_rescale(std::max<int64_t>(output - segment.targetStart, 0), segment.sourceDuration,
                              segment.targetDuration);
    }
    const AssetSegment& last = segments.back();
    return last.sourceStart + last.sourceDuration;
}

void AssetFrameDecoder::setTimeRange(int64_t start, int64_t duration)
{
    start_ = start;
    duration_ = std::max<int64_t>(duration, 0);
}

int AssetFrameDecoder::fail(int code)
{
    status_ = code;
    return code;
}

int AssetFrameDecoder::startSession()
{
    if (!packet_)
        return fail(AVERROR(ENOMEM));
    int ret = input_.open(path_);
    if (ret < 0)
        return fail(ret);
    const int number = videoStreamNumber(input_.context(), videoIndex_);
    if (number < 0)
        return fail(AVERROR_STREAM_NOT_FOUND);
    stream_ = input_.context()->streams[number];
    for (unsigned i = 0; i < input_.context()->nb_streams; ++i)
        input_.context()->streams[i]->discard = int(i) == number ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    if ((ret = decoder_.init(stream_->codecpar)) < 0)
        return fail(ret);
    int width = stream_->codecpar->width;
    int height = stream_->codecpar->height;
    if (maxWidth_ > 0 && std::max(width, height) > maxWidth_) {
        const double scale = double(maxWidth_) / std::max(width, height);
        width = std::max(2, int(std::lround(width * scale / 2)) * 2);
        height = std::max(2, int(std::lround(height * scale / 2)) * 2);
    }
    converter_ = std::make_unique<TarvoPixelBufferConverter>(pixelType_, width, height);
    const int64_t source = mapToSource(segments_, start_);
    const int64_t target = av_rescale_q(source, kTickBase, stream_->time_base);
    if (source > 0)
        av_seek_frame(input_.context(), number, target, AVSEEK_FLAG_BACKWARD);
    return 0;
}

void AssetFrameDecoder::stopSession()
{
    ended_ = true;
}

void AssetFrameDecoder::cancelSession()
{
    cancelled_ = true;
    input_.interrupt();
}

int AssetFrameDecoder::readAndSend()
{
    while (true) {
        const int ret = av_read_frame(input_.context(), packet_.get());
        if (ret == AVERROR_EOF) {
            draining_ = true;
            return decoder_.sendPacket(nullptr);
        }
        if (ret < 0)
            return ret;
        if (packet_->stream_index != stream_->index) {
            av_packet_unref(packet_.get());
            continue;
        }
        if (index_) {
            const int sample = index_->atPosition(packet_->pos);
            if (sample >= 0)
                decodingIndex_ = sample;
        }
        const int sent = decoder_.sendPacket(packet_.get());
        av_packet_unref(packet_.get());
        // A damaged packet costs its picture, not the session.
        return sent == AVERROR_INVALIDDATA ? 0 : sent;
    }
}

std::unique_ptr<AssetVideoSample> AssetFrameDecoder::receive()
{
    AVFrame* decoded = nullptr;
    if (decoder_.receiveFrame(&decoded) != 0)
        return nullptr;
    const int64_t pts = decoded->best_effort_timestamp != AV_NOPTS_VALUE ? decoded->best_effort_timestamp : decoded->pts;
    const int64_t startTime = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    const int64_t source = av_rescale_q(pts - startTime, stream_->time_base, kTickBase);
    auto sample = std::make_unique<AssetVideoSample>();
    int64_t output = 0;
    if (!mapToOutput(segments_, source, &output))
        return sample; // not shown: an empty sample tells the caller to go on
    sample->frame.reset(av_frame_clone(decoded));
    sample->pts = double(output) / kTicksPerSecond;
    sample->originalPts = double(source) / kTicksPerSecond;
    sample->sampleIndex = index_ ? index_->presentationNumber(index_->atPosition(decoded->pkt_pos)) : -1;
    return sample;
}

std::unique_ptr<AssetVideoSample> AssetFrameDecoder::copyNextSample()
{
    if (!stream_ || ended_ || status_ != 0)
        return nullptr;
    const int64_t end = start_ + duration_;
    while (!cancelled_) {
        std::unique_ptr<AssetVideoSample> sample = receive();
        if (sample) {
            if (!sample->frame)
                continue;
            if (std::llround(sample->pts * kTicksPerSecond) >= end) {
                ended_ = true;
                return nullptr;
            }
            return sample;
        }
        if (draining_) {
            ended_ = true;
            return nullptr;
        }
        const int ret = readAndSend();
        if (ret == AVERROR_EXIT || cancelled_) {
            cancelled_ = true;
            return nullptr;
        }
        if (ret < 0 && ret != AVERROR(EAGAIN)) {
            fail(ret);
            return nullptr;
        }
    }
    return nullptr;
}

std::shared_ptr<MltPixelBuffer> AssetFrameDecoder::pixels(const AssetVideoSample& sample)
{
    return converter_ && sample.frame ? converter_->convert(sample.frame.get()) : nullptr;
}

int AssetFrameDecoder::outputColorspace() const
{
    if (!keepOriginalColorspace_ || !stream_)
        return expectColorspace_;
    const AVCodecParameters* par = stream_->codecpar;
    return codePoint(par->color_primaries) | (codePoint(par->color_trc) << 8) | (codePoint(par->color_space) << 16);
}

bool AssetFrameDecoder::nextSampleInfo(int64_t ticks, int* number, double* seconds) const
{
    if (!index_ || !index_->entry() || index_->entry()->ptsTimeScale <= 0)
        return false;
    const AVRational ptsBase{1, index_->entry()->ptsTimeScale};
    const int64_t source = av_rescale_q(mapToSource(segments_, ticks), kTickBase, ptsBase);
    const int next = index_->firstAfter(source);
    if (next < 0)
        return false;
    const int64_t nextSource = av_rescale_q(index_->entry()->records[size_t(next)].pts, ptsBase, kTickBase);
    int64_t output = 0;
    if (!mapToOutput(segments_, nextSource, &output))
        return false;
    *number = index_->presentationNumber(next);
    *seconds = double(output) / kTicksPerSecond;
    return true;
}
