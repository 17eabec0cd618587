#include "MltToolboxWriter.h"

#include "MP4MetadataAppender.h"
#include "MP4Util.h"
#include "MltContext.h"
#include "MltEncoderReport.h"
#include "MltPixelBuffer.h"
#include "MltPlatformUtils.h"
#include "base/tarvo_log.h"
#include "glsl_texture.h"
#include "mlt_audio.h"
#include "mlt_consumer.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <strings.h>
#include <thread>

namespace {

constexpr int64_t kMinimumBitrate = 409600;
constexpr int64_t kAudioBitrate = 128000;
constexpr double kWaitStep = 0.1;          // seconds between looks at a busy input
constexpr double kInputWaitLimit = 10.0;   // seconds before a wait for an input gives up
constexpr int64_t kTicksPerSecond = 30000; // engine positions
constexpr double kSeconds1904To1970 = 2082844800.0;
// The live photo's still-image time: one item at the start, lasting 1/100 s.
constexpr const char *kStillImageTimeKey = "com.apple.quicktime.still-image-time";
constexpr uint32_t kSignedInt8Type = 65; // QuickTime's well-known type of a signed 8-bit integer
constexpr int8_t kStillImageTimeValue = -1;
constexpr uint32_t kStillImageTimeScale = 600;
constexpr int64_t kStillImageTimeDuration = kStillImageTimeScale / 100;

std::atomic<long> g_created{0};
std::atomic<long> g_destroyed{0};

std::string extensionOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

uint32_t pixelFormatFor(int yuvFormat)
{
    switch (yuvFormat) {
    case 444:
        return kMltPixelFormat_444v;
    case 422:
        return kMltPixelFormat_422v;
    default:
        return kMltPixelFormat_420v;
    }
}

std::string isoTime(double secondsSince1970)
{
    const time_t seconds = time_t(secondsSince1970);
    struct tm utc = {};
    gmtime_r(&seconds, &utc);
    char text[64] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
    return text;
}

std::string xmlEscaped(const std::string &text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

AVPixelFormat avFormatOfImage(mlt_image_format format)
{
    switch (format) {
    case mlt_image_rgb24:
        return AV_PIX_FMT_RGB24;
    case mlt_image_rgb24a:
        return AV_PIX_FMT_RGBA;
    case mlt_image_yuv422:
        return AV_PIX_FMT_YUYV422;
    case mlt_image_yuv420p:
        return AV_PIX_FMT_YUV420P;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// Waits in steps while the input is busy; false when it gave up (stop asked, or time-out).
template <typename Busy, typename GiveUp> bool waitForInput(Busy busy, GiveUp giveUp, const char *message)
{
    const auto began = std::chrono::steady_clock::now();
    while (busy()) {
        if (giveUp())
            return false;
        TARVO_LOGD(TARVO_LOG_MODULE_MUX, "%s\n", message);
        std::this_thread::sleep_for(std::chrono::duration<double>(kWaitStep));
        if (std::chrono::steady_clock::now() - began > std::chrono::duration<double>(kInputWaitLimit))
            return false;
    }
    return true;
}

} // namespace

bool MltToolboxWriterSettings::fromConsumer(mlt_consumer consumer, bool hevcSupported,
                                            MltToolboxWriterSettings &settings)
{
    if (!consumer)
        return false;
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_profile profile = mlt_service_profile(mlt_consumer_service(consumer));
    const char *target = mlt_properties_get(properties, "target");
    settings.audioOff = mlt_properties_get_int(properties, "audio_off") != 0;
    settings.videoOff = mlt_properties_get_int(properties, "video_off") != 0;
    if (!profile || !target || !*target)
        return false;
    if (!settings.videoOff && (profile->width <= 0 || profile->height <= 0))
        return false;
    settings.target = target;
    settings.width = settings.videoOff ? 0 : profile->width;
    settings.height = settings.videoOff ? 0 : profile->height;
    settings.frameRateNum = profile->frame_rate_num > 0 ? profile->frame_rate_num : 30000;
    settings.frameRateDen = profile->frame_rate_den > 0 ? profile->frame_rate_den : 1001;
    settings.frameRate = mlt_profile_fps(profile);
    settings.realTime = mlt_properties_get_int(properties, "realtime");
    const int64_t bitrate = std::max<int64_t>(mlt_properties_get_int64(properties, "bitrate"), kMinimumBitrate);
    settings.bitrate = settings.realTime ? bitrate * settings.realTime : bitrate;
    settings.fileType = strcasecmp(extensionOf(target).c_str(), "mov") == 0 ? MltMovieFileType::QuickTimeMovie
                                                                             : MltMovieFileType::MPEG4;
    const bool hevc = mlt_properties_get_int(properties, "h265") != 0 && hevcSupported;
    settings.codecType = hevc ? kMltCodecType_HEVC : kMltCodecType_H264;
    settings.colorspace = hevc && profile->colorspace == MLT_COLORSPACE_BT2020_HLG ? MltEncoderColorSpace::ITUR_2020
                                                                                   : MltEncoderColorSpace::ITUR_709;
    const int requestedDepth = mlt_properties_get_int(properties, "color_depth");
    const int depth = requestedDepth > 0 ? requestedDepth : profile->color_depth;
    settings.colorDepth = !hevc || depth < 9 ? 8 : std::min(depth, 10);
    settings.profileLevel = settings.colorDepth >= 9 ? MltProfileLevel::HEVC_Main10_AutoLevel : MltProfileLevel::None;
    settings.hdrMetadataInsertionMode = mlt_properties_get_int(properties, "hdr_metadata_mode") < 1
                                            ? MltHDRMetadataInsertionMode::None
                                            : MltHDRMetadataInsertionMode::Unset;
    settings.pixelFormat = pixelFormatFor(mlt_properties_get_int(properties, "yuv_format"));
    settings.allowFrameReordering = mlt_properties_get_int(properties, "bframe") != 0;
    settings.sampleRate = std::max(std::min(profile->frequency, 48000), 16000);
    settings.channels = profile->channels < 2 ? 1 : 2;
    settings.needWriteSphericalInfo = mlt_properties_get_int(properties, "need_write_spherical_info") != 0;
    const char *stitching = mlt_properties_get(properties, "stitching_software");
    settings.stitchingSoftware = stitching ? stitching : "SeamWeave";
    const char *livephoto = mlt_properties_get(properties, "livephoto_identifier");
    settings.livephotoIdentifier = livephoto ? livephoto : "";
    settings.creationDate = mlt_properties_get_double(properties, "meta.creation_date");
    settings.software = mlt_properties_get_int(properties, "software") != 0;
    return true;
}

long MltToolboxWriter::created()
{
    return g_created.load();
}

long MltToolboxWriter::destroyed()
{
    return g_destroyed.load();
}

std::string MltToolboxWriter::sphericalXml(const std::string &stitchingSoftware)
{
    return "<rdf:SphericalVideo xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns:GSpherical=\"http://ns.google.com/videos/1.0/spherical/\">"
           "<GSpherical:Spherical>true</GSpherical:Spherical>"
           "<GSpherical:Stitched>true</GSpherical:Stitched>"
           "<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>"
           "<GSpherical:StereoMode>mono</GSpherical:StereoMode>"
           "<GSpherical:StitchingSoftware>" +
           xmlEscaped(stitchingSoftware) +
           "</GSpherical:StitchingSoftware>"
           "<GSpherical:SourceCount>2</GSpherical:SourceCount>"
           "</rdf:SphericalVideo>";
}

std::shared_ptr<MltToolboxWriter> MltToolboxWriter::initWithConsumer(mlt_consumer consumer)
{
    MltToolboxWriterSettings settings;
    if (!MltToolboxWriterSettings::fromConsumer(consumer, MLTSupportHEVCEncoder(), settings))
        return nullptr;
    std::shared_ptr<MltToolboxWriter> writer(new MltToolboxWriter(settings));
    writer->addMovieMetadata();
    if (!settings.videoOff)
        writer->initializeVideoOutput();
    if (!settings.audioOff)
        writer->initializeAudioOutput();
    const long made = g_created.load();
    const long gone = g_destroyed.load();
    TARVO_LOGI(TARVO_LOG_MODULE_ENCODER,
               "MltToolboxWriter::initWithMoviePath(%s), Created, %ld/%ld, alive(%ld), self:%p\n",
               settings.target.c_str(), gone, made, made - gone, static_cast<void *>(writer.get()));
    return writer;
}

MltToolboxWriter::MltToolboxWriter(const MltToolboxWriterSettings &settings)
    : settings_(settings), assetWriter_(std::make_unique<MltAssetWriter>(settings.target, settings.fileType)),
      timescale_(settings.frameRateNum)
{
    g_created.fetch_add(1);
    if (settings.fileType == MltMovieFileType::QuickTimeMovie)
        assetWriter_->setMovieFragmentInterval(MltAssetWriter::kQuickTimeFragmentInterval);
    unitFrameTime_ = tarvo_rational_make(settings.frameRateDen, settings.frameRateNum);
    movieWriterContext_ = std::make_unique<MltContext>();
    movieWriterContext_->useSharegroup(MltContext::sharedMltContext()->context());
}

MltToolboxWriter::~MltToolboxWriter()
{
    {
        std::lock_guard<std::recursive_mutex> lock(writerMutex_);
        encoder_.reset(); // outputs still queued find this writer gone
        assetWriter_.reset();
    }
    movieWriterContext_.reset();
    const long made = g_created.load();
    const long gone = g_destroyed.fetch_add(1) + 1;
    TARVO_LOGI(TARVO_LOG_MODULE_ENCODER, "MltToolboxWriter::dealloc(%s), Destoryed, %ld/%ld, alive(%ld), self:%p\n",
               settings_.target.c_str(), gone, made, made - gone, static_cast<void *>(this));
}

void MltToolboxWriter::addMovieMetadata()
{
    if (settings_.creationDate > 0) {
        const std::string when = isoTime(settings_.creationDate - kSeconds1904To1970);
        assetWriter_->setMetadata("creation_time", when);
        assetWriter_->setMetadata("com.apple.quicktime.creationdate", when);
    }
    if (settings_.software)
        assetWriter_->setMetadata("com.apple.quicktime.software", program_invocation_short_name);
    if (!settings_.livephotoIdentifier.empty())
        assetWriter_->setMetadata("com.apple.quicktime.content.identifier", settings_.livephotoIdentifier);
}

bool MltToolboxWriter::initializeVideoOutput()
{
    MltVideoEncoderConfig config;
    config.codecType = settings_.codecType;
    config.colorspace = settings_.colorspace;
    config.width = settings_.width;
    config.height = settings_.height;
    config.frameRate = settings_.encoderFrameRate();
    config.bitrate = settings_.bitrate;
    config.allowFrameReordering = settings_.allowFrameReordering;
    config.realTime = settings_.realTime != 0;
    config.profileLevel = settings_.profileLevel;
    config.hdrMetadataInsertionMode = settings_.hdrMetadataInsertionMode;
    config.pixelFormat = settings_.pixelFormat;
    // Times divided by the compression factor stay whole in this unit; read back in units of
    // the time scale they are the times multiplied by it again.
    config.timeBase = AVRational{1, timescale_ * settings_.timeCompression()};
    encoder_ = std::make_unique<MltVideoToolboxEncoder>(config);

    AVCodecParameters *parameters = avcodec_parameters_alloc();
    const bool added = parameters && encoder_->copyCodecParameters(parameters) &&
                       assetWriter_->addVideoInput(parameters, AVRational{1, timescale_},
                                                   int64_t(settings_.frameRateDen) * timescale_ /
                                                       settings_.frameRateNum);
    avcodec_parameters_free(&parameters);
    if (!added)
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "assetWriter can't AddInput assetWriterVideoInput\n");
    return added;
}

bool MltToolboxWriter::initializeAudioOutput()
{
    const bool added = assetWriter_->addAudioInput(settings_.sampleRate, settings_.channels, kAudioBitrate);
    if (!added)
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "assetWriter can't AddInput assetWriterAudioInput\n");
    audioSamplesPosition_ = 0;
    return added;
}

void MltToolboxWriter::startRecording()
{
    std::lock_guard<std::recursive_mutex> lock(writerMutex_);
    if (!settings_.videoOff && !assetWriter_->hasVideoInput()) {
        // Without an encoder the movie would have no pictures at all: that is no movie.
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "[assetWriter startWriting] failed %s, error:no video encoder\n",
                   settings_.target.c_str());
        return;
    }
    if (assetWriter_->status() == MltAssetWriterStatus::Writing || assetWriter_->startWriting()) {
        recording_ = true;
        frameCounter_ = 0;
        return;
    }
    TARVO_LOGE(TARVO_LOG_MODULE_MUX, "[assetWriter startWriting] failed %s, error:%s\n", settings_.target.c_str(),
               assetWriter_->errorDescription().c_str());
}

