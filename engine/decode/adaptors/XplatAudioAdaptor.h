// Delivers the sound of one audio stream of the origin clip to the asynchronous producer, one
// engine frame at a time, in the profile's sample format, rate and channel count.
//
// Audio must be read strictly in order, so the adaptor keeps one frame of sound decoded ahead:
// each request takes the sound prepared for its position (waiting for it when necessary) and
// queues the preparation of the next frame. A jump, a gap of more than five frames, a missing
// prepared frame or a change of the producer's speed parameters seeks the chain first.
//
// Threads: the producer calls under its audio lock, so calls never overlap; one worker
// ("audio-adaptor") runs the start, stop, seek and frame tasks, and only it uses the reader and
// the filters.
#ifndef ENGINE_DECODE_ADAPTORS_XPLAT_AUDIO_ADAPTOR_H
#define ENGINE_DECODE_ADAPTORS_XPLAT_AUDIO_ADAPTOR_H

#include "AdaptorStates.h"
#include "XplatAdaptorBase.h"

#include "base/TaskQueue.h"
#include "mlt_types.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

class MltFrameAudioBuffer;
class ReaderFilterAudioTimeRemapping;
class XplatProducerParamVerAutoIncrement;
struct MltAudioStreamFormat;

class XplatAudioAdaptor : public XplatAdaptorBase
{
public:
    class FrameTask : public tarvo::base::TaskQueueTaskBase
    {
    public:
        explicit FrameTask(int64_t taskPosition) : position(taskPosition) {}
        const int64_t position;
        std::shared_ptr<MltFrameAudioBuffer> result;
    };

    XplatAudioAdaptor(mlt_profile profile, mlt_producer producer, std::shared_ptr<tarvo::IOContext> context,
                      bool openNow);
    ~XplatAudioAdaptor();
    XplatAudioAdaptor(const XplatAudioAdaptor&) = delete;
    XplatAudioAdaptor& operator=(const XplatAudioAdaptor&) = delete;

    // 0, or -2 when the stream does not exist (the default stream is then selected if any). The
    // file's information must already be cached.
    int32_t selectAudioTrack(int32_t index, bool byId);
    std::shared_ptr<MltAudioStreamFormat> getFormat();

    // 0, or -14 when the start cannot begin. A started adaptor only seeks to a non-negative
    // position.
    int32_t start(int64_t position);
    void stop();
    void abortAllTasks();

    // The engine's audio callback; always 0. Without decodable sound the engine frame keeps its
    // own audio and is marked "test_audio".
    int32_t getAudio(mlt_frame frame, void** buffer, mlt_audio_format* format, int32_t* frequency,
                     int32_t* channels, int32_t* samples);

    AudioAdaptorState waitForStable(int64_t timeoutMicroseconds) const { return state_.waitForStable(timeoutMicroseconds); }

private:
    using TaskPtr = std::shared_ptr<FrameTask>;

    int32_t startTask(int64_t position);
    void stopTask();
    int32_t fail(int32_t code);
    int64_t paramVersionValue() const;
    void queueSeek(int64_t position);
    void runFrameTask(int64_t position);
    std::shared_ptr<MltFrameAudioBuffer> hitCache(int64_t position);
    int32_t giveTestAudio(mlt_frame frame, void** buffer, mlt_audio_format* format, int32_t* frequency,
                          int32_t* channels, int32_t* samples);
    void reset();

    std::shared_ptr<MltAudioStreamFormat> format_;
    std::mutex taskLock_;
    std::list<TaskPtr> pendingTasks_;
    std::shared_ptr<ReaderFilterAudioTimeRemapping> filter_;
    std::shared_ptr<XplatProducerParamVerAutoIncrement> paramVersion_;
    int64_t lastParamVersion_ = 0;
    AudioAdaptorStateMachine state_{AudioAdaptorState::STOPPED};
};

#endif
