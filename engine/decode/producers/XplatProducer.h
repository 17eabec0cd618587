// The engine object that decodes one ordinary or camera video clip (or a sound file) for one
// engine producer, from the clip's origin file and, when there is one, its low-resolution
// proxy. It reads through adaptors (one video adaptor per decoded origin stream, one for the
// proxy, one audio adaptor for the origin's sound), decides per image which source serves it,
// publishes the file's media information as producer properties, drives the host's per-clip
// camera-metadata worker and hands the clip's speed curve to the readers.
//
// Threads: all opening work of every producer of the process runs, one task at a time, on the
// shared "prepare_worker" queue; callers queue work and wait for it. videoLock guards the video
// adaptors, the sample indexers and the metadata worker; audioLock guards the audio adaptor.
// The speed curve's own recursive lock is taken alone or inside videoLock, never around it.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_PRODUCER_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_PRODUCER_H

#include "XplatAutoMode.h"

#include "base/TaskQueue.h"
#include "mlt_frame.h"
#include "mlt_types.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace tarvo {
class IOContext;
namespace base {
class TaskQueuePool;
}
} // namespace tarvo
class MetaAsyncWorkerInterface;
class Timeremapping;
class XplatAudioAdaptor;
class XplatProducerParamVerAutoIncrement;
class XplatSampleIndexer;
class XplatVideoAdaptor;
struct MltMediaFileInfo;
struct MltVideoStreamFormat;

// Where images come from.
enum XplatProducerSpecMode : int32_t
{
    XplatSpecOriginOnly = 0,    // no proxy, or the proxy was rejected
    XplatSpecProxyAsOrigin = 1, // no origin: the proxy file is opened in its place
    XplatSpecOrigin = 2,        // origin, the proxy as fallback
    XplatSpecProxy = 3,         // proxy
    XplatSpecAuto = 4,          // chosen per position
};

enum XplatProducerPanoramaMode : int32_t
{
    XplatPanoramaOff = 0,
    XplatPanoramaOn = 1, // input type detection and dual decoding allowed
};

// The queue pool of the asynchronous producers (created on first use, never destroyed).
tarvo::base::TaskQueuePool& GetProducerTaskQueuePool();

class XplatProducer
{
public:
    using MediaInfoCallback = std::function<void(std::shared_ptr<MltMediaFileInfo>)>;

    XplatProducer(mlt_profile profile, mlt_producer producer);
    ~XplatProducer();
    XplatProducer(const XplatProducer&) = delete;
    XplatProducer& operator=(const XplatProducer&) = delete;

    // Opening.
    void set_mediainfo_callback(MediaInfoCallback callback);
    int init(const char* origin);
    int initRemote(std::shared_ptr<tarvo::IOContext> origin, int async);
    int initDorevodev(const char* origin, const char* proxy);
    int initDorevodevRemote(std::shared_ptr<tarvo::IOContext> origin, std::shared_ptr<tarvo::IOContext> proxy,
                            int async);
    void setWorkingMode(XplatProducerSpecMode mode);
    void setPanoramaMode(XplatProducerPanoramaMode mode);
    Timeremapping* timeRemappingObject() const { return timeRemapping.get(); }

    void populateFileInfo(std::shared_ptr<tarvo::IOContext> context, int async);
    void populateProxyFileInfo(std::shared_ptr<tarvo::IOContext> context);
    void preOpenDemuxers();
    int populateProducerParams();
    int get_panorama_input_type();
    void ensureInit();
    void ensureAllAsyncEvents();

    // Readers.
    void readerSwitchDecisionPass(bool startAtIn);
    void openOriginReader(bool startAtIn);
    void openProxyReader(bool startAtIn);
    void closeOriginReader();
    void closeProxyReader();
    void destroyOriginReader();
    void destroyProxyReader();
    void openMetaAsyncWorker();
    void invalidateFrameCache(bool wait);
    bool sdtpBlackList();
    void calcOutputSize(const std::shared_ptr<MltVideoStreamFormat>& format, int unused, int* width, int* height);
    void workingModeTransfer();
    void yield(int) {}

    // Frames, images, sound, events.
    int get_frame(mlt_frame* out, int index, void* service, mlt_get_image getImage, void* getAudio);
    int get_image(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height, int flags);
    int get_audio(mlt_frame frame, void** buffer, mlt_audio_format* format, int* frequency, int* channels,
                  int* samples);
    int property_change(const char* name);
    void get_position_info(int64_t position);
    void onPrepareEvent();
    void onResetEvent();
    void purge();

