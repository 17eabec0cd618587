#include "SdlSoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// How long a wait for room looks again whether it should go on waiting.
constexpr auto kRoomWait = std::chrono::milliseconds(10);

} // namespace

std::unique_ptr<SdlSoundOutput> SdlSoundOutput::open(int sampleRate, int channels)
{
    std::unique_ptr<SdlSoundOutput> output(new SdlSoundOutput());
    SdlSoundOutput *self = output.get();
    output->queue_ = PreviewAudioQueue::newOutput(sampleRate, channels,
                                                  [self](PreviewAudioQueue::Buffer *buffer) { self->onPlayed(buffer); });
    if (!output->queue_)
        return nullptr;
    for (int i = 0; i < kBufferCount; ++i)
        output->free_.push_back(output->queue_->allocateBuffer(kBufferBytes));
    return output;
}

SdlSoundOutput::~SdlSoundOutput()
{
    // Stopping hands every buffer back through onPlayed before the queue goes.
    queue_->stop();
    queue_.reset();
}

void SdlSoundOutput::onPlayed(PreviewAudioQueue::Buffer *buffer)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(buffer);
    }
    freed_.notify_all();
}

double SdlSoundOutput::queue(const int16_t *samples, int count, const std::function<bool()> &keepWaiting)
{
    const int frameBytes = queue_->channels() * int(sizeof(int16_t));
    if (!samples || count <= 0)
        return -1;
    double begins = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Sound that starts after a gap starts when it is queued, not in the past.
        queuedEnd_ = std::max(queuedEnd_, queue_->currentTime() - clockBase_);
        begins = queuedEnd_;
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(samples);
    size_t left = size_t(count) * size_t(frameBytes);
    while (left > 0) {
        PreviewAudioQueue::Buffer *buffer = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (free_.empty()) {
                if (!keepWaiting())
                    return -1;
                freed_.wait_for(lock, kRoomWait);
            }
            buffer = free_.front();
            free_.pop_front();
        }
        const size_t part = std::min<size_t>(left, buffer->data.size() / size_t(frameBytes) * size_t(frameBytes));
        std::memcpy(buffer->data.data(), bytes, part);
        buffer->byteSize = uint32_t(part);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queuedEnd_ += double(part) / (double(queue_->sampleRate()) * frameBytes);
        }
        if (queue_->enqueue(buffer) != 0)
            onPlayed(buffer);
        bytes += part;
        left -= part;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        started_ = queue_->start() == 0;
    }
    return begins;
}

double SdlSoundOutput::playedSeconds() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_->currentTime() - clockBase_;
}

void SdlSoundOutput::reset()
{
    queue_->stop();
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = false;
    clockBase_ = queue_->currentTime();
    queuedEnd_ = 0;
}

void SdlSoundOutput::setVolume(double volume)
{
    queue_->setVolume(volume);
}