void MltToolboxWriter::startRecordingInOrientation(const ZKAffineTransform &transform)
{
    setTransform(transform);
    startRecording();
}

int MltToolboxWriter::processFrame(mlt_frame frame)
{
    const TarvoRational t = nextFrameTime_;
    int error = 0;
    if (assetWriter_->hasVideoInput())
        error |= processVideoBufferWithFrame(frame, t);
    if (assetWriter_->hasAudioInput())
        error |= processAudioBufferWithFrame(frame, t);
    processingError_.fetch_or(error);
    frameCounter_ += 1;
    previousFrameTime_ = t;
    nextFrameTime_ = tarvo_rational_add(t, unitFrameTime_);
    return processingError_.load();
}

bool MltToolboxWriter::copyRenderedPicture(void *texture)
{
    auto *record = static_cast<glsl_texture_s *>(texture);
    auto *framebuffer = record ? static_cast<MltFramebuffer *>(record->typeRef) : nullptr;
    if (!framebuffer)
        return false;
    bool copied = false;
    movieWriterContext_->runSynchronously([&] {
        movieWriterContext_->useAsCurrentContext();
        copied = framebuffer->updateOpenGLTextureRectangle();
        // Not left current: a context still current on the queue's thread outlives its owner.
        MltContext::clearCurrentContext();
    });
    return copied;
}

