#include "VideoDecoderVT.h"

#include "DecodeContext.h"
#include "TarvoDecoderFactory.h"
#include "TarvoErrors.h"
#include "TarvoGlslFrame.h"
#include "TarvoVTVideoFrame.h"
#include "base/tarvo_log.h"
#include "demux/StreamReorderSize.h"
#include "effects/GlslManager.h"
#include "gl/MltPixelBuffer.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"
#include "input/tarvo_avformat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char *kMovFormatName = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char *kConcatFormatName = "concat";
constexpr uint32_t kAvc1 = 0x61766331;
constexpr uint32_t kHvc1 = 0x68766331;
constexpr int kBadDataStatus = TarvoDecodeSession::kBadData;
constexpr int kReferenceMissingStatus = TarvoDecodeSession::kReferenceMissing;
constexpr auto kReceiveTimeout = std::chrono::seconds(3);
constexpr double kLargeMemoryBytes = 2500000000.0;
// The platform's status for an output pixel format the session cannot make.
constexpr int kPixelTransferNotSupported = -12905;

const ColorSpaceSetting kUnspecified{2, 1, 2, 2, 8};
const ColorSpaceSetting kBt709{1, 1, 1, 1, 8};
const ColorSpaceSetting kHlgBt2020{9, 1, 9, 18, 10};

int memoryClassOfMachine()
{
    const double bytes = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    return bytes >= kLargeMemoryBytes ? 5 : 4;
}

const char *nameOr(const char *name)
{
    return name ? name : "unknown";
}

} // namespace

bool FramePtsComparator::operator()(const std::shared_ptr<TarvoVTVideoFrame> &a,
                                    const std::shared_ptr<TarvoVTVideoFrame> &b) const
{
    return a && b && a->getPtsInStreamTimeBase() > b->getPtsInStreamTimeBase();
}

std::shared_ptr<ITarvoDecoder> createTarvoVTVideoDecoder()
{
    return std::make_shared<VideoDecoderVT>();
}

void VideoDecoderVT::RegisterDecoderClass()
{
    TarvoDecoderFactory::Register(kTarvoDecoderVideo | kTarvoDecoderVideoCommon | kTarvoDecoderHardware,
                                  "VideoToolBox", createTarvoVTVideoDecoder);
}

VideoDecoderVT::VideoDecoderVT() : memoryClass_(memoryClassOfMachine())
{
}

VideoDecoderVT::~VideoDecoderVT()
{
    destroy();
}

int32_t VideoDecoderVT::fail(int32_t code)
{
    errorState_ = code > 0 ? -code : code;
    state_ = kTarvoDecoderIdle;
    return errorState_;
}

void VideoDecoderVT::outputSizeFor(int codedWidth, int codedHeight, int maxWidth, int *width, int *height)
{
    *width = 0;
    *height = 0;
    if (maxWidth <= 0 || codedWidth <= 0 || codedHeight <= 0)
        return;
    const double scale = std::min(double(maxWidth) / codedWidth, double(maxWidth) / codedHeight);
    *width = int(codedWidth * scale);
    *height = int(codedHeight * scale);
}

int VideoDecoderVT::outputThresholdFor(int reorderSize, int maxWidth, int memoryClass)
{
    return maxWidth > 1920 ? reorderSize + 1 : reorderSize + memoryClass - 1;
}

int VideoDecoderVT::textureFormatForPixelType(uint32_t pixelType)
{
    switch (pixelType) {
    case kMltPixelFormat_32BGRA:
        return GL_RGBA;
    case kMltPixelFormat_30RGBLEPacked:
        return GL_RGB10_A2;
    case kMltPixelFormat_64RGBAHalf:
        return GL_RGBA16F;
    default:
        return 0;
    }
}

