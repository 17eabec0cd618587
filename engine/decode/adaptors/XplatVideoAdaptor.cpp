#include "XplatVideoAdaptor.h"

#include "DefaultFrameUtil.h"
#include "ReaderFilterVideoSource.h"
#include "ReaderFilterVideoTimeRemapping.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "Timeremapping.h"
#include "base/tarvo_log.h"
#include "color/ColorSpaceSetting.h"
#include "decoders/TarvoGlslFrame.h"
#include "demux/ITarvoDemuxer.h"
#include "demux/TarvoMediaInfoCache.h"
#include "effects/lumo_frame_texture.h"
#include "gl/lumo_gl.h"
#include "input/IOContext.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "reader/TarvoReaderConfig.h"
#include "reader/TarvoStreamReader.h"

#include <algorithm>
#include <cmath>

#define VIDEO_LOGE(format, ...) TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)
#define VIDEO_LOGI(format, ...) TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)
#define VIDEO_LOGD(format, ...) TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)

namespace {

// Seek flag bit: the consumer wants this frame alone, without read-ahead.
constexpr int64_t kSeekFlagNoReadAhead = 4;
constexpr int32_t kPixelBGRA = 0x42475241;
constexpr int32_t kPixelL10R = 0x6c313072;
constexpr int32_t kPixelRGhA = 0x52476841;
constexpr int64_t kScoreOwnFrame = int64_t(1) << 40;
constexpr int64_t kScoreOther = int64_t(1) << 39;
// Frames behind the request rank as if they lay this much further away.
constexpr int64_t kBehindPenalty = 1000;

IGLContextProvider* glProvider()
{
    return *GLFactory::get_instance();
}

int32_t intOf(VideoAdaptorState state)
{
    return static_cast<int32_t>(state);
}

// The picture becomes the engine frame's image (format "glsl") and its counted "lumo_texture".
void setImageGlsl(mlt_frame frame, glsl_texture_s* texture)
{
    lumo_frame_set_texture(frame, texture, "lumo_texture");
    mlt_frame_set_image(frame, reinterpret_cast<uint8_t*>(texture), 0, nullptr);
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "format", mlt_image_glsl);
    mlt_properties_set_int(properties, "width", texture->width);
    mlt_properties_set_int(properties, "height", texture->height);
}

int32_t colorspaceWord(const ColorSpaceSetting& setting)
{
    return setting.matrix << 16 | setting.transfer << 8 | setting.primaries;
}

} // namespace

XplatVideoAdaptor::XplatVideoAdaptor(mlt_profile profile, mlt_producer producer,
                                     std::shared_ptr<tarvo::IOContext> context, bool openNow)
    : XplatAdaptorBase(profile, producer, context, "video-adaptor")
{
    if (!timeRemapping_)
        return;
    if (openNow)
        openDemuxer();
}

XplatVideoAdaptor::~XplatVideoAdaptor()
{
    reset();
}

void XplatVideoAdaptor::reset()
{
    stop();
    releaseSource();
    format_.reset();
    invalidateFrameCache(false);
    errorCode_ = 0;
}

int32_t XplatVideoAdaptor::openDemuxer()
{
    if (!ioContext_)
        return errorCode_ = kMissing;
    if (!reader_)
        reader_ = std::make_shared<TarvoStreamReader>();
    if (reader_->isDemuxerOpened())
        return 0;
    const int32_t result = reader_->openDemuxer(ioContext_->GetFileID(), ioContext_->Fork());
    if (result < 0)
        errorCode_ = result;
    return result;
}

std::shared_ptr<MltVideoStreamFormat> XplatVideoAdaptor::getFormat()
{
    return trackFormat(format_, &MltMediaFileInfo::videoFormats);
}

int32_t XplatVideoAdaptor::selectVideoTrack(int32_t index, bool byId)
{
    if (fileId_.empty() || !ioContext_)
        return kNotReady;
    mediaInfo_ = TarvoMediaInfoCache::getInstance().get(ioContext_, true);
    if (!mediaInfo_)
        return kNotReady;
    bool fellBack = false;
    const int32_t result =
        chooseTrack(mediaInfo_->videoFormats, mediaInfo_->defaultVideoTrackId, index, byId, fellBack);
    if (fellBack)
        VIDEO_LOGE("[Error] video index %d not found, use default track", index);
    return result;
}