int MltToolboxWriter::processVideoBufferWithFrame(mlt_frame frame, TarvoRational frameTime)
{
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_glsl;
    int width = settings_.width;
    int height = settings_.height;
    const int status = mlt_frame_get_image(frame, &image, &format, &width, &height, 0);

    MltImageView view;
    MltPixelBuffer *pixels = nullptr;
    bool hasPicture = false;
    if (status == 0 && image && format == mlt_image_glsl) {
        auto *record = reinterpret_cast<glsl_texture_s *>(image);
        if (copyRenderedPicture(record)) {
            pixels = static_cast<MltFramebuffer *>(record->typeRef)->pixelBuffer();
            pixels->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
            view = MltPixelTransfer::viewOfPixelBuffer(pixels->baseAddress(), pixels->bytesPerRow(),
                                                       pixels->pixelFormat(), pixels->width(), pixels->height());
            hasPicture = (view.format != AV_PIX_FMT_NONE || view.halfFloatRgba) && view.planes[0];
        }
    } else if (status == 0 && image) {
        view.format = avFormatOfImage(format);
        view.width = width;
        view.height = height;
        uint8_t *planes[4] = {};
        hasPicture = view.format != AV_PIX_FMT_NONE &&
                     av_image_fill_arrays(planes, view.strides, image, view.format, width, height, 1) >= 0;
        for (int i = 0; i < 4; ++i)
            view.planes[i] = planes[i];
    }
    if (status == 0 && !hasPicture)
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "frame picture in format %d cannot be encoded, black instead\n",
                   int(format));

    flyingCount_.fetch_add(1);
    const TarvoRational pts = tarvo_rational_div(frameTime, TarvoRational{settings_.timeCompression(), 1});
    std::weak_ptr<MltToolboxWriter> weak = weak_from_this();
    encoder_->encodeImageBuffer(hasPicture ? &view : nullptr, pts,
                                [weak, pts, width, height](int encoded, uint32_t, std::shared_ptr<AVPacket> sample) {
                                    if (auto self = weak.lock())
                                        self->handleVideoOutput(encoded, std::move(sample), pts, width, height);
                                });
    if (pixels)
        pixels->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return status;
}

