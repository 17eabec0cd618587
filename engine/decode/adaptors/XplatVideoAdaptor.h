// Delivers the pictures of one video stream of one source to the asynchronous producer.
//
// Reading is split in two calls so that decoding overlaps the engine's other work:
// triggerGetVideo decides whether a request continues the current reading or needs a seek,
// queues a frame task for the position (or finds one already queued or done) and queues
// read-ahead tasks; receiveGetVideoResult waits for that work and moves the decoded picture, a
// GL texture, into the engine frame with its time stamps. Queued frame tasks are the adaptor's
// frame cache: a task for the same frame is never queued twice and unwanted ones are aborted.
//
// Threads: the producer calls under its own lock, so calls of one adaptor never overlap. One
// worker ("video-adaptor") with a GL context of its own runs the start, stop, seek and frame
// tasks; the reader and the filter chain are used only there. Lock order: cacheLock, then the
// queue's lock; task bodies take neither.
#ifndef ENGINE_DECODE_ADAPTORS_XPLAT_VIDEO_ADAPTOR_H
#define ENGINE_DECODE_ADAPTORS_XPLAT_VIDEO_ADAPTOR_H

#include "AdaptorStates.h"
#include "XplatAdaptorBase.h"

#include "base/TaskQueue.h"
#include "demux/VideoSampleIndex.h"
#include "mlt_types.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class ReaderFilterVideoTimeRemapping;
class TarvoGlslFrame;
struct MltVideoStreamFormat;

class XplatVideoAdaptor : public XplatAdaptorBase
{
public:
    class FrameTask : public tarvo::base::TaskQueueTaskBase
    {
    public:
        explicit FrameTask(int64_t taskPosition) : position(taskPosition) {}
        const int64_t position;
        std::shared_ptr<TarvoGlslFrame> result;
    };

    XplatVideoAdaptor(mlt_profile profile, mlt_producer producer, std::shared_ptr<tarvo::IOContext> context,
                      bool openNow);
    ~XplatVideoAdaptor();
    XplatVideoAdaptor(const XplatVideoAdaptor&) = delete;
    XplatVideoAdaptor& operator=(const XplatVideoAdaptor&) = delete;

    std::shared_ptr<MltVideoStreamFormat> getFormat();
    // 0, or -2 when the stream does not exist (the default stream is then selected if any).
    int32_t selectVideoTrack(int32_t index, bool byId);
    void setOutputSize(int32_t width, int32_t height);
    int32_t selectOutputTrack(int32_t track);

    // A started adaptor only seeks to a non-negative position; otherwise the reader is (re)made
    // on the worker. Always 0.
    int32_t start(int64_t position);
    void stop();
    void invalidateFrameCache(bool wait);
    // Hands the clip's time mapping to the demuxer that feeds this adaptor's decoder, so that
    // with dropDisposable the samples no output frame needs never reach the decoder. Kept and
    // handed again after every later start: a start selects the stream anew, which forgets it.
    void recomposite(const std::vector<tarvo::TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                     bool dropDisposable);

    // 0, or -2 (or the stored failure) when the adaptor cannot decode.
    int32_t triggerGetVideo(int64_t position, int32_t fromSeek, int64_t seekFlag, int32_t prefetch);
    int32_t triggerGetVideo(mlt_frame frame, int32_t prefetch);
    int32_t receiveGetVideoResult(mlt_frame frame, uint8_t** image, mlt_image_format* format, int32_t* width,
                                  int32_t* height, int32_t writable);
    int32_t getVideo(mlt_frame frame, uint8_t** image, mlt_image_format* format, int32_t* width, int32_t* height,
                     int32_t writable);

    VideoAdaptorState waitForStable(int64_t timeoutMicroseconds) const { return state_.waitForStable(timeoutMicroseconds); }

private:
    using TaskPtr = std::shared_ptr<FrameTask>;

    int32_t openDemuxer();
    int32_t startTask(int64_t position);
    int32_t configureReader(const std::shared_ptr<MltVideoStreamFormat>& format);
    void stopTask();
    // On the worker: the kept time mapping to the reader's demuxer.
    void applyRecomposition();
    int32_t fail(int32_t code);
    int32_t notReady(const char* call, VideoAdaptorState state, int64_t position);
    bool readerReady() const;

    bool sameFrame(int64_t a, int64_t b) const;
    TaskPtr runFrameTask(int64_t position, bool needSeek, int64_t flags);
    int32_t runFrameTaskBody(const std::weak_ptr<FrameTask>& weak, bool needSeek, int64_t flags);
    void kickCache(const std::vector<int64_t>& wanted, bool needSeek);
    int64_t taskScore(const TaskPtr& task, const std::vector<int64_t>& wanted) const;
    std::shared_ptr<TarvoGlslFrame> hitCache(int64_t position);
    // The code of a frame task's result that was decoded but could not be converted into a
    // picture (no texture, negative error code); 0 for anything else.
    static int32_t conversionFailureOf(const std::shared_ptr<TarvoGlslFrame>& result);
    void moveTarvoFrameToMltFrame(int64_t position, mlt_frame frame, uint8_t** image, mlt_image_format* format,
                                  int32_t* width, int32_t* height, const std::shared_ptr<TarvoGlslFrame>& picture);
    void reset();

    std::shared_ptr<MltVideoStreamFormat> format_;
    int32_t outputWidth_ = 0;
    int32_t outputHeight_ = 0;
    int64_t lastDeliveredSource_ = -1000000000;
    int64_t lastDeliveredTicks_ = -1000000000;
    std::list<TaskPtr> pendingTasks_;
    TaskPtr currentTask_;
    std::mutex cacheLock_;
    int32_t lookAhead_ = 3;
    std::shared_ptr<ReaderFilterVideoTimeRemapping> filter_;
    std::shared_ptr<TarvoGlslFrame> hitFrame_;
    std::vector<int64_t> wantedPositions_;
    VideoAdaptorStateMachine state_{VideoAdaptorState::STOPPED};
    struct Recomposition
    {
        std::vector<tarvo::TarvoTimeMapping> mappings;
        TarvoRational frameDuration{0, 1};
        bool dropDisposable = false;
    };
    // Written by the producer's thread, read by the worker.
    std::mutex recompositionLock_;
    std::shared_ptr<const Recomposition> recomposition_;
    void* glContext_ = nullptr;
};

#endif