void XplatVideoAdaptor::setOutputSize(int32_t width, int32_t height)
{
    outputWidth_ = width;
    outputHeight_ = height;
}

int32_t XplatVideoAdaptor::selectOutputTrack(int32_t track)
{
    config_.SetInt("output_track", track);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

int32_t XplatVideoAdaptor::start(int64_t position)
{
    const VideoAdaptorState state = state_.waitForStable(0);
    const bool running = state == VideoAdaptorState::STARTING || state == VideoAdaptorState::STARTED;
    if (running && position >= 0) {
        VIDEO_LOGI("[Xplat][Video] start: already %s, enqueue seek to %lld", adaptorStateName(state),
                   static_cast<long long>(position));
        lastRequestedPosition_ = position;
        invalidateFrameCache(false);
        queue_->RunAsyncTask(
            [this, position] {
                if (filter_)
                    filter_->seek(position, 0, 0);
                return 0;
            },
            1);
        return 0;
    }
    if (running)
        return 0;
    stop();
    if (!state_.beginTransition(VideoAdaptorState::STARTING, -1)) {
        VIDEO_LOGE("[Xplat] start: failed to begin STARTING transition (unexpected state)");
        return 0;
    }
    lastDeliveredSource_ = kNoPosition;
    lastRequestedPosition_ = position >= 0 ? position : kNoPosition;
    if (!queue_)
        queue_ = std::make_shared<tarvo::base::TaskQueue>("video-adaptor");
    queue_->Start();
    defaultFrameUtil_ = std::make_shared<DefaultFrameUtil>();
    queue_->RunAsyncTask([this, position] { return startTask(position); }, 1);
    return 0;
}

int32_t XplatVideoAdaptor::fail(int32_t code)
{
    errorCode_ = code;
    state_.commitTransition(VideoAdaptorState::FAILED);
    return code;
}

int32_t XplatVideoAdaptor::startTask(int64_t position)
{
    IGLContextProvider* provider = glProvider();
    if (provider == nullptr)
        return fail(kMissing);
    glContext_ = provider->glInit();
    if (glContext_ == nullptr)
        return fail(kMissing);
    provider->attachContext(glContext_);
    VIDEO_LOGE("xplat start realstart %p", static_cast<void*>(this));
    defaultFrameUtil_->genVideoDefaultFrame();

    if (const int32_t opened = openDemuxer(); opened < 0)
        return fail(opened);
    if (const int32_t selected = reader_->selectTrack(trackId_); selected < 0)
        return fail(selected);
    int32_t kind = 0;
    std::shared_ptr<MltStreamFormat> stream = reader_->getStreamFormat(&kind);
    auto format = kind == 0 ? std::dynamic_pointer_cast<MltVideoStreamFormat>(stream) : nullptr;
    if (!format)
        return fail(kNotReady);
    format_ = format;
    if (const int32_t configured = configureReader(format); configured < 0)
        return fail(configured);
    applyRecomposition();

    auto source = std::make_shared<ReaderFilterVideoSource>(&config_, reader_, defaultFrameUtil_);
    filter_ = std::make_shared<ReaderFilterVideoTimeRemapping>(&config_, source, defaultFrameUtil_, format, producer_);
    if (outputWidth_ == 0) {
        outputWidth_ = format->width;
        outputHeight_ = format->height;
    }
    filter_->setOutputSize(outputWidth_, outputHeight_);
    if (position >= 0)
        filter_->seek(position, 0, 0);
    state_.commitTransition(VideoAdaptorState::STARTED);
    return 0;
}

int32_t XplatVideoAdaptor::configureReader(const std::shared_ptr<MltVideoStreamFormat>& format)
{
    tarvo::Bundle& readerConfig = reader_->getReaderConfigRef();
    reader_->setReaderConfig(&config_);
    readerConfig.SetInt(TarvoReaderConfig::kOutputColorDepth, profile_->color_depth);
    const char* vcodec = mlt_properties_get(producerProperties_, "vcodec");
    if (vcodec != nullptr && std::string(vcodec) == "software")
        readerConfig.SetInt(TarvoReaderConfig::kSoftware, 1);
    else if (vcodec != nullptr && vcodec[0] != '\0')
        readerConfig.SetString(TarvoReaderConfig::kForceCodecName, vcodec);
    readerConfig.SetInt(TarvoReaderConfig::kMaxWidth, std::max(outputWidth_, outputHeight_));

    int32_t pixelType = kPixelBGRA;
    const bool forcedColor = mlt_properties_get_int(producerProperties_, "force_primary_color") != 0 &&
                             mlt_properties_get_int(producerProperties_, "meta.media.color_mode") != 0;
    if (format->bitDepth >= 9 && (forcedColor || profile_->color_depth >= 9))
        pixelType = mediaInfo_ && mediaInfo_->videoStreamCount == 2 ? kPixelL10R : kPixelRGhA;
    readerConfig.SetInt(TarvoReaderConfig::kPixelType, pixelType);

    ColorSpaceSetting setting;
    if (const int32_t output = mlt_properties_get_int(producerProperties_, "output_colorspace"); output != 0) {
        setting = toColorSpaceSetting(output, false);
    } else {
        const bool keep = mlt_properties_get_int(producerProperties_, "force_primary_color") != 0 ||
                          readerConfig.GetInt(TarvoReaderConfig::kProducerPanoramaMode) != 0;
        readerConfig.SetInt(TarvoReaderConfig::kKeepOriginalColorSpace, keep ? 1 : 0);
        setting = toColorSpaceSetting(profile_->colorspace, false);
    }
    reader_->setOutputColorspace(setting);
    return reader_->initDecoder();
}

void XplatVideoAdaptor::stop()
{
    if (!queue_)
        return;
    if (!state_.beginTransition(VideoAdaptorState::STOPPING, -1)) {
        VIDEO_LOGD("[Xplat][Video] stop: skip — already STOPPED/STOPPING (state=%d)", intOf(state_.waitForStable(0)));
        return;
    }
    invalidateFrameCache(false);
    queue_->RunAsyncTask(
        [this] {
            stopTask();
            return 0;
        },
        1);
    queue_->StopAsync();
}

void XplatVideoAdaptor::stopTask()
{
    VIDEO_LOGE("xplat stop realstop %p", static_cast<void*>(this));
    if (reader_) {
        reader_->uninitDecoder();
        filter_.reset();
    }
    defaultFrameUtil_.reset();
    if (glContext_ != nullptr) {
        if (IGLContextProvider* provider = glProvider()) {
            provider->detachContext(glContext_);
            provider->glRelease(glContext_);
        }
        glContext_ = nullptr;
    }
    errorCode_ = 0;
    state_.commitTransition(VideoAdaptorState::STOPPED);
}

void XplatVideoAdaptor::recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings,
                                    TarvoRational frameDuration, bool dropDisposable)
{
    {
        std::lock_guard<std::mutex> lock(recompositionLock_);
        recomposition_ = std::make_shared<const Recomposition>(Recomposition{mappings, frameDuration, dropDisposable});
    }
    // A stopped adaptor takes it at its next start.
    if (queue_)
        queue_->RunAsyncTask(
            [this] {
                applyRecomposition();
                return 0;
            },
            1);
}