void MltToolboxWriter::handleVideoOutput(int status, std::shared_ptr<AVPacket> sample, TarvoRational pts, int width,
                                         int height)
{
    flyingCount_.fetch_sub(1);
    // The sample's times are in units of 1/(time scale x compression); the asset writer reads
    // them in units of 1/time scale, which multiplies them back by the compression factor.
    const bool exists = status == 0 && sample;
    const bool ready = exists && waitForInput(
                                     [this] { return !assetWriter_->isReadyForMoreMediaData(MltAssetWriterInput::Video); },
                                     [this] {
                                         return !recording_.load() || videoWaitingTimeOut_.load() ||
                                                assetWriter_->status() != MltAssetWriterStatus::Writing;
                                     },
                                     "video waiting...");
    if (exists && !ready && recording_.load() && assetWriter_->status() == MltAssetWriterStatus::Writing)
        videoWaitingTimeOut_ = true;
    int appendStatus = 0;
    if (ready && recording_.load() && !videoWaitingTimeOut_.load() && !assetWriter_->appendVideo(sample.get()))
        appendStatus = 1;
    processingError_.fetch_or(appendStatus | (videoWaitingTimeOut_.load() ? 1 : 0));
    if (status != 0 || appendStatus != 0) {
        MltEncoderReport::send({{"function", "-[MltToolboxWriter processVideoBufferWithFrame:atFrameTime:]_block_invoke"},
                                {"status", std::to_string(status ? status : appendStatus)},
                                {"width", std::to_string(width)},
                                {"height", std::to_string(height)},
                                {"flyingCount", std::to_string(flyingCount_.load())},
                                {"ptsTime", NSStringFromCMTime(pts)},
                                {"AppUsedMemory", MltEncoderReport::appUsedMemory()}});
    }
}