int32_t VideoDecoderVT::configure(TarvoDecoderParam *param)
{
    if (!param || param->reserved != 0 || !param->formatContext || !param->formatContext->iformat ||
        !param->streamInfo)
        return fail(TARVO_EINVAL);
    AVFormatContext *format = param->formatContext;
    const char *formatName = format->iformat->name ? format->iformat->name : "";
    if (std::strcmp(formatName, kMovFormatName) != 0 && std::strcmp(formatName, kConcatFormatName) != 0)
        return fail(TARVO_EINVAL);
    if (param->streamIndex < 0 || unsigned(param->streamIndex) >= format->nb_streams)
        return fail(AVERROR_STREAM_NOT_FOUND);
    AVStream *stream = format->streams[param->streamIndex];
    if (!stream || !stream->codecpar || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return fail(TARVO_EINVAL);
    if (state_ != kTarvoDecoderIdle)
        return fail(TARVO_EBUSY);

    parameters_ = *param;
    streamTimeBase_ = TarvoRational{stream->time_base.num, stream->time_base.den};
    if (int32_t result = makeFormatDescription(format, stream); result != 0)
        return fail(result);
    const AVCodecParameters *codecParameters = stream->codecpar;
    reorderSize_ = tarvo::get_stream_reorder_size(codecParameters->codec_id, codecParameters->extradata,
                                                  codecParameters->extradata_size);
    if (int status = createDecompressionSession(); status != 0)
        return fail(-std::abs(status));
    errorState_ = 0;
    state_ = kTarvoDecoderConfigured;
    draining_ = false;
    return 0;
}

int32_t VideoDecoderVT::makeFormatDescription(const AVFormatContext *context, const AVStream *stream)
{
    const AVCodecParameters *parameters = stream->codecpar;
    std::shared_ptr<TarvoVideoFormatDescription> description;
    if (avformat_is_mov(const_cast<AVFormatContext *>(context))) {
        description = TarvoVideoFormatDescription::createFromCodecParameters(parameters);
    } else {
        if (!parameters->extradata || parameters->extradata_size < 1)
            return kNoConfiguration;
        uint32_t codecType = 0;
        if (parameters->codec_id == AV_CODEC_ID_H264)
            codecType = kAvc1;
        else if (parameters->codec_id == AV_CODEC_ID_HEVC)
            codecType = kHvc1;
        else
            return TARVO_EINVAL;
        description = TarvoVideoFormatDescription::create(codecType, parameters->width, parameters->height,
                                                          parameters->extradata, size_t(parameters->extradata_size));
    }
    if (!description)
        return TARVO_EMISSING;
    formatDescription_ = std::move(description);
    return 0;
}

void VideoDecoderVT::logColorExtensions() const
{
    const TarvoVideoFormatDescription &description = *formatDescription_;
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "colorPrimaries(%s,%d), transferFunction(%s,%d),yCbCrMatrix(%s,%d),",
               nameOr(av_color_primaries_name(AVColorPrimaries(description.colorPrimaries))),
               description.colorPrimaries,
               nameOr(av_color_transfer_name(AVColorTransferCharacteristic(description.transferFunction))),
               description.transferFunction, nameOr(av_color_space_name(AVColorSpace(description.yCbCrMatrix))),
               description.yCbCrMatrix);
}

void VideoDecoderVT::chooseOutputColorspace()
{
    const TarvoVideoFormatDescription &description = *formatDescription_;
    actualColorspace_ = kUnspecified;
    if (parameters_.keepOriginalColorSpace) {
        if (description.colorPrimaries == AVCOL_PRI_BT709 && description.transferFunction == AVCOL_TRC_BT709 &&
            description.yCbCrMatrix == AVCOL_SPC_BT709)
            actualColorspace_ = kBt709;
        else if (description.colorPrimaries == AVCOL_PRI_BT2020 &&
                 description.transferFunction == AVCOL_TRC_ARIB_STD_B67 &&
                 description.yCbCrMatrix == AVCOL_SPC_BT2020_NCL)
            actualColorspace_ = kHlgBt2020;
        return;
    }
    actualColorspace_ = requestedColorspace_ == kHlgBt2020 ? kHlgBt2020 : kBt709;
}

