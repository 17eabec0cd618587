#include "MultimediaExtractor.h"

#include "ColorSpace.h"
#include "ColorTransfer.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr int kOpenFailed = -1;
constexpr int kStreamInfoFailed = -2;
constexpr int kNoStream = -3;
constexpr int kNoDecoder = -4;
constexpr int kFailed = -1;
constexpr int kStepFailed = 1;
// FFmpegDemuxer::open's code for an input that cannot be opened at all.
constexpr int kNotOpened = -2;
// receiveVideo: no frame for the request yet.
constexpr int kNotFound = 1;
constexpr int kMaxSampleRate = 48000;
constexpr int kClosestFrameMode = 3;
constexpr int kRgbaBytes = 4;
constexpr int kWaveSampleBytes = 2;

int64_t frameTime(const AVFrame* frame)
{
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

AVSampleFormat packedFormat(int requested)
{
    if (requested < 0)
        return AV_SAMPLE_FMT_S16;
    if (requested >= AV_SAMPLE_FMT_NB)
        return AV_SAMPLE_FMT_NONE;
    // The buffer is interleaved whatever the caller asks for.
    return av_get_packed_sample_fmt(static_cast<AVSampleFormat>(requested));
}

} // namespace

void MultimediaExtractor::SwsContextDeleter::operator()(SwsContext* ctx) const
{
    sws_freeContext(ctx);
}

MultimediaExtractor::MultimediaExtractor() = default;

MultimediaExtractor::~MultimediaExtractor()
{
    closeResource();
}

int MultimediaExtractor::setResourcePath(const std::string& path, bool onlyAudio)
{
    if (path.empty()) {
        fprintf(stderr, "resource_path is empty\n");
        return -1;
    }
    if (path != resourcePath)
        resourceChanged = true;
    resourcePath = path;
    audioOnly = onlyAudio;
    return 0;
}

void MultimediaExtractor::setAudioOutInfo(int channels, int sampleRate, int sampleFormat)
{
    requestedChannels = channels;
    requestedSampleRate = sampleRate;
    requestedSampleFormat = sampleFormat;
}

int MultimediaExtractor::closeResource()
{
    decoder.reset();
    demuxer.reset();
    resampler.reset();
    swsCtx.reset();
    swsTransferCtx.reset();
    std::vector<uint8_t>().swap(pcm);
    pcmSkipBytes = 0;
    outFormat = {};
    decodedFormat = {};
    openedKind = Kind::None;
    audioStreamIndex = -1;
    videoStreamIndex = -1;
    lastStartUs = -1;
    lastDurationUs = -1;
    colorStandard = 0;
    colorTransfer = 0;
    return 0;
}

bool MultimediaExtractor::needsOpen(Kind kind) const
{
    return resourceChanged || openedKind != kind;
}

AVStream* MultimediaExtractor::openedStream() const
{
    return demuxer->getStream(openedKind == Kind::Audio ? audioStreamIndex : videoStreamIndex);
}

int64_t MultimediaExtractor::streamDuration(const AVStream* stream) const
{
    if (stream->duration > 0)
        return stream->duration;
    // Some containers only know the file's duration.
    const int64_t fileDuration = demuxer->getDuration();
    return fileDuration > 0 ? av_rescale_q(fileDuration, AV_TIME_BASE_Q, stream->time_base) : 0;
}

int MultimediaExtractor::openResource(Kind kind)
{
    demuxer = std::make_unique<ffmpeg::FFmpegDemuxer>();
    int ret = demuxer->open(resourcePath);
    if (ret == kNotOpened) {
        fprintf(stderr, "Could not open input file %s\n", resourcePath.c_str());
        closeResource();
        return kOpenFailed;
    }
    if (ret < 0) {
        fprintf(stderr, "Find stream info failed \n");
        closeResource();
        return kStreamInfoFailed;
    }
    const bool audio = kind == Kind::Audio;
    const std::vector<int> streams = audio ? demuxer->getAudioStreamIdxs() : demuxer->getVideoStreamIdxs();
    if (streams.empty()) {
        fprintf(stderr, "No %s track to be found\n", audio ? "audio" : "video");
        closeResource();
        return kNoStream;
    }
    if (audio) {
        audioStreamIndex = streams.front();
        if (audioOnly)
            demuxer->setActiveStream(audioStreamIndex);
    } else {
        videoStreamIndex = streams.front();
        setColorInfo(demuxer->getStream(videoStreamIndex)->codecpar);
    }
    if ((ret = openDecoder(streams.front())) != 0) {
        closeResource();
        return ret;
    }
    openedKind = kind;
    return 0;
}