void XplatVideoAdaptor::applyRecomposition()
{
    std::shared_ptr<const Recomposition> recomposition;
    {
        std::lock_guard<std::mutex> lock(recompositionLock_);
        recomposition = recomposition_;
    }
    if (!recomposition || !reader_ || !reader_->isDemuxerOpened() || reader_->getSelectedTrack() < 0)
        return;
    if (std::shared_ptr<ITarvoDemuxer> demuxer = reader_->getDemuxer())
        demuxer->recomposite(recomposition->mappings, recomposition->frameDuration, recomposition->dropDisposable);
}

void XplatVideoAdaptor::invalidateFrameCache(bool wait)
{
    std::lock_guard<std::mutex> lock(cacheLock_);
    for (const TaskPtr& task : pendingTasks_)
        task->Abort();
    if (wait)
        for (const TaskPtr& task : pendingTasks_)
            task->Wait(-1);
    pendingTasks_.clear();
}

// ---------------------------------------------------------------------------------------------
// Requests

bool XplatVideoAdaptor::readerReady() const
{
    return reader_ && reader_->isDecoderStarted() && filter_;
}

int32_t XplatVideoAdaptor::notReady(const char* call, VideoAdaptorState state, int64_t position)
{
    if (errorCode_ < 0) {
        VIDEO_LOGE("[Xplat][Video] %s: adaptor in error state=%d error=%d pos=%lld", call, intOf(state),
                   errorCode_.load(), static_cast<long long>(position));
        return errorCode_;
    }
    VIDEO_LOGE("[Xplat][Video] %s: adaptor not STARTED (state=%d) pos=%lld", call, intOf(state),
               static_cast<long long>(position));
    return errorCode_ = kNotReady;
}