int MltToolboxWriter::processAudioBufferWithFrame(mlt_frame frame, TarvoRational)
{
    if (!assetWriter_->hasAudioInput() || !recording_.load())
        return 0;
    int frequency = settings_.sampleRate;
    int channels = settings_.channels;
    int samples = mlt_sample_calculator(frequency, frameCounter_, settings_.frameRate);
    mlt_audio_format format = mlt_audio_s16;
    void *buffer = nullptr;
    mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples);
    if (!buffer || samples <= 0 || format != mlt_audio_s16)
        return 0;
    if (channels != settings_.channels) {
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "frame sound has %d channels, the movie %d\n", channels, settings_.channels);
        return 1;
    }
    const bool ready = waitForInput(
        [this] { return !assetWriter_->isReadyForMoreMediaData(MltAssetWriterInput::Audio); },
        [this] { return !recording_.load() || assetWriter_->status() != MltAssetWriterStatus::Writing; },
        "audio waiting...");
    int result = 0;
    if (!ready || !recording_.load() || !assetWriter_->appendAudio(static_cast<const int16_t *>(buffer), samples)) {
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "assetWriterAudioInput appendSampleBuffer error, ret %d\n", 1);
        result = 1;
    }
    audioSamplesPosition_ += samples;
    return result;
}

int MltToolboxWriter::processVideoFrame(mlt_frame frame)
{
    const double seconds = double(mlt_frame_get_position(frame)) / kTicksPerSecond;
    if (startFrameTime_ < 0)
        startFrameTime_ = seconds;
    const TarvoRational frameTime =
        tarvo_rational_make(std::llround((seconds - startFrameTime_) * timescale_), timescale_);
    int error = 0;
    if (frameTime.num >= 0 && assetWriter_->hasVideoInput() &&
        (!hasPreviousVideoFrameTime_ || tarvo_rational_compare(frameTime, previousVideoFrameTime_) > 0)) {
        TARVO_LOGD(TARVO_LOG_MODULE_ENCODER, "processVideoFrame frameTime %s\n", NSStringFromCMTime(frameTime).c_str());
        error |= processVideoBufferWithFrame(frame, frameTime);
        previousVideoFrameTime_ = frameTime;
        hasPreviousVideoFrameTime_ = true;
    }
    error |= assetWriter_->hasError() ? 1 : 0;
    processingError_.fetch_or(error);
    return processingError_.load();
}

