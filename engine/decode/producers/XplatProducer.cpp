#include "XplatProducer.h"

#include "XplatHostHooks.h"
#include "XplatProducerParams.h"
#include "XplatSampleIndexer.h"
#include "XplatSharedProperty.h"
#include "XplatTimeMapping.h"

#include "MltContextWrapper.h"
#include "ProductName.h"
#include "Timeremapping.h"
#include "adaptors/TimeremappingProperty.h"
#include "adaptors/XplatAudioAdaptor.h"
#include "adaptors/XplatProducerParamVerAutoIncrement.h"
#include "adaptors/XplatVideoAdaptor.h"
#include "base/TaskQueuePool.h"
#include "base/tarvo_log.h"
#include "demux/MltMediaFileInfo.h"
#include "demux/TarvoMediaInfoCache.h"
#include "effects/SingleMask.h"
#include "input/IOContext.h"
#include "mlt_consumer.h"
#include "mlt_deque.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#define XPLAT_LOGE(format, ...) TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)
#define XPLAT_LOGW(format, ...) TARVO_LOGW(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)
#define XPLAT_LOGI(format, ...) TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)
#define XPLAT_LOGD(format, ...) TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)

namespace {

// Start positions of the decode layer: start without seeking.
constexpr int64_t kNoSeek = -1000000000;
constexpr int kNotReady = -2;
constexpr int kNoFileInfo = -5;
// Ticks per second of engine positions.
constexpr int64_t kTicksPerSecond = 30000;
// The longest difference between the durations of proxy and origin that still counts as equal.
constexpr double kDurationTolerance = 40.0 / 999.0;
constexpr int kFlagPreview = 16;
constexpr int64_t kOffsetValidMask = int64_t(0xff) << 32;

double streamSeconds(const MltStreamFormat& format)
{
    return static_cast<double>(format.duration) * tarvo_rational_to_double(format.timeBase);
}

bool hasProperty(mlt_properties properties, const char* name)
{
    return mlt_properties_get(properties, name) != nullptr;
}

} // namespace

