#include "XplatAudioAdaptor.h"

#include "DefaultFrameUtil.h"
#include "MltFrameAudioBuffer.h"
#include "ReaderFilterAudioSource.h"
#include "ReaderFilterAudioTimeRemapping.h"
#include "XplatProducerParamVerAutoIncrement.h"

#include "base/tarvo_log.h"
#include "demux/MltMediaFileInfo.h"
#include "input/IOContext.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "reader/TarvoReaderConfig.h"
#include "reader/TarvoStreamReader.h"

#define AUDIO_LOGE(format, ...) TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)
#define AUDIO_LOGI(format, ...) TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)

namespace {

// Requests further ahead than this many frames seek instead of reading on.
constexpr double kContinueFrames = 5;

int32_t intOf(AudioAdaptorState state)
{
    return static_cast<int32_t>(state);
}

// The FFmpeg sample format the reader must deliver for the profile's audio format; -1 for the
// planar formats.
int64_t readerSampleFormat(int32_t audioFormat)
{
    switch (audioFormat) {
    case mlt_audio_s16:
        return 1;
    case mlt_audio_s32le:
        return 2;
    case mlt_audio_f32le:
        return 3;
    case mlt_audio_u8:
        return 0;
    default:
        return -1;
    }
}

} // namespace

XplatAudioAdaptor::XplatAudioAdaptor(mlt_profile profile, mlt_producer producer,
                                     std::shared_ptr<tarvo::IOContext> context, bool openNow)
    : XplatAdaptorBase(profile, producer, context, "audio-adaptor")
{
    if (!timeRemapping_)
        return;
    if (openNow && ioContext_) {
        reader_ = std::make_shared<TarvoStreamReader>();
        const int32_t opened = reader_->openDemuxer(ioContext_->GetFileID(), ioContext_->Fork());
        if (opened < 0)
            errorCode_ = opened;
    }
}

XplatAudioAdaptor::~XplatAudioAdaptor()
{
    reset();
}

void XplatAudioAdaptor::reset()
{
    stop();
    releaseSource();
    pendingTasks_.clear();
    errorCode_ = 0;
}

int32_t XplatAudioAdaptor::selectAudioTrack(int32_t index, bool byId)
{
    mediaInfo_ = cachedFileInfo();
    if (!mediaInfo_)
        return kNotReady;
    bool fellBack = false;
    const int32_t result =
        chooseTrack(mediaInfo_->audioFormats, mediaInfo_->defaultAudioTrackId, index, byId, fellBack);
    if (fellBack)
        AUDIO_LOGE("[Decode] audio track %d not found, use default track", index);
    return result;
}

std::shared_ptr<MltAudioStreamFormat> XplatAudioAdaptor::getFormat()
{
    return trackFormat(format_, &MltMediaFileInfo::audioFormats);
}

