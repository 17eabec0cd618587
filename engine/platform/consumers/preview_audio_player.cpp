#include "preview_audio_player.h"

#include "consumer_preview.h"
#include "consumer_preview_record.h"
#include "base/tarvo_log.h"
#include "mlt_audio.h"
#include "mlt_consumer.h"
#include "mlt_deque.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// How long the callback thread waits for a frame before it looks at the state again.
constexpr int kFrameWaitMilliseconds = 20;
// What the buffer fill asks of a frame; the frame returns what the read-ahead fetched.
constexpr int kRequestedFrequency = 48000;
constexpr int kRequestedChannels = 2;
constexpr int kRequestedSamples = 1600;

PreviewAudioSlot *slotOf(PreviewAudioQueue::Buffer *buffer)
{
    return static_cast<PreviewAudioSlot *>(buffer->userData);
}

bool consumerPlays(preview_audio_player player)
{
    return player->consumer->state.load() == ST_PLAY;
}

PreviewAudioQueue::Buffer *takeFreeBuffer(preview_audio_player player, bool newest)
{
    std::lock_guard<std::mutex> lock(player->queueMutex);
    void *buffer = newest ? mlt_deque_pop_back(player->queue) : mlt_deque_pop_front(player->queue);
    return static_cast<PreviewAudioQueue::Buffer *>(buffer);
}

// A free buffer holds no frame: a frame left in it would keep the consumer alive.
void returnFreeBuffer(preview_audio_player player, PreviewAudioQueue::Buffer *buffer)
{
    PreviewAudioSlot *slot = slotOf(buffer);
    mlt_frame held = slot->frame;
    slot->frame = nullptr;
    mlt_frame_close(held);
    std::lock_guard<std::mutex> lock(player->queueMutex);
    mlt_deque_push_back(player->queue, buffer);
}

bool hasFreeBuffer(preview_audio_player player)
{
    std::lock_guard<std::mutex> lock(player->queueMutex);
    return mlt_deque_count(player->queue) > 0;
}

// The frame whose sound comes next: the rest of a split frame, else the oldest queued frame.
// With wait, waits for one while the consumer plays (unless the sound is queued by the render
// thread, which does not keep pace with the sound).
mlt_frame takeNextFrame(preview_audio_player player, bool wait, int *offset)
{
    *offset = player->pendingOffset;
    if (mlt_frame pending = player->pending) {
        player->pending = nullptr;
        player->pendingOffset = 0;
        return pending;
    }
    *offset = 0;
    consumer_preview_s *preview = player->consumer;
    PreviewWorkerBlock &audio = preview->audio;
    const bool noWait = previewProperty(preview, "fps_strategy") == 1;
    PreviewBlockLock hold(audio);
    mlt_frame frame = audio.popOldest();
    while (!frame && wait && !noWait && consumerPlays(player) && preview->ahead.load()) {
        audio.waitFor(kFrameWaitMilliseconds);
        frame = audio.popOldest();
    }
    audio.broadcast();
    return frame;
}

bool frameWaits(preview_audio_player player)
{
    if (player->pending)
        return true;
    PreviewBlockLock hold(player->consumer->audio);
    return player->consumer->audio.count() > 0;
}

void fillSilence(PreviewAudioQueue::Buffer *buffer, uint32_t bytes)
{
    bytes = std::min<uint32_t>(bytes ? bytes : kPreviewAudioSilenceBytes, uint32_t(buffer->data.size()));
    std::memset(buffer->data.data(), 0, bytes);
    buffer->byteSize = bytes;
}

// Fills the buffer with the next part of the frame's sound. The slot gets a reference to the
// frame with its last part; a frame with more to play stays pending. Without sound the buffer
// gets silence of its current size.
void fillBuffer(preview_audio_player player, PreviewAudioQueue::Buffer *buffer, mlt_frame frame, int offset)
{
    bool finished = true;
    const int copied = preview_audio_player_copy_sound(player, frame, offset, buffer, &finished);
    if (copied <= 0) {
        fillSilence(buffer, buffer->byteSize);
        return;
    }
    PreviewAudioSlot *slot = slotOf(buffer);
    slot->time = player->audioQueue ? player->audioQueue->currentTime() : 0;
    slot->position = mlt_frame_get_position(frame);
    if (finished) {
        slot->frame = previewRetainFrame(frame);
    } else {
        player->pending = previewRetainFrame(frame);
        player->pendingOffset = offset + copied;
    }
}