tarvo::base::TaskQueuePool& GetProducerTaskQueuePool()
{
    static auto* pool = new tarvo::base::TaskQueuePool();
    return *pool;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

XplatProducer::XplatProducer(mlt_profile profile_, mlt_producer producer_)
    : producer(producer_),
      profile(profile_),
      profileProperties(mlt_profile_properties(profile_)),
      prepareQueue(GetProducerTaskQueuePool().GetTaskQueue("prepare_worker")),
      paramVersion(std::make_shared<XplatProducerParamVerAutoIncrement>())
{
    mlt_properties properties = mlt_producer_properties(producer);
    timeRemapping = TimeremappingProperty::get(properties);
    if (!timeRemapping) {
        timeRemapping = std::make_shared<Timeremapping>();
        TimeremappingProperty::set(properties, timeRemapping);
    }
}

XplatProducer::~XplatProducer()
{
    destroy();
}

void XplatProducer::destroy()
{
    XPLAT_LOGE("XplatProducer::destroy");
    std::list<TaskPtr> tasks;
    {
        std::lock_guard<std::mutex> lock(pendingLock);
        tasks.swap(pendingTasks);
    }
    for (const TaskPtr& task : tasks)
        task->Abort();
    for (const TaskPtr& task : tasks)
        task->Wait(-1);
    {
        std::lock_guard<std::recursive_mutex> lock(videoLock);
        metaWorker.reset();
        originAdaptor.reset();
        secondAdaptor.reset();
        proxyAdaptor.reset();
        originSamples.reset();
        proxySamples.reset();
    }
    std::lock_guard<std::recursive_mutex> lock(audioLock);
    audioAdaptor.reset();
}

int64_t XplatProducer::getParamVersion() const
{
    return paramVersion->value();
}

// ---------------------------------------------------------------------------------------------
// Opening

void XplatProducer::set_mediainfo_callback(MediaInfoCallback callback)
{
    mediaInfoCallback = std::move(callback);
}

void XplatProducer::setWorkingMode(XplatProducerSpecMode mode)
{
    workingMode = mode;
}

void XplatProducer::setPanoramaMode(XplatProducerPanoramaMode mode)
{
    panoramaMode = mode;
}

int XplatProducer::init(const char* origin)
{
    XPLAT_LOGI("XplatProducer init origin:%s", origin != nullptr ? origin : "null");
    std::shared_ptr<tarvo::IOContext> context = tarvo::IOContext::CreateIOContext(origin != nullptr ? origin : "");
    if (!context)
        return kNoFileInfo;
    originContext = context;
    specMode = XplatSpecOriginOnly;
    populateFileInfo(originContext, 0);
    preOpenDemuxers();
    return originFileInfo ? 0 : kNoFileInfo;
}

int XplatProducer::initRemote(std::shared_ptr<tarvo::IOContext> origin, int async)
{
    if (!origin)
        return kNoFileInfo;
    originContext = origin->Fork();
    specMode = XplatSpecOriginOnly;
    populateFileInfo(originContext, async);
    preOpenDemuxers();
    return 0;
}

int XplatProducer::initDorevodev(const char* origin, const char* proxy)
{
    XPLAT_LOGI("XplatProducer init origin:%s proxy:%s", origin != nullptr ? origin : "null",
               proxy != nullptr ? proxy : "null");
    const bool hasOrigin = origin != nullptr && origin[0] != '\0';
    const bool hasProxy = proxy != nullptr && proxy[0] != '\0';
    if (!hasOrigin) {
        specMode = XplatSpecProxyAsOrigin;
        originContext = tarvo::IOContext::CreateIOContext(hasProxy ? proxy : "");
    } else {
        originContext = tarvo::IOContext::CreateIOContext(origin);
        if (hasProxy)
            proxyContext = tarvo::IOContext::CreateIOContext(proxy);
        else
            specMode = XplatSpecOriginOnly;
    }
    populateFileInfo(originContext, 0);
    preOpenDemuxers();
    populateProxyFileInfo(proxyContext);
    return originFileInfo ? 0 : kNoFileInfo;
}

int XplatProducer::initDorevodevRemote(std::shared_ptr<tarvo::IOContext> origin,
                                       std::shared_ptr<tarvo::IOContext> proxy, int async)
{
    XPLAT_LOGI("XplatProducer initremote origin:%s proxy:%s", origin ? origin->GetFileID().c_str() : "null",
               proxy ? proxy->GetFileID().c_str() : "null");
    if (origin) {
        originContext = origin->Fork();
        if (proxy)
            proxyContext = proxy->Fork();
        else
            specMode = XplatSpecOriginOnly;
    } else if (proxy) {
        specMode = XplatSpecProxyAsOrigin;
        originContext = proxy->Fork();
    } else {
        return kNoFileInfo;
    }
    populateFileInfo(originContext, async);
    preOpenDemuxers();
    populateProxyFileInfo(proxyContext);
    return 0;
}

XplatProducer::TaskPtr XplatProducer::post(std::function<int()> work)
{
    TaskPtr task = prepareQueue->RunAsyncTask(std::move(work), 1);
    if (task) {
        std::lock_guard<std::mutex> lock(pendingLock);
        pendingTasks.push_back(task);
    }
    return task;
}

XplatProducer::VideoAdaptorPtr XplatProducer::makeVideoAdaptor(const std::shared_ptr<tarvo::IOContext>& context)
{
    return context ? std::make_shared<XplatVideoAdaptor>(profile, producer, context, true) : nullptr;
}

void XplatProducer::makeAudioAdaptor()
{
    audioAdaptor = std::make_shared<XplatAudioAdaptor>(profile, producer, originContext, true);
    audioAdaptor->getConfig().Set<XplatProducerParamVerAutoIncrement>("param_ver", paramVersion);
}

// The adaptors keep their readers to themselves; the record their demuxer built on opening is
// the cache's entry under the source's file ID.
std::shared_ptr<MltMediaFileInfo> XplatProducer::fileInfoOf(const VideoAdaptorPtr& adaptor,
                                                             const std::shared_ptr<tarvo::IOContext>& context)
{
    if (!adaptor || !context || adaptor->getErrorCode() < 0)
        return nullptr;
    return TarvoMediaInfoCache::getInstance().get(context->GetFileID());
}

void XplatProducer::populateFileInfo(std::shared_ptr<tarvo::IOContext> context, int async)
{
    auto work = [this, context] {
        if (!originAdaptor)
            originAdaptor = makeVideoAdaptor(context);
        originFileInfo = fileInfoOf(originAdaptor, context);
        populateProducerParams();
        if (mediaInfoCallback)
            mediaInfoCallback(originFileInfo);
        return 0;
    };
    if (async == 0) {
        work();
        return;
    }
    initTask = post(work);
}

void XplatProducer::populateProxyFileInfo(std::shared_ptr<tarvo::IOContext> context)
{
    if (!context)
        return;
    proxyInfoTask = post([this, context] {
        if (!proxyAdaptor)
            proxyAdaptor = makeVideoAdaptor(context);
        proxyFileInfo = fileInfoOf(proxyAdaptor, context);
        if (!proxyFileInfo) {
            specMode = XplatSpecOriginOnly;
            proxyAdaptor.reset();
        }
        return 0;
    });
}

void XplatProducer::preOpenDemuxers()
{
    TaskPtr task = post([this] {
        {
            std::lock_guard<std::recursive_mutex> lock(videoLock);
            if (!originAdaptor)
                originAdaptor = makeVideoAdaptor(originContext);
            if (dualDecoding == 1 && !secondAdaptor)
                secondAdaptor = makeVideoAdaptor(originContext);
        }
        std::lock_guard<std::recursive_mutex> lock(audioLock);
        if (!audioAdaptor)
            makeAudioAdaptor();
        return 0;
    });
    if (task)
        initTask = task;
}

void XplatProducer::ensureInit()
{
    if (TaskPtr task = initTask)
        task->Wait(-1);
    if (TaskPtr task = proxyInfoTask)
        task->Wait(-1);
}

void XplatProducer::ensureAllAsyncEvents()
{
    for (;;) {
        TaskPtr task;
        {
            std::lock_guard<std::mutex> lock(pendingLock);
            if (pendingTasks.empty())
                return;
            task = pendingTasks.front();
        }
        task->Wait(-1);
        std::lock_guard<std::mutex> lock(pendingLock);
        if (!pendingTasks.empty() && pendingTasks.front() == task)
            pendingTasks.pop_front();
    }
}

// ---------------------------------------------------------------------------------------------
// File information as producer properties

int XplatProducer::populateProducerParams()
{
    if (!originFileInfo)
        return kNoFileInfo;
    const int written =
        XplatProducerParams::write(mlt_producer_properties(producer), profile, *originFileInfo, get_panorama_input_type());
    if (written < 0)
        return written;
    populateDeviceMetadata();
    populateInputType();
    populateRegionMask();
    return 0;
}

void XplatProducer::populateDeviceMetadata()
{
    mlt_properties properties = mlt_producer_properties(producer);
    if (!XplatProducerParams::isPanoramaModel(mlt_properties_get(properties, "meta.media.model")))
        return;
    originFileInfo->properties.SetInt("device.is_panorama_device", 1);
    if (originFileInfo->dataFormats.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    if (!metaWorker) {
        metaWorker = XplatHostHooks::createMetaWorker(producer);
        if (metaWorker)
            metaWorker->SetParam(originContext ? originContext->GetUrl() : std::string());
    }
    if (!metaWorker)
        return;
    const int count = metaWorker->getNbSamples(0);
    auto records = std::make_shared<std::vector<std::string>>(metaWorker->getMetaRaw(0, std::min(count, 3), 0));
    XplatSharedProperty::set(properties, "frame_metadata_check_valid", records);
}

void XplatProducer::populateInputType()
{
    if (inputType == -1) {
        mlt_properties properties = mlt_producer_properties(producer);
        if (panoramaMode == XplatPanoramaOn && originFileInfo->properties.GetInt("device.is_panorama_device") != 0) {
            inputType = get_panorama_input_type();
            dualDecoding = originFileInfo->videoStreamCount >= 2 ? 1 : 0;
        } else {
            inputType = 0;
            dualDecoding = 0;
        }
        mlt_properties_set_int(properties, "input_type", inputType);
    }
    if (spherical)
        dualDecoding = 0;
}

void XplatProducer::populateRegionMask()
{
    mlt_properties properties = mlt_producer_properties(producer);
    if (mlt_properties_get_data(properties, "meta.media.rmsk", nullptr) != nullptr)
        return;
    if (auto mask = originFileInfo->properties.Get<SingleMask>("rmsk")) {
        XplatSharedProperty::set(properties, "meta.media.rmsk", mask);
        return;
    }
    const char* model = mlt_properties_get(properties, "meta.media.model");
    if (model != nullptr && ProductName::productMappingName(model) == ProductName::kProductCodePanoCamera2) {
        const char* resource = mlt_properties_get(properties, "resource");
        TARVO_LOGE(TARVO_LOG_MODULE_DEMUX, "[rmsk] 605 video (%s) has no rmsk metadata",
                   resource != nullptr ? resource : "unknown");
    }
}

int XplatProducer::get_panorama_input_type()
{
    if (!originFileInfo)
        return 0;
    if (originFileInfo->hasSphericalData) {
        spherical = true;
        return 0;
    }
    const bool twoStreams = specMode != XplatSpecProxyAsOrigin && originFileInfo->videoStreamCount >= 2;
    return XplatProducerParams::panoramaInputType(XplatProducerParams::tag(*originFileInfo, "dbpm"), twoStreams);
}

// ---------------------------------------------------------------------------------------------
// Readers

bool XplatProducer::started(const VideoAdaptorPtr& adaptor)
{
    return adaptor && adaptor->waitForStable(-1) == VideoAdaptorState::STARTED;
}

int64_t XplatProducer::frameTicks() const
{
    return std::max<int64_t>(std::llround(mlt_profile_speed(profile)), 1);
}

void XplatProducer::workingModeTransfer()
{
    if (specMode >= XplatSpecOrigin && workingMode >= XplatSpecOrigin)
        specMode = workingMode;
}

void XplatProducer::readerSwitchDecisionPass(bool startAtIn)
{
    switch (specMode) {
    case XplatSpecOriginOnly:
    case XplatSpecProxyAsOrigin:
        closeProxyReader();
        openOriginReader(startAtIn);
        break;
    case XplatSpecOrigin:
        openOriginReader(startAtIn);
        closeProxyReader();
        break;
    case XplatSpecProxy:
        closeOriginReader();
        openProxyReader(startAtIn);
        break;
    case XplatSpecAuto:
        openOriginReader(startAtIn);
        openProxyReader(startAtIn);
        break;
    }
}

void XplatProducer::calcOutputSize(const std::shared_ptr<MltVideoStreamFormat>& format, int, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (!format)
        return;
    const MltContextWrapper::Size input{double(format->width), double(format->height)};
    MltContextWrapper::Size result = MltContextWrapper::sizeThatFitsWithinProfileSizeForInputSize(
        {double(profile->width), double(profile->height)}, input);
    const int recommended = mlt_properties_get_int(profileProperties, "pano_video_recommend_decode_size");
    if (recommended != 0)
        result = MltContextWrapper::sizeThatFitsWithinProfileSizeForInputSize({double(recommended), double(recommended)},
                                                                               input);
    else if (mlt_properties_get_int(mlt_producer_properties(producer), "keep_size") != 0)
        result = input;
    *width = static_cast<int>(result.width);
    *height = static_cast<int>(result.height);
}

void XplatProducer::openOriginAdaptor(VideoAdaptorPtr& adaptor, int track, bool panorama, int64_t position)
{
    if (!adaptor)
        adaptor = makeVideoAdaptor(originContext);
    if (!adaptor)
        return;
    if (!started(adaptor)) {
        if (panorama) {
            adaptor->getConfig().SetInt("producer_panorama_mode", 1);
            if (track == 1)
                adaptor->getConfig().SetInt("output_track", 1);
        }
        if (adaptor->selectVideoTrack(track, false) >= 0) {
            calcOutputSize(adaptor->getFormat(), 0, &originOutputWidth, &originOutputHeight);
            adaptor->setOutputSize(originOutputWidth, originOutputHeight);
        }
        if (panorama && track == 1)
            XPLAT_LOGE("[Xplat] panorama mode, open second video decoder. ");
    }
    adaptor->start(position);
}

void XplatProducer::openOriginReader(bool startAtIn)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    const int64_t position = startAtIn ? mlt_producer_get_in(producer) : kNoSeek;
    if (dualDecoding == 1) {
        openOriginAdaptor(originAdaptor, 0, true, position);
        openOriginAdaptor(secondAdaptor, 1, true, position);
    } else {
        openOriginAdaptor(originAdaptor, videoIndex, false, position);
    }
    if (startAtIn)
        lastOriginTrigger = -1;
    openMetaAsyncWorker();
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_int(properties, "dorevodev.origin_texture_width", originOutputWidth);
    mlt_properties_set_int(properties, "dorevodev.origin_texture_height", originOutputHeight);
}

void XplatProducer::openProxyReader(bool startAtIn)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    const int track = dualDecoding == 1 ? -1 : videoIndex;
    if (!proxyAdaptor)
        proxyAdaptor = makeVideoAdaptor(proxyContext);
    if (!proxyAdaptor)
        return;
    const int64_t position = startAtIn ? mlt_producer_get_in(producer) : kNoSeek;
    if (!started(proxyAdaptor)) {
        proxyAdaptor->selectVideoTrack(track, false);
        calcOutputSize(proxyAdaptor->getFormat(), 0, &proxyOutputWidth, &proxyOutputHeight);
        proxyAdaptor->setOutputSize(proxyOutputWidth, proxyOutputHeight);
        proxyAdaptor->getConfig().SetInt("proxy_mode", 1);
    }
    proxyAdaptor->start(position);
    if (startAtIn)
        lastProxyTrigger = -1;
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_int(properties, "dorevodev.proxy_texture_width", proxyOutputWidth);
    mlt_properties_set_int(properties, "dorevodev.proxy_texture_height", proxyOutputHeight);
}