int MltToolboxWriter::processAudioFrame(mlt_frame frame)
{
    const double seconds = double(mlt_frame_get_position(frame)) / kTicksPerSecond;
    if (startFrameTime_ < 0)
        startFrameTime_ = seconds;
    const TarvoRational frameTime =
        tarvo_rational_make(std::llround((seconds - startFrameTime_) * timescale_), timescale_);
    int error = 0;
    if (assetWriter_->hasVideoInput()) {
        TARVO_LOGD(TARVO_LOG_MODULE_ENCODER, "processAudioFrame frameTime %s\n", NSStringFromCMTime(frameTime).c_str());
        error |= processAudioBufferWithFrame(frame, frameTime);
    }
    error |= assetWriter_->hasError() ? 1 : 0;
    processingError_.fetch_or(error);
    return processingError_.load();
}

void MltToolboxWriter::writeSphericalInfo(const std::string &path) const
{
    Mlt::AVSphericalMapping mapping;
    mapping.projection = 0;
    mapping.padding = 1;
    Mlt::MP4Util util(path, sphericalXml(settings_.stitchingSoftware), mapping);
    if (util.WriteInfoSync() != 0)
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "spherical metadata not written to %s\n", path.c_str());
}

bool MltToolboxWriter::appendStillImageTime(const std::string &path) const
{
    Mlt::MP4MetadataAppender appender(path);
    const int track = appender.Open() == 0 ? appender.AddMetadataTrack({{kStillImageTimeKey, kSignedInt8Type}},
                                                                       kStillImageTimeScale)
                                           : -1;
    const std::vector<uint8_t> item = Mlt::MP4MetadataAppender::MetadataItem(1, {uint8_t(kStillImageTimeValue)});
    const bool written = track >= 0 &&
                         appender.AddSample(track, item.data(), int(item.size()), 0, kStillImageTimeDuration) == 0 &&
                         appender.Finish() == 0;
    if (!written)
        TARVO_LOGE(TARVO_LOG_MODULE_MUX, "still-image time not written to %s\n", path.c_str());
    return written;
}

void MltToolboxWriter::finishRecording()
{
    finishRecordingWithCompletionHandler(nullptr);
}

void MltToolboxWriter::finishRecordingWithCompletionHandler(std::function<void()> handler)
{
    std::lock_guard<std::recursive_mutex> lock(writerMutex_);
    if (!recording_.load())
        return;
    if (encoder_)
        encoder_->completeFrames();
    recording_ = false;
    const MltAssetWriterStatus status = assetWriter_->status();
    if (status != MltAssetWriterStatus::Writing && status != MltAssetWriterStatus::Failed) {
        if (handler)
            movieWriterContext_->runAsynchronously(std::move(handler));
        return;
    }
    assetWriter_->markAsFinished(MltAssetWriterInput::Video);
    assetWriter_->markAsFinished(MltAssetWriterInput::Audio);
    // What the muxer cannot write is added to the finished movie before it takes the target's
    // place; the spherical rewrite leaves the movie as it was when it fails.
    std::function<bool(const std::string &)> rework;
    if (settings_.needWriteSphericalInfo || !settings_.livephotoIdentifier.empty())
        rework = [this](const std::string &path) {
            if (!settings_.livephotoIdentifier.empty() && !appendStillImageTime(path))
                return false;
            if (settings_.needWriteSphericalInfo)
                writeSphericalInfo(path);
            return true;
        };
    assetWriter_->finishWriting(rework);
    if (handler)
        handler();
}

void MltToolboxWriter::cancelRecording()
{
    std::lock_guard<std::recursive_mutex> lock(writerMutex_);
    if (!recording_.load())
        return;
    recording_ = false;
    assetWriter_->markAsFinished(MltAssetWriterInput::Video);
    assetWriter_->markAsFinished(MltAssetWriterInput::Audio);
    assetWriter_->cancelWriting();
}