bool XplatVideoAdaptor::sameFrame(int64_t a, int64_t b) const
{
    const int64_t frame = std::max<int64_t>(std::lround(mlt_profile_speed(profile_)), 1);
    return a / frame == b / frame;
}

int32_t XplatVideoAdaptor::triggerGetVideo(mlt_frame frame, int32_t prefetch)
{
    if (frame == nullptr) {
        if (errorCode_ >= 0)
            errorCode_ = -22;
        return errorCode_;
    }
    int fromSeek = 0;
    int64_t seekFlag = 0;
    mlt_frame_get_seek_status(frame, &fromSeek, &seekFlag);
    return triggerGetVideo(mlt_frame_original_position(frame), fromSeek, seekFlag, prefetch);
}

int32_t XplatVideoAdaptor::triggerGetVideo(int64_t position, int32_t fromSeek, int64_t seekFlag, int32_t prefetch)
{
    const VideoAdaptorState state = state_.waitForStable(-1);
    if (state != VideoAdaptorState::STARTED)
        return notReady("triggerGetVideo", state, position);
    if (!readerReady()) {
        VIDEO_LOGE("[Xplat][Video] triggerGetVideo: reader/filter not ready (state=%d) pos=%lld", intOf(state),
                   static_cast<long long>(position));
        return errorCode_ = kNotReady;
    }
    VIDEO_LOGD("triggerGetVideo position %lld", static_cast<long long>(position));
    currentTask_.reset();
    hitFrame_.reset();
    lookAhead_ = std::max(lookAhead_, prefetch + 1);

    std::shared_ptr<TarvoGlslFrame> hit = hitCache(position);
    const double frameTicks = mlt_profile_speed(profile_);
    bool needSeek = true;
    if (lastRequestedPosition_ >= 0 &&
        position - lastRequestedPosition_ <= mlt_profile_position_for_frame(profile_, 30)) {
        needSeek = hit ? lastRequestedPosition_ - frameTicks > position : lastRequestedPosition_ > position;
    }
    wantedPositions_ = {position, std::llround(position - frameTicks), std::llround(position + frameTicks)};

    if (needSeek) {
        lastDeliveredTicks_ = kNoPosition;
        if (config_.GetInt("proxy_mode") == 0)
            VIDEO_LOGI("[BenchMark] getVideo seek position:%lld hitcache:%d res:%d", static_cast<long long>(position),
                       hit ? 1 : 0, format_ ? format_->width : 0);
        currentTask_ = runFrameTask(position, true, fromSeek ? seekFlag : 0);
    } else if (!hit) {
        currentTask_ = runFrameTask(position, false, 0);
    }
    if (!(fromSeek != 0 && (seekFlag & kSeekFlagNoReadAhead) != 0))
        for (int32_t k = 1; k <= prefetch; ++k)
            runFrameTask(std::llround(position + k * frameTicks), false, 0);
    hitFrame_ = hit;
    return 0;
}

XplatVideoAdaptor::TaskPtr XplatVideoAdaptor::runFrameTask(int64_t position, bool needSeek, int64_t flags)
{
    std::lock_guard<std::mutex> lock(cacheLock_);
    for (const TaskPtr& task : pendingTasks_)
        if (sameFrame(task->position, position))
            return task;
    kickCache(wantedPositions_, needSeek);
    auto task = std::make_shared<FrameTask>(position);
    std::weak_ptr<FrameTask> weak = task;
    task->SetEntry([this, weak, needSeek, flags] { return runFrameTaskBody(weak, needSeek, flags); });
    pendingTasks_.push_back(task);
    lastRequestedPosition_ = position;
    queue_->RunAsyncTask<FrameTask>(task, 1);
    return task;
}