void XplatProducer::openMetaAsyncWorker()
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    if (!started(originAdaptor) || !originFileInfo ||
        originFileInfo->properties.GetInt("device.is_panorama_device") == 0)
        return;
    if (!metaWorker) {
        metaWorker = XplatHostHooks::createMetaWorker(producer);
        if (metaWorker)
            metaWorker->SetParam(originContext ? originContext->GetUrl() : std::string());
    }
    if (metaWorker)
        metaWorker->Start(false);
}

void XplatProducer::closeOriginReader()
{
    lastOriginTrigger = -1;
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    for (const VideoAdaptorPtr& adaptor : {originAdaptor, secondAdaptor})
        if (adaptor)
            adaptor->stop();
}

void XplatProducer::closeProxyReader()
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    lastProxyTrigger = -1;
    if (proxyAdaptor)
        proxyAdaptor->stop();
}

void XplatProducer::destroyOriginReader()
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    closeOriginReader();
    originAdaptor.reset();
    secondAdaptor.reset();
}

void XplatProducer::destroyProxyReader()
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    proxyAdaptor.reset();
}

void XplatProducer::invalidateFrameCache(bool wait)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    for (const VideoAdaptorPtr& adaptor : {originAdaptor, secondAdaptor, proxyAdaptor})
        if (adaptor)
            adaptor->invalidateFrameCache(wait);
}

