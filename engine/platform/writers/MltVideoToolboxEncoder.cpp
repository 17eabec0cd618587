#include "MltVideoToolboxEncoder.h"

#include "MltEncoderReport.h"
#include "MltSafeQueue.h"
#include "base/TaskQueue.h"
#include "base/TaskQueueTaskBase.h"
#include "base/tarvo_log.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cinttypes>

namespace {

struct CodecContextFree
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};

AVPixelFormat tenBitOf(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUV422P:
        return AV_PIX_FMT_YUV422P10LE;
    case AV_PIX_FMT_YUV444P:
        return AV_PIX_FMT_YUV444P10LE;
    default:
        return AV_PIX_FMT_YUV420P10LE;
    }
}

bool offers(const AVCodec *codec, AVPixelFormat format)
{
    if (!codec->pix_fmts)
        return true;
    for (const AVPixelFormat *each = codec->pix_fmts; *each != AV_PIX_FMT_NONE; ++each)
        if (*each == format)
            return true;
    return false;
}

// The requested format when the encoder takes it; else its 4:2:0 form of the same depth; else
// 8-bit 4:2:0.
AVPixelFormat supportedFormat(const AVCodec *codec, AVPixelFormat wanted)
{
    if (offers(codec, wanted))
        return wanted;
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(wanted);
    const AVPixelFormat fallback =
        descriptor && descriptor->comp[0].depth > 8 ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    const AVPixelFormat chosen = offers(codec, fallback) ? fallback : AV_PIX_FMT_YUV420P;
    TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "%s does not take %s, encoding %s\n", codec->name,
               av_get_pix_fmt_name(wanted), av_get_pix_fmt_name(chosen));
    return chosen;
}

std::string timeText(TarvoRational time)
{
    return "{" + std::to_string(time.num) + "/" + std::to_string(time.den) + " = " +
           std::to_string(tarvo_rational_to_double(time)) + "}";
}

} // namespace

struct MltVideoToolboxEncoder::Session
{
    std::unique_ptr<AVCodecContext, CodecContextFree> context;
};

AVPixelFormat MltVideoToolboxEncoder::poolFormatFor(uint32_t pixelFormat, MltProfileLevel profileLevel)
{
    AVPixelFormat format = AV_PIX_FMT_YUV420P;
    switch (pixelFormat) {
    case kMltPixelFormat_422v:
        format = AV_PIX_FMT_YUV422P;
        break;
    case kMltPixelFormat_444v:
        format = AV_PIX_FMT_YUV444P;
        break;
    case kMltPixelFormat_x420:
    case kMltPixelFormat_x422:
    case kMltPixelFormat_x444:
        return tenBitOf(pixelFormat == kMltPixelFormat_x422   ? AV_PIX_FMT_YUV422P
                        : pixelFormat == kMltPixelFormat_x444 ? AV_PIX_FMT_YUV444P
                                                              : AV_PIX_FMT_YUV420P);
    default:
        break;
    }
    return profileLevel == MltProfileLevel::HEVC_Main10_AutoLevel ? tenBitOf(format) : format;
}

MltVideoToolboxEncoder::MltVideoToolboxEncoder(const MltVideoEncoderConfig &config)
    : config_(config), sessionQueue_(std::make_unique<MltSafeQueue>("MltVideoToolboxEncoder")),
      outputQueue_(std::make_unique<tarvo::base::TaskQueue>("MltVideoToolboxEncoder.output")),
      parameters_(avcodec_parameters_alloc()),
      pixelTransfer_(std::make_unique<MltPixelTransfer>(config.colorspace))
{
    outputQueue_->Start();
    createCompressionSession();
}

MltVideoToolboxEncoder::~MltVideoToolboxEncoder()
{
    {
        std::lock_guard<std::mutex> lock(sessionLock_);
        session_.reset();
        pending_.clear();
    }
    outputQueue_.reset(); // runs the outputs already handed over
    avcodec_parameters_free(&parameters_);
}