int32_t XplatVideoAdaptor::runFrameTaskBody(const std::weak_ptr<FrameTask>& weak, bool needSeek, int64_t flags)
{
    TaskPtr task = weak.lock();
    if (!task)
        return -1;
    VIDEO_LOGD("[Xplat] frametask begin %p position:%lld need_seek:%d", static_cast<void*>(this),
               static_cast<long long>(task->position), needSeek ? 1 : 0);
    std::shared_ptr<TarvoFrameBase> frame =
        needSeek ? filter_->getSeekFrame(task->position, 0, flags) : filter_->getNextFrame(task->position, flags);
    task->result = std::dynamic_pointer_cast<TarvoGlslFrame>(frame);
    // The picture is read on the consumer's context, which sees this worker's GL commands only
    // once they have completed: without this it could show an earlier frame's pixels.
    if (task->result)
        glFinish();
    VIDEO_LOGD("[Xplat] frametask end %p position:%lld need_seek:%d", static_cast<void*>(this),
               static_cast<long long>(task->position), needSeek ? 1 : 0);
    return reader_->getErrorCode();
}

int64_t XplatVideoAdaptor::taskScore(const TaskPtr& task, const std::vector<int64_t>& wanted) const
{
    const int64_t n = static_cast<int64_t>(wanted.size());
    for (int64_t i = 0; i < n; ++i)
        if (sameFrame(task->position, wanted[static_cast<size_t>(i)]))
            return kScoreOwnFrame + n - i;
    const int64_t d = task->position - (wanted.empty() ? 0 : wanted.front());
    return d > 0 ? kScoreOther - d : kScoreOther - (kBehindPenalty - d);
}

void XplatVideoAdaptor::kickCache(const std::vector<int64_t>& wanted, bool needSeek)
{
    std::vector<std::pair<int64_t, TaskPtr>> scored;
    for (const TaskPtr& task : pendingTasks_)
        scored.emplace_back(taskScore(task, wanted), task);
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    pendingTasks_.clear();
    for (auto& entry : scored)
        pendingTasks_.push_back(std::move(entry.second));

    if (needSeek) {
        queue_->StealTaskQueue([this](auto&, auto&, const tarvo::base::TaskQueue::TaskPtr& running) {
            for (const TaskPtr& task : pendingTasks_)
                if (task != running && task != currentTask_)
                    task->Abort();
        });
        pendingTasks_.remove_if([this](const TaskPtr& task) { return task != currentTask_ && task->IsErrored(); });
    }
    while (static_cast<int32_t>(pendingTasks_.size()) > lookAhead_ - 1) {
        TaskPtr last = pendingTasks_.back();
        pendingTasks_.pop_back();
        if (last != currentTask_)
            last->Abort();
    }
}

int32_t XplatVideoAdaptor::conversionFailureOf(const std::shared_ptr<TarvoGlslFrame>& result)
{
    if (!result || result->getGlsl() != nullptr)
        return 0;
    return std::min(result->getErrorCode(), 0);
}