void releasePending(preview_audio_player player)
{
    mlt_frame_close(player->pending);
    player->pending = nullptr;
    player->pendingOffset = 0;
}

// The buffer has played: report its frame, then refill it while the consumer plays.
void outputCallback(preview_audio_player player, PreviewAudioQueue::Buffer *buffer)
{
    PreviewAudioSlot *slot = slotOf(buffer);
    if (mlt_frame played = slot->frame) {
        previewMarkFrame(played, kPreviewFrameSoundPlayed);
        if (consumerPlays(player))
            consumer_preview_frame_show_cb(player->consumer->parent, played, 2);
        slot->frame = nullptr;
        mlt_frame_close(played);
    }
    if (!consumerPlays(player)) {
        returnFreeBuffer(player, buffer);
        return;
    }
    int offset = 0;
    if (mlt_frame frame = takeNextFrame(player, true, &offset)) {
        fillBuffer(player, buffer, frame, offset);
        mlt_frame_close(frame);
    } else {
        fillSilence(buffer, buffer->byteSize);
    }
    if (!consumerPlays(player)) {
        returnFreeBuffer(player, buffer);
        return;
    }
    if (player->audioQueue->enqueue(buffer) != 0)
        returnFreeBuffer(player, buffer);
    // Catch up: every free buffer that a waiting frame can fill goes out at once.
    while (consumerPlays(player) && hasFreeBuffer(player) && frameWaits(player)) {
        PreviewAudioQueue::Buffer *spare = takeFreeBuffer(player, true);
        if (!spare)
            break;
        int spareOffset = 0;
        mlt_frame frame = takeNextFrame(player, false, &spareOffset);
        if (!frame) {
            returnFreeBuffer(player, spare);
            break;
        }
        fillBuffer(player, spare, frame, spareOffset);
        mlt_frame_close(frame);
        if (player->audioQueue->enqueue(spare) != 0)
            returnFreeBuffer(player, spare);
    }
}

void enqueueOrReturn(preview_audio_player player, PreviewAudioQueue::Buffer *buffer)
{
    if (player->audioQueue->enqueue(buffer) != 0)
        returnFreeBuffer(player, buffer);
}

} // namespace

preview_audio_player preview_audio_player_init2(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    if (!preview)
        return nullptr;
    auto *player = new (std::nothrow) preview_audio_player_s();
    if (!player)
        return nullptr;
    mlt_properties properties = mlt_consumer_properties(consumer);
    player->consumer = preview;
    player->frequency = mlt_properties_get_int(properties, "frequency");
    player->channels = mlt_properties_get_int(properties, "channels");
    pthread_mutex_init(&player->stateMutex, nullptr);
    pthread_cond_init(&player->stateCond, nullptr);
    player->queue = mlt_deque_init();
    player->audioQueue = PreviewAudioQueue::newOutput(
        player->frequency, player->channels, [player](PreviewAudioQueue::Buffer *buffer) { outputCallback(player, buffer); });
    if (!player->audioQueue || !player->queue) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "AudioQueueNewOutput failed\n");
        player->audioQueue.reset();
        preview_audio_player_close(player);
        return nullptr;
    }
    for (int i = 0; i < kPreviewAudioBufferCount; ++i) {
        PreviewAudioQueue::Buffer *buffer = player->audioQueue->allocateBuffer(kPreviewAudioBufferBytes);
        player->slots[i].index = i;
        buffer->userData = &player->slots[i];
        mlt_deque_push_back(player->queue, buffer);
    }
    player->audioQueue->setVolume(1.0);
    player->state = kPreviewAudioCreated;
    return player;
}

int preview_audio_player_configure(preview_audio_player player, int frequency, int channels)
{
    if (!player || !player->audioQueue || player->state.load() == kPreviewAudioStarted)
        return -1;
    if (player->audioQueue->reopen(frequency, channels) != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "cannot play %d Hz with %d channels\n", frequency, channels);
        return -1;
    }
    player->frequency = frequency;
    player->channels = channels;
    return 0;
}