bool XplatProducer::sdtpBlackList()
{
    if (!originFileInfo || originFileInfo->videoFormats.empty())
        return true;
    return originFileInfo->properties.GetInt("device.is_panorama_device") == 0;
}

// The stream index of the origin's video stream a reader decodes: its position among the video
// streams, or the default stream.
int XplatProducer::originStreamIndex(int track) const
{
    if (!originFileInfo)
        return -1;
    const auto& formats = originFileInfo->videoFormats;
    if (track >= 0 && track < static_cast<int>(formats.size()) && formats[size_t(track)])
        return formats[size_t(track)]->streamIndex;
    return originFileInfo->defaultVideoTrackId;
}

XplatSampleIndexer* XplatProducer::originIndexer()
{
    if (!originSamples)
        originSamples = std::make_unique<XplatSampleIndexer>(originContext);
    return originSamples->ensureStream(originStreamIndex(dualDecoding == 1 ? 0 : videoIndex)) ? originSamples.get()
                                                                                            : nullptr;
}

XplatSampleIndexer* XplatProducer::proxyIndexer()
{
    if (!proxyFileInfo)
        return nullptr;
    if (!proxySamples)
        proxySamples = std::make_unique<XplatSampleIndexer>(proxyContext);
    const auto& formats = proxyFileInfo->videoFormats;
    const int track = dualDecoding == 1 ? -1 : videoIndex;
    const int stream = track >= 0 && track < static_cast<int>(formats.size()) && formats[size_t(track)]
                           ? formats[size_t(track)]->streamIndex
                           : proxyFileInfo->defaultVideoTrackId;
    return proxySamples->ensureStream(stream) ? proxySamples.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Purge

void XplatProducer::purge()
{
    XPLAT_LOGI("XplatProducer::purge");
    ensureInit();
    ensureAllAsyncEvents();
    {
        std::lock_guard<std::recursive_mutex> lock(videoLock);
        const VideoAdaptorPtr adaptors[] = {originAdaptor, secondAdaptor, proxyAdaptor};
        for (const VideoAdaptorPtr& adaptor : adaptors)
            if (adaptor)
                adaptor->stop();
        if (profile->is_preview == 0)
            for (const VideoAdaptorPtr& adaptor : adaptors)
                if (adaptor)
                    adaptor->waitForStable(-1);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(audioLock);
        if (audioAdaptor)
            audioAdaptor->stop();
    }
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    if (metaWorker)
        metaWorker->StopAsync();
}

// ---------------------------------------------------------------------------------------------
// Frames

int XplatProducer::get_frame(mlt_frame* out, int, void* service, mlt_get_image getImage, void* getAudio)
{
    *out = nullptr;
    if (TaskPtr task = initTask)
        task->Wait(-1);
    if (!originFileInfo)
        return kNotReady;
    if (panoramaMode != XplatPanoramaOn && dualDecoding == 1) {
        dualDecoding = panoramaMode;
        closeOriginReader();
        closeProxyReader();
    }
    if (spherical)
        dualDecoding = 0;
    mlt_properties properties = mlt_producer_properties(producer);
    videoOff = originFileInfo->videoFormats.empty() || mlt_properties_get_int(properties, "video_off") != 0;
    audioOff = originFileInfo->audioFormats.empty() || mlt_properties_get_int(properties, "audio_off") != 0;

    mlt_frame frame = mlt_frame_init(mlt_producer_service(producer));
    if (frame == nullptr) {
        XPLAT_LOGE("frame init null!!!!");
        mlt_producer_prepare_next(producer);
        return 0;
    }
    mlt_properties frameProperties = mlt_frame_properties(frame);
    mlt_properties_set_int(frameProperties, "progressive", mlt_properties_get_int(properties, "progressive"));
    mlt_properties_set_double(frameProperties, "aspect_ratio", mlt_properties_get_double(properties, "aspect_ratio"));
    mlt_frame_set_position(frame, mlt_producer_position(producer));
    if (videoOff) {
        mlt_properties_set_int(frameProperties, "test_image", 1);
    } else {
        const double forced = mlt_properties_get_double(properties, "force_aspect_ratio");
        if (forced > 0)
            mlt_properties_set_double(frameProperties, "aspect_ratio", forced);
        if (mlt_properties_get_int(properties, "force_primary_color") != 0 ||
            mlt_properties_get_int(properties, "output_colorspace") != 0)
            mlt_properties_set_int(frameProperties, "disable_csc", 1);
        mlt_frame_push_service(frame, service);
        mlt_frame_push_get_image(frame, getImage);
    }
    if (audioOff) {
        mlt_properties_set_int(frameProperties, "test_audio", 1);
    } else {
        mlt_properties_set_int(frameProperties, "audio_frequency", profile->frequency);
        mlt_properties_set_int(frameProperties, "audio_channels", profile->channels);
        mlt_frame_push_audio(frame, service);
        mlt_frame_push_audio(frame, getAudio);
    }
    mlt_properties_set_position(frameProperties, "original_position", mlt_producer_frame(producer));
    mlt_producer_prepare_next(producer);
    *out = frame;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Images

int XplatProducer::get_image(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height,
                             int flags)
{
    ensureInit();
    ensureAllAsyncEvents();
    frameRateRatio = 1;
    if (originFileInfo && proxyFileInfo && !originFileInfo->videoFormats.empty() &&
        !proxyFileInfo->videoFormats.empty()) {
        const double proxyRate = tarvo_rational_to_double(proxyFileInfo->videoFormats.front()->frameRate);
        if (proxyRate > 0)
            frameRateRatio = static_cast<int32_t>(
                std::lround(tarvo_rational_to_double(originFileInfo->videoFormats.front()->frameRate) / proxyRate));
    }
    if (!proxyChecked && (specMode == XplatSpecProxy || specMode == XplatSpecAuto))
        runProxyChecks();
    workingModeTransfer();
    isPreview = mlt_output_file == 0 && (flags & kFlagPreview) != 0;
    followVideoIndex();

    int fromSeek = 0;
    int64_t seekFlag = 0;
    mlt_frame_get_seek_status(frame, &fromSeek, &seekFlag);
    const int64_t position = mlt_frame_original_position(frame);
    mlt_properties frameProperties = mlt_frame_properties(frame);
    {
        std::lock_guard<Timeremapping> lock(*timeRemapping);
        mlt_properties_set_double(frameProperties, "speed", timeRemapping->get_speed_at_remapping_position(position));
    }
    readerSwitchDecisionPass(false);
    demuxerRecomposite();

    if (deliverImage(frame, position, fromSeek, seekFlag, image, format, width, height, flags) < 0) {
        // Never hand back output the adaptors did not write.
        XPLAT_LOGE("fatal: cannot decode frame");
        *image = nullptr;
        return -1;
    }
    fillPerFrameMetadata(frame, position);
    mlt_properties_set_int(frameProperties, "producer_panorama_type",
                           mlt_properties_get_int(mlt_producer_properties(producer), "producer_panorama_type"));
    return 0;
}

int XplatProducer::deliverImage(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, uint8_t** image,
                                mlt_image_format* format, int* width, int* height, int flags)
{
    mlt_properties frameProperties = mlt_frame_properties(frame);
    if (specMode == XplatSpecOriginOnly || specMode == XplatSpecProxyAsOrigin) {
        triggerOriginReader(frame, 1);
        return getOriginFrame(frame, image, format, width, height, flags);
    }
    mlt_properties_set_int(frameProperties, "panorama_auto_proxy", 1);
    bool useProxy = false;
    if (specMode == XplatSpecProxy) {
        triggerProxyReader(frame, 1);
        useProxy = true;
    } else if (specMode == XplatSpecAuto) {
        autoModeTriggerPass(frame, position, fromSeek, seekFlag, &useProxy);
    } else if (specMode == XplatSpecOrigin) {
        triggerOriginReader(frame, 1);
    }
    if (useProxy) {
        const int delivered = getProxyFrame(frame, image, format, width, height, flags);
        if (delivered >= 0)
            applyProxyMarks(frame);
        return delivered;
    }
    if (getOriginFrame(frame, image, format, width, height, flags) >= 0) {
        mlt_properties_set_int(frameProperties, "panorama_auto_proxy_use_origin", 1);
        return 0;
    }
    const int delivered = getProxyFrame(frame, image, format, width, height, flags);
    if (delivered >= 0)
        applyProxyMarks(frame);
    return delivered;
}

void XplatProducer::applyProxyMarks(mlt_frame frame)
{
    mlt_properties frameProperties = mlt_frame_properties(frame);
    mlt_properties_set_data(frameProperties, "lumo_texture_2", nullptr, 0, nullptr, nullptr);
    mlt_properties_set_int(frameProperties, "panorama_auto_proxy_use_origin", 0);
    const int index = mlt_properties_get_int(frameProperties, "original_sample_index");
    mlt_properties_set_int(frameProperties, "original_sample_index", index * frameRateRatio + proxySampleOffset);
}

void XplatProducer::dropProxy()
{
    destroyProxyReader();
    specMode = XplatSpecOriginOnly;
}

void XplatProducer::runProxyChecks()
{
    if (XplatHostHooks::ProxySampleOffset offsetOf = XplatHostHooks::proxySampleOffset()) {
        const int64_t answer = offsetOf(mlt_producer_properties(producer), frameRateRatio);
        if ((answer & kOffsetValidMask) != 0) {
            proxySampleOffset = static_cast<int32_t>(static_cast<uint32_t>(answer & 0xffffffff));
            if (proxySampleOffset != 0) {
                XPLAT_LOGE("[Dorevodev] proxy and origin meta start time differ!! disable auto proxy!");
                XPLAT_LOGE("[Dorevodev] offset: %d frames", proxySampleOffset);
                dropProxy();
            } else {
                XPLAT_LOGI("[Dorevodev] proxy and origin meta start time match!");
            }
            proxyChecked = true;
        }
    }
    if (originFileInfo && proxyFileInfo && !originFileInfo->videoFormats.empty() &&
        !proxyFileInfo->videoFormats.empty()) {
        const double origin = streamSeconds(*originFileInfo->videoFormats.front());
        const double proxy = streamSeconds(*proxyFileInfo->videoFormats.front());
        if (std::fabs(origin - proxy) > kDurationTolerance) {
            XPLAT_LOGE("[Dorevodev] proxy and origin duration differ!! disable auto proxy! origin:%.3f proxy:%.3f",
                       origin, proxy);
            dropProxy();
        } else {
            XPLAT_LOGI("[Dorevodev] proxy and origin duration match!");
        }
    }
    proxyChecked = true;
}

void XplatProducer::followVideoIndex()
{
    mlt_properties properties = mlt_producer_properties(producer);
    const int index =
        hasProperty(properties, "meta.media.video_index") ? mlt_properties_get_int(properties, "meta.media.video_index")
                                                          : -1;
    if (index == videoIndex)
        return;
    closeOriginReader();
    closeProxyReader();
    videoIndex = index;
}

// ---------------------------------------------------------------------------------------------
// Triggers and deliveries

int XplatProducer::triggerVideo(const VideoAdaptorPtr& adaptor, mlt_frame frame, int64_t position, int fromSeek,
                                int64_t seekFlag, int prefetch, bool markPreview)
{
    if (markPreview)
        adaptor->getConfig().SetInt("is_preview", isPreview ? 1 : 0);
    const int result = frame != nullptr ? adaptor->triggerGetVideo(frame, prefetch)
                                        : adaptor->triggerGetVideo(position, fromSeek, seekFlag, prefetch);
    if (result < 0)
        XPLAT_LOGE("[failed] ret: %d", result);
    return result;
}

int XplatProducer::triggerOrigin(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, int prefetch)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    lastOriginTrigger = frame != nullptr ? mlt_frame_original_position(frame) : position;
    if (dualDecoding == 1) {
        for (const VideoAdaptorPtr& adaptor : {originAdaptor, secondAdaptor}) {
            if (!started(adaptor))
                continue;
            const int result = triggerVideo(adaptor, frame, position, fromSeek, seekFlag, prefetch, true);
            if (result < 0)
                return result;
        }
        return 0;
    }
    if (!started(originAdaptor))
        return 0;
    return std::min(triggerVideo(originAdaptor, frame, position, fromSeek, seekFlag, prefetch, false), 0);
}

int XplatProducer::triggerProxy(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, int prefetch)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    lastProxyTrigger = frame != nullptr ? mlt_frame_original_position(frame) : position;
    if (!proxyAdaptor)
        return 0;
    return std::min(triggerVideo(proxyAdaptor, frame, position, fromSeek, seekFlag, prefetch, false), 0);
}

