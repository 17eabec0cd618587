#include "AssetAudioReader.h"

#include "base/tarvo_log.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr AVRational kTickBase{1, 30000};
constexpr AVRational kSampleBase{1, AssetAudioReader::kFrequency};
constexpr auto kReadTimeout = std::chrono::seconds(1);
constexpr auto kFinishRetry = std::chrono::milliseconds(1);

int audioStreamNumber(AVFormatContext* context, int audioIndex)
{
    int seen = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (seen++ == audioIndex)
            return int(i);
    }
    return -1;
}

} // namespace

AssetAudioReader::AssetAudioReader(std::string path, int audioIndex, std::vector<AssetAudioRange> composition)
    : path_(std::move(path)), audioIndex_(audioIndex), composition_(std::move(composition)), packet_(av_packet_alloc())
{
    watchdog_ = std::thread([this] { watch(); });
}

AssetAudioReader::~AssetAudioReader()
{
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        stopping_ = true;
    }
    watchWake_.notify_all();
    watchdog_.join();
}

int AssetAudioReader::open()
{
    if (!packet_)
        return AVERROR(ENOMEM);
    int ret = input_.open(path_);
    if (ret < 0)
        return ret;
    const int number = audioStreamNumber(input_.context(), audioIndex_);
    if (number < 0)
        return AVERROR_STREAM_NOT_FOUND;
    stream_ = input_.context()->streams[number];
    for (unsigned i = 0; i < input_.context()->nb_streams; ++i)
        input_.context()->streams[i]->discard = int(i) == number ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return 0;
}

void AssetAudioReader::markFinished()
{
    finished_ = true;
    input_.interrupt();
}

bool AssetAudioReader::startRange()
{
    while (range_ < composition_.size() && composition_[range_].duration <= 0)
        ++range_;
    if (range_ >= composition_.size())
        return false;
    const AssetAudioRange& range = composition_[range_];
    rangeStartSample_ = av_rescale_q(range.start, kTickBase, kSampleBase);
    rangeEndSample_ = av_rescale_q(range.start + range.duration, kTickBase, kSampleBase);
    const int64_t startTime = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    av_seek_frame(input_.context(), stream_->index, startTime + av_rescale_q(range.start, kTickBase, stream_->time_base),
                  AVSEEK_FLAG_BACKWARD);
    // Fresh converters per range: their timing must not carry over a jump.
    decoder_ = std::make_unique<ffmpeg::FFmpegDecoder>();
    resampler_ = std::make_unique<ffmpeg::FFmpegResampler>();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (decoder_->init(stream_->codecpar) < 0 || resampler_->init(&stereo, AV_SAMPLE_FMT_S16, kFrequency, false) < 0)
        return false;
    draining_ = false;
    rangeOpen_ = true;
    return true;
}

bool AssetAudioReader::convert(AVFrame* frame, AssetAudioBlock& block)
{
    const int64_t startTime = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const int64_t first = av_rescale_q(pts - startTime, stream_->time_base, kSampleBase);
    if (first >= rangeEndSample_) {
        rangeOpen_ = false;
        return false;
    }
    AVFrame* converted = nullptr;
    if (resampler_->convert(frame, &converted) < 0 || !converted || converted->nb_samples <= 0)
        return false;
    const int64_t from = std::max(first, rangeStartSample_);
    const int64_t to = std::min(first + converted->nb_samples, rangeEndSample_);
    if (to <= from)
        return false;
    const size_t frameBytes = kChannels * kBytesPerSample;
    const uint8_t* data = converted->data[0] + size_t(from - first) * frameBytes;
    block.bytes.assign(data, data + size_t(to - from) * frameBytes);
    block.speed = composition_[range_].speed;
    block.sourceTime = av_rescale_q(from, kSampleBase, kTickBase);
    if (to == rangeEndSample_)
        rangeOpen_ = false;
    return true;
}

bool AssetAudioReader::decodeSome(AssetAudioBlock& block)
{
    while (rangeOpen_ && !finished_) {
        AVFrame* frame = nullptr;
        const int received = decoder_->receiveFrame(&frame);
        if (received == 0) {
            if (convert(frame, block))
                return true;
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining_) {
            rangeOpen_ = false;
            break;
        }
        const int ret = av_read_frame(input_.context(), packet_.get());
        if (ret == AVERROR_EOF) {
            draining_ = true;
            decoder_->sendPacket(nullptr);
        } else if (ret < 0) {
            if (ret == AVERROR_EXIT)
                finished_ = true;
            rangeOpen_ = false;
        } else {
            if (packet_->stream_index == stream_->index)
                decoder_->sendPacket(packet_.get());
            av_packet_unref(packet_.get());
        }
    }
    return false;
}

bool AssetAudioReader::read(AssetAudioBlock& block)
{
    if (!stream_)
        return false;
    arm();
    bool got = false;
    while (!got && !finished_) {
        if (!rangeOpen_) {
            if (begun_)
                ++range_;
            begun_ = true;
            if (!startRange()) {
                finished_ = true;
                break;
            }
        }
        got = decodeSome(block);
    }
    disarm();
    return got;
}

void AssetAudioReader::arm()
{
    std::lock_guard<std::mutex> lock(watchMutex_);
    pending_ = true;
    ++readNumber_;
    watchWake_.notify_all();
}

void AssetAudioReader::disarm()
{
    std::lock_guard<std::mutex> lock(watchMutex_);
    pending_ = false;
}

void AssetAudioReader::watch()
{
    std::unique_lock<std::mutex> lock(watchMutex_);
    while (!stopping_) {
        watchWake_.wait(lock, [this] { return stopping_ || pending_; });
        const uint64_t watched = readNumber_;
        if (watchWake_.wait_for(lock, kReadTimeout, [&] { return stopping_ || !pending_ || readNumber_ != watched; }))
            continue;
        TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "copyNextSampleBufferTimeOut 1s");
        while (pending_ && readNumber_ == watched && !stopping_) {
            markFinished();
            watchWake_.wait_for(lock, kFinishRetry);
        }
    }
}