    // Internal steps of an image request.
    AutoModeDecision autoModeDecision(int64_t position, int fromSeek, int64_t seekFlag);
    int autoModeTriggerPass(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, bool* useProxy);
    int triggerOriginReader(mlt_frame frame, int prefetch);
    int triggerOriginReader(int64_t position, int fromSeek, int64_t seekFlag, int prefetch);
    int triggerProxyReader(mlt_frame frame, int prefetch);
    int triggerProxyReader(int64_t position, int fromSeek, int64_t seekFlag, int prefetch);
    int getOriginFrame(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height,
                       int flags);
    int getProxyFrame(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height,
                      int flags);
    void demuxerRecomposite();
    int getNextMetaSampleIndex(int64_t position);
    void fillFrameStreamMeta(mlt_frame frame, int sampleIndex, int window, int nextSampleIndex);

    // State for hosts and tests.
    XplatProducerSpecMode getSpecMode() const { return specMode; }
    int32_t getDualDecoding() const { return dualDecoding; }
    int64_t getParamVersion() const;
    std::shared_ptr<MltMediaFileInfo> getOriginFileInfo() const { return originFileInfo; }

private:
    using TaskPtr = tarvo::base::TaskQueue::TaskPtr;
    using VideoAdaptorPtr = std::shared_ptr<XplatVideoAdaptor>;

    void destroy();
    TaskPtr post(std::function<int()> work);
    VideoAdaptorPtr makeVideoAdaptor(const std::shared_ptr<tarvo::IOContext>& context);
    void makeAudioAdaptor();
    std::shared_ptr<MltMediaFileInfo> fileInfoOf(const VideoAdaptorPtr& adaptor,
                                                 const std::shared_ptr<tarvo::IOContext>& context);
    void populateDeviceMetadata();
    void populateInputType();
    void populateRegionMask();
    void openOriginAdaptor(VideoAdaptorPtr& adaptor, int track, bool panorama, int64_t position);
    int triggerVideo(const VideoAdaptorPtr& adaptor, mlt_frame frame, int64_t position, int fromSeek,
                     int64_t seekFlag, int prefetch, bool markPreview);
    int receive(const VideoAdaptorPtr& adaptor, mlt_frame frame, uint8_t** image, mlt_image_format* format,
                int* width, int* height);
    int triggerOrigin(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, int prefetch);
    int triggerProxy(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, int prefetch);
    int deliverImage(mlt_frame frame, int64_t position, int fromSeek, int64_t seekFlag, uint8_t** image,
                     mlt_image_format* format, int* width, int* height, int flags);
    void runProxyChecks();
    void applyProxyMarks(mlt_frame frame);
    void dropProxy();
    void followVideoIndex();
    void fillPerFrameMetadata(mlt_frame frame, int64_t position);
    int originStreamIndex(int track) const;
    XplatSampleIndexer* originIndexer();
    XplatSampleIndexer* proxyIndexer();
    static bool started(const VideoAdaptorPtr& adaptor);
    int64_t frameTicks() const;

    mlt_producer producer;
    mlt_profile profile;
    mlt_properties profileProperties;
    std::shared_ptr<tarvo::IOContext> originContext;
    std::shared_ptr<tarvo::IOContext> proxyContext;
    std::shared_ptr<MltMediaFileInfo> originFileInfo;
    std::shared_ptr<MltMediaFileInfo> proxyFileInfo;
    MediaInfoCallback mediaInfoCallback;
    std::shared_ptr<tarvo::base::TaskQueue> prepareQueue;
    TaskPtr initTask;
    TaskPtr proxyInfoTask;
    std::mutex pendingLock;
    std::list<TaskPtr> pendingTasks;
    std::recursive_mutex videoLock;
    std::recursive_mutex audioLock;
    VideoAdaptorPtr originAdaptor;
    VideoAdaptorPtr secondAdaptor;
    VideoAdaptorPtr proxyAdaptor;
    std::shared_ptr<XplatAudioAdaptor> audioAdaptor;
    std::shared_ptr<XplatProducerParamVerAutoIncrement> paramVersion;
    std::shared_ptr<MetaAsyncWorkerInterface> metaWorker;
    XplatProducerSpecMode workingMode = XplatSpecAuto;
    XplatProducerSpecMode specMode = XplatSpecAuto;
    int32_t dualDecoding = 1;
    XplatProducerPanoramaMode panoramaMode = XplatPanoramaOn;
    bool spherical = false;
    int32_t inputType = -1;
    int64_t lastOriginTrigger = -1;
    int64_t lastProxyTrigger = -1;
    std::shared_ptr<Timeremapping> timeRemapping;
    bool timeMapDirty = true;
    int32_t audioIndex = -1;
    int32_t videoIndex = -1;
    bool audioOff = false;
    bool videoOff = false;
    int32_t originOutputWidth = 0;
    int32_t originOutputHeight = 0;
    int32_t proxyOutputWidth = 0;
    int32_t proxyOutputHeight = 0;
    bool isPreview = true;
    int32_t proxySampleOffset = 0;
    int32_t frameRateRatio = 1;
    bool proxyChecked = false;
    // The producer's own sample tables of the origin's and the proxy's video stream.
    std::unique_ptr<XplatSampleIndexer> originSamples;
    std::unique_ptr<XplatSampleIndexer> proxySamples;
};

#endif