void MltVideoToolboxEncoder::createCompressionSession()
{
    sessionQueue_->runSynchronously([this] {
        const bool hevc = config_.codecType == kMltCodecType_HEVC;
        const AVCodec *codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
        std::unique_ptr<AVCodecContext, CodecContextFree> context(codec ? avcodec_alloc_context3(codec) : nullptr);
        int status = context ? 0 : AVERROR_ENCODER_NOT_FOUND;
        if (context) {
            const bool bt2020 = config_.colorspace == MltEncoderColorSpace::ITUR_2020;
            context->width = config_.width;
            context->height = config_.height;
            context->time_base = config_.timeBase;
            context->framerate = AVRational{int(config_.frameRate > 0 ? config_.frameRate : 30), 1};
            context->gop_size = int(config_.frameRate > 0 ? config_.frameRate : 30);
            context->bit_rate = config_.bitrate;
            context->pix_fmt = supportedFormat(codec, poolFormatFor(config_.pixelFormat, config_.profileLevel));
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // the movie keeps the parameter sets in its header
            context->color_primaries = bt2020 ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709;
            context->color_trc = bt2020 ? AVCOL_TRC_ARIB_STD_B67 : AVCOL_TRC_BT709;
            context->colorspace = bt2020 ? AVCOL_SPC_BT2020_NCL : AVCOL_SPC_BT709;
            context->color_range = AVCOL_RANGE_MPEG;
            if (!config_.allowFrameReordering)
                context->max_b_frames = 0;
            AVDictionary *options = nullptr;
            if (config_.realTime)
                av_dict_set(&options, "tune", "zerolatency", 0);
            if (hevc)
                av_dict_set(&options, "x265-params", "log-level=error", 0);
            status = avcodec_open2(context.get(), codec, &options);
            av_dict_free(&options);
        }
        if (status < 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_ENCODER,
                       "MltVideoToolboxEncoder: Unable to create a VTCompressionSessionCreate, codecType(%d), "
                       "status = %ld\n",
                       int(config_.codecType), long(status));
            MltEncoderReport::send({{"function", "-[MltVideoToolboxEncoder createCompressionSession]_block_invoke"},
                                    {"status", std::to_string(status)},
                                    {"width", std::to_string(config_.width)},
                                    {"height", std::to_string(config_.height)},
                                    {"codecType", std::to_string(config_.codecType)},
                                    {"bitrate", std::to_string(config_.bitrate)},
                                    {"AppUsedMemory", MltEncoderReport::appUsedMemory()}});
            return;
        }
        std::lock_guard<std::mutex> lock(sessionLock_);
        avcodec_parameters_from_context(parameters_, context.get());
        session_ = std::make_unique<Session>();
        session_->context = std::move(context);
    });
}

void MltVideoToolboxEncoder::destroyCompressionSession()
{
    sessionQueue_->runSynchronously([this] {
        std::lock_guard<std::mutex> lock(sessionLock_);
        session_.reset();
    });
}

int MltVideoToolboxEncoder::resetCompressionSession()
{
    destroyCompressionSession();
    createCompressionSession();
    return 0;
}

bool MltVideoToolboxEncoder::hasSession() const
{
    std::lock_guard<std::mutex> lock(sessionLock_);
    return session_ != nullptr;
}

AVPixelFormat MltVideoToolboxEncoder::pixelBufferPool() const
{
    std::lock_guard<std::mutex> lock(sessionLock_);
    return session_ ? session_->context->pix_fmt : AV_PIX_FMT_NONE;
}

bool MltVideoToolboxEncoder::copyCodecParameters(AVCodecParameters *parameters) const
{
    std::lock_guard<std::mutex> lock(sessionLock_);
    return parameters_->codec_id != AV_CODEC_ID_NONE && avcodec_parameters_copy(parameters, parameters_) >= 0;
}

int64_t MltVideoToolboxEncoder::bitrate() const
{
    std::lock_guard<std::mutex> lock(sessionLock_);
    return config_.bitrate;
}

void MltVideoToolboxEncoder::setEncodeBitrate(int64_t bitrate)
{
    std::lock_guard<std::mutex> lock(sessionLock_);
    if (!session_ || bitrate == config_.bitrate)
        return;
    // x264 takes a changed average rate at its next picture; x265 keeps the rate it opened with.
    config_.bitrate = bitrate;
    session_->context->bit_rate = bitrate;
}