void preview_audio_player_prime(preview_audio_player player)
{
    if (!player || !player->audioQueue)
        return;
    consumer_preview_s *preview = player->consumer;
    int queued = 0;
    {
        PreviewBlockLock hold(preview->audio);
        queued = preview->audio.count();
    }
    for (int i = queued; i < 2; ++i) {
        PreviewAudioQueue::Buffer *buffer = takeFreeBuffer(player, false);
        if (!buffer)
            break;
        fillSilence(buffer, kPreviewAudioSilenceBytes);
        enqueueOrReturn(player, buffer);
    }
    for (int i = 0; i < std::min(queued, 2); ++i) {
        int offset = 0;
        mlt_frame frame = takeNextFrame(player, false, &offset);
        if (!frame)
            break;
        if (PreviewAudioQueue::Buffer *buffer = takeFreeBuffer(player, false)) {
            fillBuffer(player, buffer, frame, offset);
            enqueueOrReturn(player, buffer);
        }
        mlt_frame_close(frame);
    }
}

int preview_audio_player_pause_resume(preview_audio_player player, int pause)
{
    if (!player || !player->audioQueue)
        return -1;
    pthread_mutex_lock(&player->stateMutex);
    int status = 0;
    if (pause) {
        status = player->audioQueue->pause();
        player->state = kPreviewAudioPaused;
    } else {
        status = player->audioQueue->start();
        player->state = kPreviewAudioStarted;
    }
    pthread_cond_broadcast(&player->stateCond);
    pthread_mutex_unlock(&player->stateMutex);
    return status;
}

int preview_audio_player_pause(preview_audio_player player)
{
    return preview_audio_player_pause_resume(player, 1);
}

int preview_audio_player_resume(preview_audio_player player)
{
    return preview_audio_player_pause_resume(player, 0);
}

int preview_audio_player_stop(preview_audio_player player)
{
    if (!player || !player->audioQueue)
        return 0;
    std::lock_guard<std::mutex> lock(player->stopMutex);
    if (player->state.load() == kPreviewAudioStopped)
        return 0;
    if (player->audioQueue->stop() != 0)
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "AudioQueueStop failed\n");
    // Nothing plays now: the rest of a split frame would belong to a sound that was stopped.
    releasePending(player);
    player->state = kPreviewAudioStopped;
    return 0;
}

void preview_audio_player_close(preview_audio_player player)
{
    if (!player)
        return;
    if (player->audioQueue)
        player->audioQueue->stop();
    player->audioQueue.reset(); // also ends the callback thread
    releasePending(player);
    for (PreviewAudioSlot &slot : player->slots) {
        mlt_frame_close(slot.frame);
        slot.frame = nullptr;
    }
    pthread_mutex_destroy(&player->stateMutex);
    pthread_cond_destroy(&player->stateCond);
    mlt_deque_close(player->queue);
    delete player;
}

int preview_audio_player_copy_sound(preview_audio_player player, mlt_frame frame, int offset,
                                    PreviewAudioQueue::Buffer *buffer, bool *finished)
{
    *finished = true;
    if (!player || !frame || !buffer || offset < 0)
        return 0;
    void *pcm = nullptr;
    mlt_audio_format format = mlt_audio_s16;
    int frequency = kRequestedFrequency;
    int channels = kRequestedChannels;
    int samples = kRequestedSamples;
    mlt_frame_get_audio(frame, &pcm, &format, &frequency, &channels, &samples);
    if (!pcm || format != mlt_audio_s16 || channels <= 0 || samples <= offset)
        return 0;
    // The output's layout decides the size of a sample frame; a frame with other channels is
    // mapped channel by channel (missing channels stay silent) so that nothing is read past
    // the frame's sound.
    const int outChannels = std::max(player->channels, 1);
    const int bytesPerFrame = outChannels * 2;
    const int capacity = int(buffer->data.size()) / bytesPerFrame;
    const int count = std::min(samples - offset, capacity);
    if (count <= 0)
        return 0;
    const auto *source = static_cast<const int16_t *>(pcm) + int64_t(offset) * channels;
    auto *target = reinterpret_cast<int16_t *>(buffer->data.data());
    if (channels == outChannels) {
        std::memcpy(target, source, size_t(count) * size_t(bytesPerFrame));
    } else {
        const int shared = std::min(channels, outChannels);
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < outChannels; ++c)
                target[i * outChannels + c] = c < shared ? source[i * channels + c] : 0;
        }
    }
    buffer->byteSize = uint32_t(count * bytesPerFrame);
    *finished = offset + count >= samples;
    return count;
}