int XplatProducer::triggerOriginReader(mlt_frame frame, int prefetch)
{
    return triggerOrigin(frame, 0, 0, 0, prefetch);
}

int XplatProducer::triggerOriginReader(int64_t position, int fromSeek, int64_t seekFlag, int prefetch)
{
    return triggerOrigin(nullptr, position, fromSeek, seekFlag, prefetch);
}

int XplatProducer::triggerProxyReader(mlt_frame frame, int prefetch)
{
    return triggerProxy(frame, 0, 0, 0, prefetch);
}

int XplatProducer::triggerProxyReader(int64_t position, int fromSeek, int64_t seekFlag, int prefetch)
{
    return triggerProxy(nullptr, position, fromSeek, seekFlag, prefetch);
}

int XplatProducer::receive(const VideoAdaptorPtr& adaptor, mlt_frame frame, uint8_t** image, mlt_image_format* format,
                           int* width, int* height)
{
    const int result = adaptor->receiveGetVideoResult(frame, image, format, width, height, 0);
    if (result < 0)
        XPLAT_LOGE("[failed] ret: %d", result);
    return result;
}

// A source that delivered nothing is a failure: the caller must not hand back output nobody
// wrote.
int XplatProducer::getOriginFrame(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width,
                                  int* height, int)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    if (dualDecoding == 1) {
        if (!originAdaptor)
            return kNotReady;
        for (const VideoAdaptorPtr& adaptor : {originAdaptor, secondAdaptor}) {
            if (!adaptor)
                continue;
            const int result = receive(adaptor, frame, image, format, width, height);
            if (result < 0)
                return result;
        }
        return 0;
    }
    if (!started(originAdaptor))
        return kNotReady;
    return receive(originAdaptor, frame, image, format, width, height);
}