int MultimediaExtractor::openDecoder(int streamIndex)
{
    decoder = std::make_unique<ffmpeg::FFmpegDecoder>();
    if (decoder->init(demuxer->getStream(streamIndex)->codecpar) < 0) {
        fprintf(stderr, "Open codec error\n");
        return kNoDecoder;
    }
    return 0;
}

// ---- audio ----

int MultimediaExtractor::configureSwr()
{
    if (!decoder) {
        fprintf(stderr, "_codec_ctx is NULL\n");
        return kFailed;
    }
    const AVCodecParameters* par = openedStream()->codecpar;
    resampler.reset();
    outFormat.channels = requestedChannels > 0 ? requestedChannels : par->ch_layout.nb_channels;
    outFormat.sampleFormat = packedFormat(requestedSampleFormat);
    outFormat.sampleRate = std::min(requestedSampleRate > 0 ? requestedSampleRate : par->sample_rate, kMaxSampleRate);
    if (outFormat.channels < 1 || outFormat.sampleRate < 1 || outFormat.sampleFormat == AV_SAMPLE_FMT_NONE) {
        fprintf(stderr, "Swr context alloc failed\n");
        return kFailed;
    }
    const bool sameFormat = par->format == outFormat.sampleFormat && par->sample_rate == outFormat.sampleRate &&
                            par->ch_layout.nb_channels == outFormat.channels;
    return sameFormat ? 0 : ensureResampler();
}

int MultimediaExtractor::ensureResampler()
{
    if (resampler)
        return 0;
    auto converter = std::make_unique<ffmpeg::FFmpegResampler>();
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, outFormat.channels);
    const int ret =
        converter->init(&layout, static_cast<AVSampleFormat>(outFormat.sampleFormat), outFormat.sampleRate, false);
    av_channel_layout_uninit(&layout);
    if (ret < 0) {
        fprintf(stderr, "Swr context init failed\n");
        return ret;
    }
    resampler = std::move(converter);
    return 0;
}

int MultimediaExtractor::extractAudioFrameAtTime(int64_t startUs, int64_t durationUs)
{
    const bool reopen = needsOpen(Kind::Audio);
    if (reopen) {
        closeResource();
        if (int ret = openResource(Kind::Audio); ret != 0)
            return ret;
    }
    if (int ret = configureSwr(); ret != 0) {
        closeResource();
        return ret;
    }
    // The kept buffer must also be in the format now asked for.
    if (reopen || startUs != lastStartUs || durationUs != lastDurationUs || outFormat != decodedFormat) {
        DecodeWindow window;
        if (audioSeek(startUs, durationUs, window) != 0) {
            closeResource();
            return kStepFailed;
        }
        if (decodeAudio(window) != 0) {
            closeResource();
            return kFailed;
        }
        decodedFormat = outFormat;
    }
    resourceChanged = false;
    lastStartUs = startUs;
    lastDurationUs = durationUs;
    return 0;
}

int MultimediaExtractor::audioSeek(int64_t startUs, int64_t durationUs, DecodeWindow& window)
{
    const AVStream* stream = openedStream();
    const AVRational timeBase = stream->time_base;
    const int64_t total = streamDuration(stream);
    int64_t start = av_rescale_q(std::max<int64_t>(startUs, 0), AV_TIME_BASE_Q, timeBase);
    if (total > 0 && total < start)
        start = total;
    if (start < 0) {
        fprintf(stderr, "seekTime error (%lld)\n", static_cast<long long>(start));
        return kFailed;
    }
    if (durationUs <= 0)
        durationUs = av_rescale_q(total, timeBase, AV_TIME_BASE_Q);
    int ret = demuxer->seek(av_rescale_q(start, timeBase, AV_TIME_BASE_Q), audioStreamIndex);
    if (ret < 0)
        return ret;
    decoder->flush();
    int64_t length = av_rescale_q(durationUs, AV_TIME_BASE_Q, timeBase);
    if (total > 0)
        length = std::min(length, total);
    if (length <= 0) {
        fprintf(stderr, "duration_ts error (%lld)\n", static_cast<long long>(length));
        return kFailed;
    }

    std::vector<uint8_t>().swap(pcm);
    pcmSkipBytes = 0;
    decodedFormat = {};
    // The whole range is held in memory: room for it is made up front.
    const int64_t samples = av_rescale_q(length, timeBase, AVRational{1, outFormat.sampleRate});
    const int64_t frameBytes = outFrameBytes();
    if (frameBytes <= 0 || samples > INT64_MAX / frameBytes)
        return kFailed;
    try {
        pcm.reserve(static_cast<size_t>(samples * frameBytes));
    } catch (const std::exception&) {
        fprintf(stderr, "pcm buffer allocation failed\n");
        return kFailed;
    }
    window = DecodeWindow{start, start + length};
    return 0;
}