bool MltVideoToolboxEncoder::encodeImageBuffer(const MltImageView *picture, TarvoRational pts, OutputHandler handler)
{
    if (!hasSession()) {
        resetCompressionSession();
        TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "Resetting compression session due to invalid pool.\n");
    }
    frameCount_.fetch_add(1);
    AVFrame *frame = nullptr;
    const AVPixelFormat pool = pixelBufferPool();
    if (pool != AV_PIX_FMT_NONE) {
        frame = av_frame_alloc();
        if (frame) {
            frame->format = pool;
            frame->width = config_.width;
            frame->height = config_.height;
        }
        if (!frame || av_frame_get_buffer(frame, 0) < 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_ENCODER,
                       "processVideoBufferWithFrame, error at YCbCrPixelBufferType CVPixelBufferCreate.\n");
            av_frame_free(&frame);
        }
    }
    if (frame) {
        if (!picture)
            pixelTransfer_->fillBlack(frame);
        else if (pixelTransfer_->transfer(*picture, frame) != 0)
            TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "PixelTransfer_TransferImage failed.\n");
    }
    const bool accepted = submit(frame, pts, std::move(handler));
    av_frame_free(&frame);
    return accepted;
}

bool MltVideoToolboxEncoder::submit(AVFrame *frame, TarvoRational pts, OutputHandler handler)
{
    const TarvoRational unit{config_.timeBase.num, config_.timeBase.den};
    const int64_t timestamp = tarvo_rescale_q(pts.num, TarvoRational{1, pts.den}, unit, TarvoRoundNearest);
    int status = AVERROR(EINVAL);
    {
        std::lock_guard<std::mutex> lock(sessionLock_);
        if (session_ && frame) {
            frame->pts = timestamp;
            auto entry = pending_.emplace(timestamp, std::move(handler));
            status = avcodec_send_frame(session_->context.get(), frame);
            if (status < 0)
                pending_.erase(entry);
            else
                collectOutputs();
        }
    }
    if (status >= 0)
        return true;
    TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "VideoToolbox: VTCompressionSessionEncodeFrame failed with %d\n", status);
    MltEncoderReport::send(
        {{"function", "-[MltVideoToolboxEncoder encodeImageBuffer:withPresentationTimeStamp:outputHandler:]"},
         {"status", std::to_string(status)},
         {"flags", "0"},
         {"frameCount", std::to_string(frameCount_.load())},
         {"presentationTimeStamp", timeText(pts)},
         {"AppUsedMemory", MltEncoderReport::appUsedMemory()}});
    completeFrames();
    return false;
}

void MltVideoToolboxEncoder::collectOutputs()
{
    for (;;) {
        AVPacket *packet = av_packet_alloc();
        const int status = packet ? avcodec_receive_packet(session_->context.get(), packet) : AVERROR(ENOMEM);
        if (status < 0) {
            av_packet_free(&packet);
            if (status != AVERROR(EAGAIN) && status != AVERROR_EOF)
                TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "encoder output failed: %d\n", status);
            return;
        }
        std::shared_ptr<AVPacket> sample(packet, [](AVPacket *p) { av_packet_free(&p); });
        auto entry = pending_.find(sample->pts);
        if (entry == pending_.end()) {
            TARVO_LOGW(TARVO_LOG_MODULE_ENCODER, "encoder output at %" PRId64 " has no picture waiting\n",
                       sample->pts);
            continue;
        }
        OutputHandler handler = std::move(entry->second);
        pending_.erase(entry);
        outputQueue_->RunAsyncTask(
            [handler = std::move(handler), sample] {
                handler(0, 0, sample);
                return 0;
            },
            0);
    }
}

void MltVideoToolboxEncoder::dropPendingHandlers()
{
    for (auto &entry : pending_) {
        outputQueue_->RunAsyncTask(
            [handler = std::move(entry.second)] {
                handler(0, kMltEncodeInfo_FrameDropped, nullptr);
                return 0;
            },
            0);
    }
    pending_.clear();
}

void MltVideoToolboxEncoder::drainOutputThread()
{
    if (auto marker = outputQueue_->RunAsyncTask([] { return 0; }, 0))
        marker->Wait(-1);
}

void MltVideoToolboxEncoder::completeFrames()
{
    {
        std::lock_guard<std::mutex> lock(sessionLock_);
        if (session_) {
            avcodec_send_frame(session_->context.get(), nullptr);
            collectOutputs();
        }
        dropPendingHandlers();
    }
    drainOutputThread();
    destroyCompressionSession();
}