int XplatProducer::getProxyFrame(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width,
                                 int* height, int)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    if (!proxyAdaptor)
        return kNotReady;
    return receive(proxyAdaptor, frame, image, format, width, height);
}

// ---------------------------------------------------------------------------------------------
// Automatic source choice

AutoModeDecision XplatProducer::autoModeDecision(int64_t position, int fromSeek, int64_t seekFlag)
{
    AutoModeInput input;
    input.specMode = specMode;
    input.position = position;
    input.fromSeek = fromSeek;
    input.seekFlag = seekFlag;
    mlt_properties properties = mlt_producer_properties(producer);
    input.in = mlt_properties_get_position(properties, "in");
    input.out = mlt_properties_get_position(properties, "out");
    if (specMode == XplatSpecAuto) {
        std::lock_guard<std::recursive_mutex> lock(videoLock);
        input.originStarted = started(originAdaptor);
    }
    input.lastOriginTrigger = lastOriginTrigger;
    input.lastProxyTrigger = lastProxyTrigger;
    input.frameTicks = mlt_profile_speed(profile);
    return XplatAutoMode::decide(input, *timeRemapping);
}

int XplatProducer::autoModeTriggerPass(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag,
                                       bool* useProxy)
{
    const AutoModeDecision d = autoModeDecision(position, fromSeek, seekFlag);
    const int prefetch = d.atSegmentEnd ? 0 : 1;
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    int result = 0;
    if (d.useProxy) {
        XPLAT_LOGD("use proxy frame prefetch_count:%d", prefetch);
        result = triggerProxyReader(frame, prefetch);
        if (d.preTriggerOrigin) {
            XPLAT_LOGD("pre trigger origin! pos:%lld target:%lld", static_cast<long long>(position),
                       static_cast<long long>(d.originTarget));
            triggerOriginReader(d.originTarget, 0, 0, 0);
        }
    } else {
        if (d.preTriggerProxy) {
            XPLAT_LOGD("pre trigger proxy! pos:%lld target:%lld", static_cast<long long>(position),
                       static_cast<long long>(d.proxyTarget));
            triggerProxyReader(d.proxyTarget, 0, 0, 1);
        }
        XPLAT_LOGD("use origin frame prefetch_count:%d", prefetch);
        result = triggerOriginReader(frame, prefetch);
    }
    *useProxy = d.useProxy;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Speed curve to the sample tables

void XplatProducer::demuxerRecomposite()
{
    if (!timeMapDirty)
        return;
    std::vector<XplatTickRange> ranges;
    {
        std::lock_guard<Timeremapping> lock(*timeRemapping);
        timeMapDirty = false;
        mlt_deque deque = mlt_deque_init();
        timeRemapping->get_time_range_array(producer, deque, true, 0);
        ranges = XplatTimeMapping::takeRanges(deque);
        mlt_deque_close(deque);
    }
    const std::vector<tarvo::TarvoTimeMapping> mappings = XplatTimeMapping::build(ranges, profile->frame_rate_num);
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    invalidateFrameCache(true);
    const bool dropDisposable = profile->is_preview != 0 && !sdtpBlackList();
    const TarvoRational frameDuration = tarvo_rational_make(profile->frame_rate_den, profile->frame_rate_num);
    // The demuxers that feed the decoders: their drop marks are what spares decoding. An adaptor
    // that is not running yet takes the mapping when it starts.
    for (const VideoAdaptorPtr& adaptor : {originAdaptor, secondAdaptor, proxyAdaptor})
        if (adaptor)
            adaptor->recomposite(mappings, frameDuration, dropDisposable);
    // The producer's own sample tables answer the position questions with the same marks.
    if (started(originAdaptor) || started(secondAdaptor))
        if (XplatSampleIndexer* indexer = originIndexer())
            indexer->recomposite(mappings, frameDuration, dropDisposable);
    if (started(proxyAdaptor))
        if (XplatSampleIndexer* indexer = proxyIndexer())
            indexer->recomposite(mappings, frameDuration, dropDisposable);
}

// ---------------------------------------------------------------------------------------------
// Per-frame camera metadata

void XplatProducer::fillPerFrameMetadata(mlt_frame frame, int64_t position)
{
    mlt_properties properties = mlt_producer_properties(producer);
    if (mlt_properties_get_int(properties, "no_need_to_get_metadata") != 0)
        return;
    {
        // Nothing below has an effect without a metadata worker on a panorama clip.
        std::lock_guard<std::recursive_mutex> lock(videoLock);
        if (!metaWorker || !XplatProducerParams::isPanoramaModel(mlt_properties_get(properties, "meta.media.model")))
            return;
    }
    double fps = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(videoLock);
        if (originAdaptor)
            if (std::shared_ptr<MltVideoStreamFormat> format = originAdaptor->getFormat())
                fps = tarvo_rational_to_double(format->frameRate);
    }
    const int current = mlt_properties_get_int(mlt_frame_properties(frame), "original_sample_index");
    const int next = getNextMetaSampleIndex(position);
    XPLAT_LOGD("[Dorevodev SMeta] cur_sample_index:%d next_sample_index:%d", current, next);
    fillFrameStreamMeta(frame, current, XplatProducerParams::metadataWindow(fps), next);
}