std::shared_ptr<TarvoGlslFrame> XplatVideoAdaptor::hitCache(int64_t position)
{
    std::lock_guard<std::mutex> lock(cacheLock_);
    for (const TaskPtr& task : pendingTasks_) {
        if (!sameFrame(task->position, position))
            continue;
        task->Wait(-1);
        return task->IsCompleted() ? task->result : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Delivery

int32_t XplatVideoAdaptor::receiveGetVideoResult(mlt_frame frame, uint8_t** image, mlt_image_format* format,
                                                 int32_t* width, int32_t* height, int32_t)
{
    const VideoAdaptorState state = state_.waitForStable(0);
    if (state != VideoAdaptorState::STARTED) {
        if (errorCode_ < 0) {
            VIDEO_LOGE("[Xplat][Video] receiveGetVideoResult: adaptor in error state=%d error=%d", intOf(state),
                       errorCode_.load());
            return errorCode_;
        }
        VIDEO_LOGE("[Xplat][Video] receiveGetVideoResult: adaptor not STARTED (state=%d)", intOf(state));
        return errorCode_ = kNotReady;
    }
    if (!readerReady()) {
        VIDEO_LOGE("[Xplat][Video] receiveGetVideoResult: reader/filter not ready (state=%d)", intOf(state));
        return errorCode_ = kNotReady;
    }
    const int64_t position = mlt_frame_original_position(frame);
    std::shared_ptr<TarvoGlslFrame> picture = hitFrame_;
    int32_t unconverted = 0;
    if (!picture && currentTask_) {
        currentTask_->Wait(-1);
        if (currentTask_->IsCompleted())
            picture = currentTask_->result;
        else
            unconverted = conversionFailureOf(currentTask_->result);
    }
    currentTask_.reset();
    hitFrame_.reset();
    if (!picture)
        picture = hitCache(position);
    if (!picture && unconverted < 0) {
        // Decoded but not convertible: no black picture stands in for it.
        VIDEO_LOGE("[Xplat][Video] picture at %lld cannot be converted, error: %d", static_cast<long long>(position),
                   unconverted);
        return unconverted;
    }
    if (!picture) {
        VIDEO_LOGE("[Fatal] cannot decode video error: %d", errorCode_.load());
        picture = defaultFrameUtil_->refVideoDefaultFrame(0, 1, TarvoRational{1, 30});
        picture->setErrorCode(kMissing);
    }
    moveTarvoFrameToMltFrame(position, frame, image, format, width, height, picture);
    return 0;
}

int32_t XplatVideoAdaptor::getVideo(mlt_frame frame, uint8_t** image, mlt_image_format* format, int32_t* width,
                                    int32_t* height, int32_t writable)
{
    const int32_t triggered = triggerGetVideo(frame, 1);
    if (triggered < 0)
        return triggered;
    return receiveGetVideoResult(frame, image, format, width, height, writable);
}

void XplatVideoAdaptor::moveTarvoFrameToMltFrame(int64_t position, mlt_frame frame, uint8_t** image,
                                                 mlt_image_format* format, int32_t* width, int32_t* height,
                                                 const std::shared_ptr<TarvoGlslFrame>& picture)
{
    mlt_properties properties = mlt_frame_properties(frame);
    const int64_t ms = picture->getPtsInBase(TarvoRational{1, 1000}, TarvoRoundNearest);
    mlt_properties_set_int(properties, "colorspace", colorspaceWord(picture->getColorspaceSetting()));
    mlt_properties_set_int64(properties, "original_timestamp", ms);
    mlt_properties_set_int64(properties, "relative_timestamp", ms * 1000000);
    mlt_properties_set_int(properties, "original_sample_index",
                           reader_->getSampleIndexFromPts(picture->getPtsInStreamTimeBase(), picture->getTimeBase(),
                                                          true));
    int64_t source = position;
    if (timeRemapping_) {
        std::lock_guard<Timeremapping> lock(*timeRemapping_);
        source = timeRemapping_->get_original_position(position);
    }
    const int64_t ticks = picture->getPtsInBase(TarvoRational{1, 30000}, TarvoRoundNearest);
    if (ticks == lastDeliveredTicks_ && source != lastDeliveredSource_)
        mlt_properties_set_int(properties, "repeat_frame", 1);
    lastDeliveredTicks_ = ticks;
    lastDeliveredSource_ = source;
    mlt_properties_set_position(properties, "_base_position", ticks);
    mlt_properties_set_position(properties, "_original_position", source);
    if (mlt_frame consumerFrame = mlt_frame_consumer_frame(frame))
        mlt_properties_set_int64(mlt_frame_properties(consumerFrame), "original_producer_ptsms", ms);

    glsl_texture_s* texture = picture->getGlsl();
    const int64_t outputTrack = config_.GetInt("output_track");
    if (outputTrack == 0) {
        *width = picture->getWidth();
        *height = picture->getHeight();
        *image = reinterpret_cast<uint8_t*>(texture);
        *format = mlt_image_glsl;
        if (texture != nullptr)
            setImageGlsl(frame, texture);
        mlt_properties_set_int64(properties, "decode-frame-timestamp", ms);
    } else if (outputTrack == 1) {
        lumo_frame_set_texture(frame, texture, "lumo_texture_2");
    }
}