int VideoDecoderVT::createDecompressionSession()
{
    if (!formatDescription_)
        return 22;
    destroyDecompressionSession();
    outputSizeFor(formatDescription_->width, formatDescription_->height, parameters_.maxWidth, &outputWidth_,
                  &outputHeight_);
    outputThreshold_ = outputThresholdFor(reorderSize_, parameters_.maxWidth, memoryClass_);
    chooseOutputColorspace();
    converter_.invalidate();
    textureFormat_ = textureFormatForPixelType(uint32_t(parameters_.pixelType));
    int status = kPixelTransferNotSupported;
    if (textureFormat_ != 0) {
        status = TarvoDecodeSession::create(
            *formatDescription_,
            [this](int status, DecodeContext *context, TarvoDecodedPicture picture) {
                decompressionOutputCallback(status, context, std::move(picture));
            },
            [this] {
                std::lock_guard<std::mutex> lock(lock_);
                frameReady_.notify_all();
            },
            &session_);
    }
    if (status != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "VTDecompressionSessionCreate failed status(%d),(0x%08x)", status,
                   unsigned(status));
        return status;
    }
    logColorExtensions();
    return 0;
}

void VideoDecoderVT::destroyDecompressionSession()
{
    if (!session_)
        return;
    session_->invalidate();
    session_->waitForAsynchronousFrames();
    session_.reset();
    std::lock_guard<std::mutex> lock(lock_);
    errorFlag_ = false;
}

int32_t VideoDecoderVT::start()
{
    if (state_ != kTarvoDecoderConfigured)
        return fail(TARVO_EBUSY);
    state_ = kTarvoDecoderStarted;
    return 0;
}

int32_t VideoDecoderVT::flush()
{
    if (state_ != kTarvoDecoderStarted)
        return fail(TARVO_EBUSY);
    if (session_)
        session_->waitForAsynchronousFrames();
    {
        std::lock_guard<std::mutex> lock(lock_);
        reorderHeap_.clear();
        outputQueue_.clear();
        pending_ = 0;
    }
    errorState_ = 0;
    state_ = kTarvoDecoderConfigured;
    draining_ = false;
    return 0;
}

int32_t VideoDecoderVT::stop()
{
    errorState_ = 0;
    state_ = kTarvoDecoderDestroyed;
    return 0;
}

int32_t VideoDecoderVT::destroy()
{
    destroyDecompressionSession();
    converter_.release();
    formatDescription_.reset();
    {
        std::lock_guard<std::mutex> lock(lock_);
        reorderHeap_.clear();
        outputQueue_.clear();
    }
    errorState_ = 0;
    state_ = kTarvoDecoderDestroyed;
    return 0;
}

std::shared_ptr<TarvoFrameBase> VideoDecoderVT::allocDecoderFrame()
{
    return std::make_shared<TarvoVTVideoFrame>();
}

int32_t VideoDecoderVT::sendPacket(AVPacket *packet)
{
    if (errorState_ < 0) {
        state_ = kTarvoDecoderIdle;
        return errorState_;
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (errorFlag_) {
            errorState_ = kDecodeFailed;
            state_ = kTarvoDecoderIdle;
            return errorState_;
        }
    }
    if (!session_ || state_ != kTarvoDecoderStarted)
        return fail(TARVO_EBUSY);
    if (!packet) {
        draining_ = true;
        return 0;
    }
    if (int result = decodePacket(packet); result != 0)
        return fail(-std::abs(result));
    return 0;
}