int MultimediaExtractor::decodeAudio(const DecodeWindow& window)
{
    pcmSkipBytes = 0;
    if (window.tsMin < 0 || window.tsMax < 0) {
        fprintf(stderr, "error ts_min(%lld), ts_max(%lld)\n", static_cast<long long>(window.tsMin),
                static_cast<long long>(window.tsMax));
        return kFailed;
    }
    AVPacket* packet = nullptr;
    // A file that ends early (or cannot be read on) still delivers what was decoded.
    while (demuxer->readPacket(&packet) == 0) {
        if (packet->stream_index != audioStreamIndex)
            continue;
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (time != AV_NOPTS_VALUE && time >= window.tsMax)
            break;
        if (decoder->sendPacket(packet) < 0) {
            fprintf(stderr, "Error submitting the packet to the decoder\n");
            continue;
        }
        AVFrame* frame = nullptr;
        int ret = 0;
        while ((ret = decoder->receiveFrame(&frame)) == 0) {
            if (appendFrame(frame, time, window.tsMin) != 0)
                return kFailed;
        }
        if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            fprintf(stderr, "Error during decoding\n");
    }
    return 0;
}

int64_t MultimediaExtractor::outFrameBytes() const
{
    const auto format = static_cast<AVSampleFormat>(outFormat.sampleFormat);
    return static_cast<int64_t>(outFormat.channels) * av_get_bytes_per_sample(format);
}

bool MultimediaExtractor::deliversOutputFormat(const AVFrame* frame) const
{
    return frame->format == outFormat.sampleFormat && frame->sample_rate == outFormat.sampleRate &&
           frame->ch_layout.nb_channels == outFormat.channels;
}

int MultimediaExtractor::appendFrame(AVFrame* frame, int64_t packetTime, int64_t tsMin)
{
    const int64_t frameBytes = outFrameBytes();
    int64_t time = frameTime(frame);
    if (time == AV_NOPTS_VALUE)
        time = packetTime;
    if (time != AV_NOPTS_VALUE && time < tsMin) {
        const AVRational outTimeBase{1, outFormat.sampleRate};
        const int64_t before = av_rescale_q(tsMin - time, openedStream()->time_base, outTimeBase);
        const int64_t samples =
            frame->sample_rate > 0
                ? av_rescale_rnd(frame->nb_samples, outFormat.sampleRate, frame->sample_rate, AV_ROUND_UP)
                : frame->nb_samples;
        if (before >= samples)
            return 0;
        if (pcm.empty())
            pcmSkipBytes = before * frameBytes;
    }
    // Copies never read past the frame's own buffer.
    if (deliversOutputFormat(frame))
        return appendBytes(frame->data[0], std::min<int64_t>(frame->nb_samples * frameBytes, frame->linesize[0]));
    if (ensureResampler() != 0)
        return kFailed;
    AVFrame* converted = nullptr;
    // A frame the converter rejects is left out; the converter has said why.
    if (resampler->convert(frame, &converted) < 0)
        return 0;
    const int64_t convertedBytes = std::min<int64_t>(converted->nb_samples * frameBytes, converted->linesize[0]);
    return appendBytes(converted->data[0], convertedBytes);
}

int MultimediaExtractor::appendBytes(const uint8_t* data, int64_t size)
{
    if (size <= 0 || !data)
        return 0;
    try {
        pcm.insert(pcm.end(), data, data + size);
    } catch (const std::exception&) {
        fprintf(stderr, "pcm buffer growth failed\n");
        return kFailed;
    }
    return 0;
}

std::vector<uint8_t> MultimediaExtractor::getExtractAudioFrame()
{
    return pcm;
}