int64_t XplatAudioAdaptor::paramVersionValue() const
{
    return paramVersion_ ? paramVersion_->value() : 0;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

int32_t XplatAudioAdaptor::start(int64_t position)
{
    lastRequestedPosition_ = position >= 0 ? position : kNoPosition;
    const AudioAdaptorState state = state_.waitForStable(0);
    const bool running = state == AudioAdaptorState::STARTING || state == AudioAdaptorState::STARTED;
    if (running && position >= 0) {
        AUDIO_LOGI("[Xplat][Audio] start: already %s, enqueue seek to %lld", adaptorStateName(state),
                   static_cast<long long>(position));
        abortAllTasks();
        queueSeek(position);
        return 0;
    }
    if (running)
        return 0;
    stop();
    if (!queue_)
        queue_ = std::make_shared<tarvo::base::TaskQueue>("audio-adaptor");
    queue_->Start();
    paramVersion_ = config_.Get<XplatProducerParamVerAutoIncrement>("param_ver");
    defaultFrameUtil_ = std::make_shared<DefaultFrameUtil>();
    if (!state_.beginTransition(AudioAdaptorState::STARTING, -1)) {
        AUDIO_LOGE("[Xplat][Audio] start: failed to begin STARTING transition (state=%d)",
                   intOf(state_.waitForStable(0)));
        errorCode_ = kMissing;
        return kMissing;
    }
    queue_->RunAsyncTask([this, position] { return startTask(position); }, 1);
    return 0;
}

int32_t XplatAudioAdaptor::fail(int32_t code)
{
    errorCode_ = code;
    state_.commitTransition(AudioAdaptorState::FAILED);
    return code;
}

int32_t XplatAudioAdaptor::startTask(int64_t position)
{
    if (!ioContext_)
        return fail(kMissing);
    if (!reader_)
        reader_ = std::make_shared<TarvoStreamReader>();
    tarvo::Bundle& readerConfig = reader_->getReaderConfigRef();
    reader_->setReaderConfig(&config_);
    readerConfig.SetInt(TarvoReaderConfig::kOutputSampleRate, profile_->frequency);
    readerConfig.SetInt(TarvoReaderConfig::kOutputSampleFormat, readerSampleFormat(profile_->audio_format));
    readerConfig.SetInt(TarvoReaderConfig::kOutputChannels, profile_->channels);
    if (!reader_->isDemuxerOpened())
        if (const int32_t opened = reader_->openDemuxer(ioContext_->GetFileID(), ioContext_); opened < 0)
            return fail(opened);
    if (const int32_t selected = reader_->selectTrack(trackId_); selected < 0)
        return fail(selected);
    if (const int32_t started = reader_->initDecoder(); started < 0)
        return fail(started);
    int32_t kind = 0;
    std::shared_ptr<MltStreamFormat> stream = reader_->getStreamFormat(&kind);
    auto format = kind == 1 ? std::dynamic_pointer_cast<MltAudioStreamFormat>(stream) : nullptr;
    if (!format)
        return fail(kNotReady);
    format_ = format;
    lastParamVersion_ = paramVersionValue();
    auto source = std::make_shared<ReaderFilterAudioSource>(&config_, reader_, defaultFrameUtil_);
    filter_ = std::make_shared<ReaderFilterAudioTimeRemapping>(&config_, source, defaultFrameUtil_, format, producer_);
    if (position >= 0)
        filter_->seek(position, 0, 0);
    state_.commitTransition(AudioAdaptorState::STARTED);
    return 0;
}

void XplatAudioAdaptor::stop()
{
    if (!queue_)
        return;
    if (!state_.beginTransition(AudioAdaptorState::STOPPING, -1)) {
        AUDIO_LOGI("[Xplat][Audio] stop: skip — already STOPPED/STOPPING (state=%d)", intOf(state_.waitForStable(0)));
        return;
    }
    abortAllTasks();
    queue_->RunAsyncTask(
        [this] {
            stopTask();
            return 0;
        },
        1);
    queue_->StopAsync();
}

void XplatAudioAdaptor::stopTask()
{
    if (reader_)
        reader_->uninitDecoder();
    filter_.reset();
    defaultFrameUtil_.reset();
    errorCode_ = 0;
    state_.commitTransition(AudioAdaptorState::STOPPED);
}

void XplatAudioAdaptor::abortAllTasks()
{
    std::lock_guard<std::mutex> lock(taskLock_);
    if (queue_) {
        queue_->StealTaskQueue([this](auto&, auto&, const tarvo::base::TaskQueue::TaskPtr& running) {
            for (const TaskPtr& task : pendingTasks_)
                if (task != running)
                    task->Abort();
            // The worker signals the running task before it takes the queue's lock again.
            for (const TaskPtr& task : pendingTasks_)
                task->Wait(-1);
        });
    }
    pendingTasks_.clear();
}

void XplatAudioAdaptor::queueSeek(int64_t position)
{
    queue_->RunAsyncTask(
        [this, position] {
            if (filter_)
                filter_->seek(position, 0, 0);
            return 0;
        },
        1);
}

// ---------------------------------------------------------------------------------------------
// Requests

void XplatAudioAdaptor::runFrameTask(int64_t position)
{
    auto task = std::make_shared<FrameTask>(position);
    std::weak_ptr<FrameTask> weak = task;
    task->SetEntry([this, weak] {
        TaskPtr owned = weak.lock();
        if (!owned)
            return -1;
        owned->result = filter_->getNextFrame(owned->position, 0);
        return reader_->getErrorCode();
    });
    queue_->RunAsyncTask<FrameTask>(task, 1);
    std::lock_guard<std::mutex> lock(taskLock_);
    pendingTasks_.push_back(task);
    lastRequestedPosition_ = position;
}

std::shared_ptr<MltFrameAudioBuffer> XplatAudioAdaptor::hitCache(int64_t position)
{
    std::lock_guard<std::mutex> lock(taskLock_);
    for (auto it = pendingTasks_.begin(); it != pendingTasks_.end();) {
        const TaskPtr task = *it;
        if (task->position < position) {
            it = pendingTasks_.erase(it);
            continue;
        }
        if (task->position > position)
            break;
        task->Wait(-1);
        pendingTasks_.erase(it);
        return task->IsCompleted() ? task->result : nullptr;
    }
    return nullptr;
}

int32_t XplatAudioAdaptor::giveTestAudio(mlt_frame frame, void** buffer, mlt_audio_format* format, int32_t* frequency,
                                         int32_t* channels, int32_t* samples)
{
    mlt_properties_set_int(mlt_frame_properties(frame), "test_audio", 1);
    *format = mlt_audio_s16;
    mlt_frame_get_audio(frame, buffer, format, frequency, channels, samples);
    return 0;
}

int32_t XplatAudioAdaptor::getAudio(mlt_frame frame, void** buffer, mlt_audio_format* format, int32_t* frequency,
                                    int32_t* channels, int32_t* samples)
{
    const AudioAdaptorState state = state_.waitForStable(-1);
    const int64_t position = mlt_frame_original_position(frame);
    if (state == AudioAdaptorState::STARTED && !(reader_ && reader_->isDecoderStarted() && filter_)) {
        AUDIO_LOGE("[Xplat][Audio] getAudio: reader not ready (state=%d) pos=%lld", intOf(state),
                   static_cast<long long>(position));
        errorCode_ = kNotReady;
    } else if (state != AudioAdaptorState::STARTED) {
        if (errorCode_ < 0) {
            AUDIO_LOGE("[Xplat][Audio] getAudio: adaptor in error state=%d error=%d pos=%lld", intOf(state),
                       errorCode_.load(), static_cast<long long>(position));
        } else {
            AUDIO_LOGE("[Xplat][Audio] getAudio: adaptor not STARTED (state=%d) pos=%lld", intOf(state),
                       static_cast<long long>(position));
            errorCode_ = kNotReady;
        }
    }
    if (errorCode_ < 0) {
        AUDIO_LOGE("[Xplat][Audio] getAudio: returning test_audio due to error=%d", errorCode_.load());
        return giveTestAudio(frame, buffer, format, frequency, channels, samples);
    }

    std::shared_ptr<MltFrameAudioBuffer> hit = hitCache(position);
    const int64_t out = mlt_properties_get_position(producerProperties_, "out");
    const double frameTicks = mlt_profile_speed(profile_);
    const bool continues = paramVersionValue() == lastParamVersion_ && lastRequestedPosition_ >= 0 &&
                           position - lastRequestedPosition_ <= mlt_profile_position_for_frame(profile_, kContinueFrames) &&
                           position >= lastRequestedPosition_ && hit;
    if (!continues) {
        if (paramVersionValue() != lastParamVersion_)
            lastParamVersion_ = paramVersionValue();
        abortAllTasks();
        queueSeek(position);
        if (position > out - frameTicks)
            return giveTestAudio(frame, buffer, format, frequency, channels, samples);
    }
    if (!hit)
        runFrameTask(position);
    runFrameTask(static_cast<int64_t>(position + frameTicks));
    if (!hit) {
        hit = hitCache(position);
        if (!hit) {
            AUDIO_LOGE("[Fatal] cannot decode audio error: %d", errorCode_.load());
            return giveTestAudio(frame, buffer, format, frequency, channels, samples);
        }
    }
    // A producer without a "volume" plays at full volume.
    const double volume =
        mlt_properties_get(producerProperties_, "volume") != nullptr
            ? mlt_properties_anim_get_double(producerProperties_, "volume", position,
                                             mlt_properties_get_int64(producerProperties_, "_length"))
            : 1.0;
    *buffer = hit->data;
    *format = hit->format;
    *frequency = hit->frequency;
    *channels = hit->channels;
    *samples = hit->samples;
    hit->moveToFrame(frame, volume);
    return 0;
}