int VideoDecoderVT::decodePacket(AVPacket *packet)
{
    if (!packet || !packet->data || packet->size <= 0)
        return 22;
    auto *context = new DecodeContext{packet->pts, packet->dts, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                      tarvoDecodeClockNow()};
    TARVO_LOGD(TARVO_LOG_MODULE_DECODER, "TarvoVTVideoFrame pts:%lld stage:send", static_cast<long long>(packet->pts));
    // Counted before submission: the callback may run before decodeFrame returns.
    inFlight_.fetch_add(1);
    const int status = session_->decodeFrame(packet->data, size_t(packet->size), packet->pts, packet->dts,
                                             context->isKeyFrame, context);
    if (status != 0) {
        inFlight_.fetch_sub(1);
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "VideoDecoderVT decode error: %d", status);
        delete context;
        return kDecodeFailed;
    }
    ++pending_;
    return 0;
}

void VideoDecoderVT::moveHeapTopToOutput()
{
    std::pop_heap(reorderHeap_.begin(), reorderHeap_.end(), FramePtsComparator());
    std::shared_ptr<TarvoVTVideoFrame> frame = std::move(reorderHeap_.back());
    reorderHeap_.pop_back();
    frame->printElapse("output");
    outputQueue_.push_back(std::move(frame));
}

void VideoDecoderVT::moveHeapToOutput()
{
    while (!reorderHeap_.empty())
        moveHeapTopToOutput();
}

void VideoDecoderVT::decompressionOutputCallback(int status, DecodeContext *context, TarvoDecodedPicture picture)
{
    const double cost = tarvoDecodeClockNow() - context->sendTime;
    totalCost_ += cost;
    ++callbackCount_;
    const int inFlight = inFlight_.fetch_sub(1) - 1;
    TARVO_LOGD(TARVO_LOG_MODULE_DECODER,
               "VideoDecoderVT %p status(%d),p(%lld),I(%d),dc(%d) totalCost %.3f, avg %.3f, this %.3f, image %p",
               static_cast<void *>(this), status, static_cast<long long>(context->pts), int(context->isKeyFrame),
               inFlight, totalCost_ * 1000.0, totalCost_ * 1000.0 / callbackCount_, cost * 1000.0,
               static_cast<void *>(picture.get()));

    std::unique_lock<std::mutex> lock(lock_);
    if (status != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "VideoDecoderVT callback decode error: %d", status);
        if (status != kBadDataStatus && status != kReferenceMissingStatus) {
            errorFlag_ = true;
            frameReady_.notify_all();
            lock.unlock();
            delete context;
            return;
        }
    }
    auto frame = std::make_shared<TarvoVTVideoFrame>(std::move(picture), *context, outputWidth_, outputHeight_);
    frame->setTimeBase(streamTimeBase_);
    frame->setColorspaceSetting(actualColorspace_);
    // A tolerated failure keeps the frame in the count, and the frame keeps the failure: its
    // missing picture is not a picture of the stream.
    frame->setErrorCode(status);
    if (context->isKeyFrame)
        moveHeapToOutput();
    frame->printElapse("decoded");
    reorderHeap_.push_back(std::move(frame));
    std::push_heap(reorderHeap_.begin(), reorderHeap_.end(), FramePtsComparator());
    while (int(reorderHeap_.size()) > reorderSize_)
        moveHeapTopToOutput();
    frameReady_.notify_all();
    lock.unlock();
    delete context;
}