std::vector<int32_t> MultimediaExtractor::getAudioWave(long intervalUs)
{
    waveIntervalUs = std::max<long>(intervalUs, 0);
    if (waveIntervalUs == 0 || decodedFormat.sampleFormat != AV_SAMPLE_FMT_S16)
        return {};
    const int64_t samplesPerSecond = static_cast<int64_t>(decodedFormat.sampleRate) * decodedFormat.channels;
    const int64_t perPoint = av_rescale_rnd(waveIntervalUs, samplesPerSecond, 1000000, AV_ROUND_ZERO);
    const int64_t available = (static_cast<int64_t>(pcm.size()) - pcmSkipBytes) / kWaveSampleBytes;
    // An interval too short to hold a sample has no amplitude.
    if (perPoint <= 0 || available < perPoint)
        return {};
    const int64_t points = available / perPoint;
    std::vector<int32_t> wave;
    wave.reserve(static_cast<size_t>(points));
    const uint8_t* samples = pcm.data() + pcmSkipBytes;
    for (int64_t point = 0; point < points; ++point) {
        int64_t sum = 0;
        for (int64_t i = point * perPoint; i < (point + 1) * perPoint; ++i) {
            int16_t sample = 0;
            std::memcpy(&sample, samples + i * kWaveSampleBytes, sizeof sample);
            sum += sample < 0 ? -static_cast<int64_t>(sample) : sample;
        }
        wave.push_back(static_cast<int32_t>(sum / perPoint));
    }
    return wave;
}

long MultimediaExtractor::getAudioWaveIntervalUs()
{
    return waveIntervalUs;
}

// ---- video ----

void MultimediaExtractor::setColorInfo(const AVCodecParameters* par)
{
    colorStandard = ColorSpace::COLOR_STANDARD_BT709;
    colorTransfer = ColorSpace::COLOR_TRANSFER_SDR_VIDEO;
    const char* primaries = av_color_primaries_name(par->color_primaries);
    const char* transfer = av_color_transfer_name(par->color_trc);
    if (!primaries || !transfer)
        return;
    if (std::strcmp(primaries, "bt2020") == 0)
        colorStandard = ColorSpace::COLOR_STANDARD_BT2020;
    if (std::strcmp(transfer, "arib-std-b67") == 0)
        colorTransfer = ColorSpace::COLOR_TRANSFER_HLG;
    else if (std::strcmp(transfer, "smpte2084") == 0)
        colorTransfer = ColorSpace::COLOR_TRANSFER_ST2084;
}

int MultimediaExtractor::getExtractVideoFrameAtTime(int64_t timeUs, ExtractedVideoFrame* out, int mode)
{
    return getScaledExtractVideoFrameAtTime(timeUs, out, 0, 0, mode);
}

int MultimediaExtractor::getScaledExtractVideoFrameAtTime(int64_t timeUs, ExtractedVideoFrame* out, int width,
                                                          int height, int mode)
{
    if (!out)
        return kFailed;
    if (needsOpen(Kind::Video)) {
        closeResource();
        if (int ret = openResource(Kind::Video); ret != 0)
            return ret;
    }
    int64_t target = AV_NOPTS_VALUE;
    if (videoSeek(timeUs, mode, target) != 0 || decodeVideo(target, out, width, height) != 0) {
        closeResource();
        return kStepFailed;
    }
    resourceChanged = false;
    return 0;
}

int MultimediaExtractor::videoSeek(int64_t timeUs, int mode, int64_t& target)
{
    const AVStream* stream = openedStream();
    int64_t time = av_rescale_q(std::max<int64_t>(timeUs, 0), AV_TIME_BASE_Q, stream->time_base);
    const int64_t total = streamDuration(stream);
    if (total > 0 && time > total)
        time = total;
    // Without a target the first frame after the key frame is taken.
    target = mode == kClosestFrameMode ? time : AV_NOPTS_VALUE;
    int ret = demuxer->seek(av_rescale_q(time, stream->time_base, AV_TIME_BASE_Q), videoStreamIndex);
    if (ret < 0)
        return ret;
    decoder->flush();
    return 0;
}

int MultimediaExtractor::decodeVideo(int64_t target, ExtractedVideoFrame* out, int width, int height)
{
    ffmpeg::FramePtr latest(av_frame_alloc());
    if (!latest)
        return kFailed;
    AVPacket* packet = nullptr;
    while (demuxer->readPacket(&packet) == 0) {
        if (packet->stream_index != videoStreamIndex)
            continue;
        if (decoder->sendPacket(packet) < 0) {
            fprintf(stderr, "Error submitting the packet to the decoder\n");
            continue;
        }
        if (int ret = receiveVideo(target, latest.get(), out, width, height); ret != kNotFound)
            return ret;
    }
    if (decoder->sendPacket(nullptr) < 0) {
        fprintf(stderr, "Error got_desired_frame submitting the packet to the decoder\n");
    } else if (int ret = receiveVideo(target, latest.get(), out, width, height); ret != kNotFound) {
        return ret;
    }
    // Asked for a time after the last frame: the last frame is the nearest.
    if (latest->buf[0])
        return convertImage(latest.get(), out, width, height);
    fprintf(stderr, "No video frame could be decoded\n");
    return kFailed;
}