int XplatProducer::getNextMetaSampleIndex(int64_t position)
{
    const int64_t next = position + frameTicks();
    int64_t source = next;
    {
        std::lock_guard<Timeremapping> lock(*timeRemapping);
        source = timeRemapping->get_original_position(next);
    }
    const AutoModeDecision d = autoModeDecision(next, 0, 0);
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    const TarvoRational time = tarvo_rational_make(source, kTicksPerSecond);
    if (d.useProxy && started(proxyAdaptor)) {
        XplatSampleIndexer* indexer = proxyIndexer();
        return indexer != nullptr ? indexer->sampleIndexByTimestamp(time) * frameRateRatio + proxySampleOffset : -1;
    }
    if (started(originAdaptor)) {
        XplatSampleIndexer* indexer = originIndexer();
        return indexer != nullptr ? indexer->sampleIndexByTimestamp(time) : -1;
    }
    return -1;
}

void XplatProducer::fillFrameStreamMeta(mlt_frame frame, int sampleIndex, int window, int nextSampleIndex)
{
    mlt_properties properties = mlt_producer_properties(producer);
    std::shared_ptr<MetaAsyncWorkerInterface> worker;
    {
        std::lock_guard<std::recursive_mutex> lock(videoLock);
        worker = metaWorker;
    }
    if (!worker || !XplatProducerParams::isPanoramaModel(mlt_properties_get(properties, "meta.media.model")))
        return;
    mlt_properties frameProperties = mlt_frame_properties(frame);
    const int count = worker->getNbSamples(0);
    auto request = [&](int index, int urgent) -> std::shared_ptr<MetaAsyncTask> {
        const int i = std::min(count - 1, index);
        if (window <= 0 || i < 0)
            return nullptr;
        return worker->AddTask(std::max(i - window, 0), std::min(i + window + 1, count), 0, urgent);
    };
    std::shared_ptr<MetaAsyncTask> task = request(sampleIndex, 1);
    mlt_properties_set_int(frameProperties, "frame_metadata_absolute_index", sampleIndex);
    if (task)
        XplatSharedProperty::set(frameProperties, "frame_metadata_task", task);
    if (nextSampleIndex == 0)
        return;
    std::shared_ptr<MetaAsyncTask> preload = request(nextSampleIndex, 0);
    mlt_properties_set_int(frameProperties, "frame_metadata_absolute_index_preload", nextSampleIndex);
    if (preload)
        XplatSharedProperty::set(frameProperties, "frame_metadata_task_preload", preload);
}

