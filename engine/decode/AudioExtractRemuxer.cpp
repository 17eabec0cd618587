#include "AudioExtractRemuxer.h"

#include "FFmpegDemuxer.h"
#include "FFmpegMuxer.h"

AudioExtractRemuxer::AudioExtractRemuxer()
    : demuxer(std::make_unique<ffmpeg::FFmpegDemuxer>()), muxer(std::make_unique<ffmpeg::FFmpegMuxer>())
{
}

AudioExtractRemuxer::~AudioExtractRemuxer() = default;

bool AudioExtractRemuxer::init(std::string input, std::string output)
{
    inputPath = std::move(input);
    outputPath = std::move(output);
    if (demuxer->open(inputPath) < 0)
        return false;
    if (demuxer->getAudioBestStreamIdx() < 0)
        return false;
    duration = getAudioDuration();
    progress = 0;
    return true;
}

int64_t AudioExtractRemuxer::getAudioDuration()
{
    const AVStream* stream = demuxer->isOpened() ? demuxer->getAudioStream(-1) : nullptr;
    if (!stream)
        return AV_NOPTS_VALUE;
    if (stream->duration != AV_NOPTS_VALUE)
        return stream->duration;
    const int64_t container = demuxer->getDuration();
    if (container == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(container, AV_TIME_BASE_Q, stream->time_base);
}

double AudioExtractRemuxer::getProgress()
{
    const int64_t reached = progress;
    if (reached == duration)
        return 1.0;
    // An unknown length gives no fraction until the copy is done.
    if (duration <= 0)
        return 0.0;
    return static_cast<double>(reached) / static_cast<double>(duration);
}

int AudioExtractRemuxer::start()
{
    if (!demuxer->isOpened() || demuxer->getAudioBestStreamIdx() < 0)
        return AVERROR(EINVAL);
    running = true;
    const int audioIdx = demuxer->getAudioBestStreamIdx();
    int outIdx = -1;
    int ret = muxer->open(outputPath);
    if (ret >= 0)
        ret = muxer->addStream(demuxer->getStream(audioIdx), outIdx);
    if (ret >= 0)
        ret = muxer->writeHeader();
    if (ret >= 0)
        ret = copyPackets(audioIdx, outIdx);
    // An unfinished trailer leaves a file without its index: the copy failed.
    if (ret >= 0)
        ret = muxer->writeTrailer();
    running = false;
    if (ret < 0)
        return ret;
    progress = duration;
    return 0;
}

int AudioExtractRemuxer::copyPackets(int audioIdx, int outIdx)
{
    const int64_t startTime = demuxer->getStream(audioIdx)->start_time;
    const int64_t origin = startTime == AV_NOPTS_VALUE ? 0 : startTime;
    AVPacket* packet = nullptr;
    while (running) {
        const int ret = demuxer->readPacket(&packet);
        if (ret == AVERROR(EAGAIN))
            continue;
        if (ret == AVERROR_EOF)
            break;
        if (ret < 0)
            return ret;
        if (packet->stream_index != audioIdx)
            continue;
        if (packet->pts != AV_NOPTS_VALUE)
            progress = packet->pts - origin;
        const int written = muxer->writePacket(packet, outIdx);
        if (written < 0)
            return written;
    }
    return 0;
}