int MultimediaExtractor::receiveVideo(int64_t target, AVFrame* latest, ExtractedVideoFrame* out, int width, int height)
{
    AVFrame* frame = nullptr;
    int ret = 0;
    while ((ret = decoder->receiveFrame(&frame)) == 0) {
        const int64_t time = frameTime(frame);
        if (target == AV_NOPTS_VALUE || time == AV_NOPTS_VALUE || time >= target)
            return convertImage(frame, out, width, height);
        av_frame_unref(latest);
        av_frame_ref(latest, frame);
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        fprintf(stderr, "Error during decoding\n");
    return kNotFound;
}

SwsContext* MultimediaExtractor::configureSws(SwsContextPtr& ctx, int srcWidth, int srcHeight, int srcFormat,
                                              int width, int height, int format)
{
    // Made again only when a size or format changes; a failure has freed the old one.
    ctx.reset(sws_getCachedContext(ctx.release(), srcWidth, srcHeight, static_cast<AVPixelFormat>(srcFormat), width,
                                   height, static_cast<AVPixelFormat>(format), SWS_BILINEAR, nullptr, nullptr,
                                   nullptr));
    return ctx.get();
}

int MultimediaExtractor::convertImage(const AVFrame* frame, ExtractedVideoFrame* out, int width, int height)
{
    if (frame->width < 1 || frame->height < 1)
        return kFailed;
    if (width < 1 || height < 1) {
        width = frame->width;
        height = frame->height;
    }
    ffmpeg::FramePtr rgba(av_frame_alloc());
    if (!rgba)
        return kFailed;
    rgba->format = AV_PIX_FMT_RGBA;
    rgba->width = width;
    rgba->height = height;
    if (av_frame_get_buffer(rgba.get(), 0) < 0)
        return kFailed;

    if (colorStandard != ColorSpace::COLOR_STANDARD_BT2020) {
        SwsContext* toRgba =
            configureSws(swsCtx, frame->width, frame->height, frame->format, width, height, AV_PIX_FMT_RGBA);
        if (!toRgba) {
            fprintf(stderr, "configureSws _sws_ctx construct failed\n");
            return kFailed;
        }
        if (sws_scale(toRgba, frame->data, frame->linesize, 0, frame->height, rgba->data, rgba->linesize) < 0)
            return kFailed;
        return storePicture(rgba.get(), out);
    }

    // The HDR mapping works on BGRA words.
    ffmpeg::FramePtr bgra(av_frame_alloc());
    if (!bgra)
        return kFailed;
    bgra->format = AV_PIX_FMT_BGRA;
    bgra->width = width;
    bgra->height = height;
    if (av_frame_get_buffer(bgra.get(), 0) < 0)
        return kFailed;
    SwsContext* toBgra =
        configureSws(swsTransferCtx, frame->width, frame->height, frame->format, width, height, AV_PIX_FMT_BGRA);
    if (!toBgra) {
        fprintf(stderr, "configureSws _sws_ctx_for_color_transfer construct failed\n");
        return kFailed;
    }
    if (sws_scale(toBgra, frame->data, frame->linesize, 0, frame->height, bgra->data, bgra->linesize) < 0)
        return kFailed;
    // Row by row: the frame's rows may be padded.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bgra->data[0] + static_cast<ptrdiff_t>(y) * bgra->linesize[0]);
        doRgbColorTransfer(row, width, 1, colorStandard, colorTransfer);
    }
    SwsContext* toRgba = configureSws(swsCtx, width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_RGBA);
    if (!toRgba) {
        fprintf(stderr, "configureSws _sws_ctx construct failed\n");
        return kFailed;
    }
    if (sws_scale(toRgba, bgra->data, bgra->linesize, 0, height, rgba->data, rgba->linesize) < 0)
        return kFailed;
    return storePicture(rgba.get(), out);
}

int MultimediaExtractor::storePicture(const AVFrame* rgba, ExtractedVideoFrame* out)
{
    const int64_t size = static_cast<int64_t>(rgba->width) * rgba->height * kRgbaBytes;
    if (size > INT32_MAX)
        return kFailed;
    const bool reusable = out->data && out->width == rgba->width && out->height == rgba->height && out->size == size;
    if (!reusable) {
        free(out->data);
        *out = ExtractedVideoFrame{};
        out->data = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
        if (!out->data)
            return kFailed;
    }
    out->size = size;
    out->width = rgba->width;
    out->height = rgba->height;
    const int copied = av_image_copy_to_buffer(out->data, static_cast<int>(size), rgba->data, rgba->linesize,
                                               AV_PIX_FMT_RGBA, rgba->width, rgba->height, 1);
    return copied < 0 ? kFailed : 0;
}