// ---------------------------------------------------------------------------------------------
// Sound

int XplatProducer::get_audio(mlt_frame frame, void** buffer, mlt_audio_format* format, int* frequency, int* channels,
                             int* samples)
{
    ensureInit();
    ensureAllAsyncEvents();
    std::lock_guard<std::recursive_mutex> lock(audioLock);
    mlt_properties properties = mlt_producer_properties(producer);
    const int index =
        hasProperty(properties, "meta.media.audio_index") ? mlt_properties_get_int(properties, "meta.media.audio_index")
                                                          : -1;
    if (index != audioIndex) {
        if (audioAdaptor)
            audioAdaptor->stop();
        audioIndex = index;
    }
    if (!audioAdaptor)
        makeAudioAdaptor();
    if (audioAdaptor->waitForStable(-1) != AudioAdaptorState::STARTED) {
        audioAdaptor->selectAudioTrack(audioIndex, false);
        audioAdaptor->start(kNoSeek);
    }
    audioAdaptor->getAudio(frame, buffer, format, frequency, channels, samples);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Properties, positions and notifications

int XplatProducer::property_change(const char* name)
{
    if (name == nullptr)
        return 0;
    const std::string key(name);
    if (key == "speed") {
        std::lock_guard<Timeremapping> lock(*timeRemapping);
        timeRemapping->reset_speed(producer);
        timeMapDirty = true;
        paramVersion->increment();
        return 0;
    }
    if (key == "segments") {
        std::lock_guard<Timeremapping> lock(*timeRemapping);
        timeRemapping->reset_remapping(producer);
        timeMapDirty = true;
        return timeRemapping->get_error();
    }
    if (key == "in" || key == "out") {
        std::lock_guard<Timeremapping> lock(*timeRemapping);
        mlt_properties properties = mlt_producer_properties(producer);
        if (mlt_properties_get_int(properties, "is_curve_speed") != 0) {
            const int64_t in = mlt_producer_get_in(producer);
            const int64_t out = mlt_producer_get_out(producer);
            mlt_properties_set_position(properties, "speed_src_length",
                                        timeRemapping->get_original_position(out + 1) -
                                            timeRemapping->get_original_position(in));
        }
        timeMapDirty = true;
    }
    return 0;
}

void XplatProducer::get_position_info(int64_t position)
{
    std::lock_guard<std::recursive_mutex> lock(videoLock);
    if (!started(originAdaptor))
        return;
    int64_t source = position;
    {
        std::lock_guard<Timeremapping> remappingLock(*timeRemapping);
        source = timeRemapping->get_original_position(position);
    }
    XplatSampleIndexer* indexer = originIndexer();
    if (indexer == nullptr)
        return;
    const int index = indexer->sampleIndexByTimestamp(tarvo_rational_make(source, kTicksPerSecond));
    int64_t microseconds = 0;
    std::shared_ptr<tarvo::MOVEntryContext> entries = indexer->entryContext();
    std::shared_ptr<MltVideoStreamFormat> format = originAdaptor->getFormat();
    if (entries && format && entries->sampleCount > 0 && index >= 0 && index < entries->sampleCount)
        microseconds = tarvo_rescale_q(entries->records[size_t(index)].timestamp, format->timeBase,
                                       TarvoRational{1, 1000000}, TarvoRoundNearest);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_int64(properties, "producer-position-info-ptsUs", microseconds);
    mlt_properties_set_int64(properties, "producer-position-info-sampleIndex", index);
}

void XplatProducer::onPrepareEvent()
{
    if (profile->is_preview == 0)
        return;
    ensureInit();
    ensureAllAsyncEvents();
    post([this] {
        const int64_t in = mlt_producer_get_in(producer);
        XPLAT_LOGE("XplatProducer::onPrepareEvent %p in=%lld", static_cast<void*>(this), static_cast<long long>(in));
        readerSwitchDecisionPass(true);
        demuxerRecomposite();
        std::lock_guard<std::recursive_mutex> lock(audioLock);
        if (!audioAdaptor)
            makeAudioAdaptor();
        // A pre-opened adaptor has no stream chosen yet.
        if (audioAdaptor->waitForStable(-1) != AudioAdaptorState::STARTED)
            audioAdaptor->selectAudioTrack(audioIndex, false);
        audioAdaptor->start(in);
        return 0;
    });
}

void XplatProducer::onResetEvent()
{
    onPrepareEvent();
}