int32_t VideoDecoderVT::receiveFrame(std::shared_ptr<TarvoFrameBase> out)
{
    if (errorState_ < 0) {
        state_ = kTarvoDecoderIdle;
        return errorState_;
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (errorFlag_) {
            errorState_ = kDecodeFailed;
            state_ = kTarvoDecoderIdle;
            return errorState_;
        }
    }
    if (!session_ || state_ != kTarvoDecoderStarted)
        return fail(TARVO_EBUSY);
    if (!out || out->getType() != kTarvoFrameVTVideo)
        return fail(TARVO_EINVAL);
    if (draining_ && pending_ <= 0)
        return AVERROR_EOF;
    if (!draining_ && pending_ < outputThreshold_)
        return TARVO_EAGAIN;

    std::unique_lock<std::mutex> lock(lock_);
    if (draining_ && outputQueue_.empty()) {
        lock.unlock();
        session_->waitForAsynchronousFrames();
        lock.lock();
        moveHeapToOutput();
        pending_ = int(outputQueue_.size());
        if (outputQueue_.empty())
            return AVERROR_EOF;
    }
    // The session keeps pictures back for its own reordering until more packets arrive; once it
    // has decoded everything it was given, waiting longer cannot help: the caller sends more.
    bool starved = false;
    const bool woken = frameReady_.wait_for(lock, kReceiveTimeout, [this, &starved] {
        starved = outputQueue_.empty() && !draining_ && session_->idle();
        return errorFlag_ || !outputQueue_.empty() || starved;
    });
    if (!woken)
        return kWaitTimedOut;
    if (starved && !errorFlag_)
        return TARVO_EAGAIN;
    if (errorFlag_) {
        errorState_ = kDecodeFailed;
        state_ = kTarvoDecoderIdle;
        return errorState_;
    }
    std::shared_ptr<TarvoVTVideoFrame> frame = std::move(outputQueue_.front());
    outputQueue_.pop_front();
    --pending_;
    frame->printElapse("receive");
    lock.unlock();
    out->ref(frame.get());
    return 0;
}

ColorSpaceSetting VideoDecoderVT::renderSettingFor(const ColorSpaceSetting &source) const
{
    if (!parameters_.keepOriginalColorSpace)
        return actualColorspace_;
    // No conversion asked for: the picture keeps its own transfer and primaries.
    ColorSpaceSetting kept = actualColorspace_;
    kept.primaries = source.primaries;
    kept.transfer = source.transfer;
    return kept;
}

int32_t VideoDecoderVT::finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded, std::shared_ptr<TarvoFrameBase> out,
                                      int32_t flag)
{
    if (!decoded || decoded->getType() != kTarvoFrameVTVideo)
        return TARVO_EINVAL;
    if (flag == 0)
        return 0;
    if (!out || out->getType() != kTarvoFrameGlsl)
        return TARVO_EINVAL;
    auto *picture = static_cast<TarvoVTVideoFrame *>(decoded.get());
    auto *target = static_cast<TarvoGlslFrame *>(out.get());
    picture->printElapse("finalize");
    const AVFrame *planes = picture->picture().get();
    if (!planes) {
        // Damaged or dropped: there is nothing to show, and a black texture would pass for the
        // stream's picture.
        const int32_t failure = picture->getErrorCode() < 0 ? picture->getErrorCode() : TARVO_EMISSING;
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "VideoDecoderVT has no picture at %lld: %d",
                   static_cast<long long>(picture->getPtsInStreamTimeBase()), failure);
        return failure;
    }
    GlslManager *pool = GlslManager::get_instance();
    if (!pool)
        return TARVO_EMISSING;
    glsl_texture_s *texture =
        pool->get_texture(picture->getWidth(), picture->getHeight(), textureFormat_, GL_CLAMP_TO_EDGE, nullptr);
    if (!texture)
        return TARVO_ENOMEM;
    const ColorSpaceSetting source = ColorSpaceSetting::createFromAvFrame(planes, false);
    if (int32_t result = converter_.convert(planes, source, renderSettingFor(source), texture); result != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "VideoDecoderVT cannot convert the picture: %d", result);
        GlslManager::release_texture(texture);
        return result;
    }
    target->setGlsl(texture);
    target->setColorspaceSetting(picture->getColorspaceSetting());
    target->setPtsInStreamTimeBase(picture->getPtsInStreamTimeBase());
    target->setDurationInStreamTimeBase(picture->getDurationInStreamTimeBase());
    target->setTimeBase(picture->getTimeBase());
    GlslManager::release_texture(texture);
    return 0;
}
