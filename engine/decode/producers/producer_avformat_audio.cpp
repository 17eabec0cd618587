// The "avasset" producer's audio path (a composition of the clip's time ranges rebuilt at every
// jump, read as 48 kHz stereo 16-bit samples through the tempo stage) and its speed, segment
// and position events.

#include "AvformatTimeRanges.h"
#include "ProducerAvformatRecord.h"

#include "base/tarvo_log.h"
#include "mlt_audio.h"
#include "mlt_events.h"
#include "mlt_pool.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#define AVF_LOG(level, format, ...) TARVO_LOG(level, TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)

int audioReaderCounter = 0;

namespace {

constexpr double kTicks = double(AssetFrameDecoder::kTicksPerSecond);
// A request this close to the end of the cut starts the composition this far before the end,
// so that the reader has samples to give.
constexpr double kTailSeconds = 0.2;
constexpr double kMaxCompositionSpeed = 2.0;

int64_t frameTicksOf(mlt_profile profile)
{
    return std::max<int64_t>(int64_t(mlt_profile_speed(profile)), 1);
}

double audioTrackTicks(producer_avformat self)
{
    return mlt_properties_get_double(avformat_properties(self), "meta.media.audio_duration") * kTicks;
}

// The ranges the reader plays, in chronological order.
std::vector<AssetAudioRange> buildComposition(producer_avformat self, int64_t offset, bool curve)
{
    const int64_t in = mlt_producer_get_in(&self->parent);
    std::vector<AssetAudioRange> composition;
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    std::vector<mlt_speed_range> ranges = avformat_time_ranges(self, false, offset);
    if (ranges.empty()) {
        // A clip whose speed was never set has no speed map yet: its cut plays as it is.
        const int64_t start = in + offset;
        const int64_t duration = mlt_producer_get_out(&self->parent) + 1 - start;
        if (duration > 0)
            ranges.push_back({start, duration, duration, 1.0});
    }
    int id = 0;
    for (const mlt_speed_range& range : ranges)
        AVF_LOG(TARVO_LOG_LEVEL_INFO,
                "[pav-seg] 音频 time_range 打印 处理前 id(%d) start(%f) duraion(%f) scaleDuration(%f) speed(%f)", id++,
                range.start / kTicks, range.duration / kTicks, range.scale_duration / kTicks,
                range.scale_duration ? double(range.duration) / range.scale_duration : 1.0);
    if (curve) {
        const int64_t original = mlt_timeremapping_get_original_position(self->time_remapping, in + offset);
        const int64_t trackEnd = int64_t(audioTrackTicks(self));
        const int64_t start = std::clamp<int64_t>(original, 0, trackEnd);
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] 曲线变速音频单段 original_start(%lld) start(%lld) duration(%lld)",
                (long long)original, (long long)start, (long long)(trackEnd - start));
        composition.push_back({start, trackEnd - start, 1.0});
        self->audio_offset = original;
        return composition;
    }
    id = 0;
    for (const mlt_speed_range& range : ranges) {
        const double speed = range.scale_duration ? double(range.duration) / range.scale_duration : 1.0;
        // Audio is never sped up more than twice; the rest of the range's source is dropped.
        const int64_t length = speed > kMaxCompositionSpeed ? 2 * range.scale_duration : range.duration;
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] 音频片段 (%d) start(%lld) duration(%lld) speed(%f)", id++,
                (long long)range.start, (long long)length, speed);
        if (range.duration != range.scale_duration)
            AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] 音频出现变速 %lld -> %lld", (long long)range.duration,
                    (long long)range.scale_duration);
        composition.push_back(
            {range.start, length, range.scale_duration > 0 ? double(length) / range.scale_duration : 1.0});
    }
    self->audio_offset = offset;
    return composition;
}

void switchAudioTrack(producer_avformat self)
{
    const int requested = mlt_properties_get_int(avformat_properties(self), "meta.media.audio_index");
    if (requested != self->audio_index && self->audio_count > 0)
        self->audio_index = std::clamp(requested, 0, self->audio_count - 1);
}

// Rebuilds the reader for a request at f; returns the bytes of output to drop before f.
int64_t prepareAudioComposition(producer_avformat self, int64_t position, bool curve)
{
    mlt_producer producer = &self->parent;
    mlt_profile profile = avformat_profile(self);
    const double fps = mlt_producer_get_fps(producer);
    const int64_t frameTicks = frameTicksOf(profile);
    const int64_t in = mlt_producer_get_in(producer);
    const int64_t tail = int64_t(std::llround(kTailSeconds * kTicks)) / frameTicks * frameTicks;
    const int64_t offset = std::max<int64_t>(std::min(position - in, mlt_producer_get_playtime(producer) - tail), 0);
    const int64_t skipFrames = mlt_sample_calculator_to_now(self->audio_frequency, (position - in) / frameTicks, fps) -
                               mlt_sample_calculator_to_now(self->audio_frequency, offset / frameTicks, fps);
    producer_avformat_audioreader_close(self);
    self->audio_time = offset / kTicks;
    switchAudioTrack(self);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_avformat_prepare_audio_composition offset(%lld)", (long long)offset);
    auto reader = std::make_unique<AssetAudioReader>(self->asset_path, self->audio_index,
                                                     buildComposition(self, offset, curve));
    ++audioReaderCounter;
    const int ret = reader->open();
    if (ret < 0)
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "assetReaderWithAsset failed %d", ret);
    self->audio_reader = std::move(reader);
    self->audio_finished = ret < 0;
    return std::max<int64_t>(skipFrames, 0) * self->audio_channels * self->sample_bytes;
}

double tempoOf(producer_avformat self, const AssetAudioBlock& block, bool curve)
{
    if (!curve)
        return block.speed;
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    return mlt_timeremapping_get_speed_at_original_position(self->time_remapping, block.sourceTime);
}

// Feeds the tempo stage until it holds size bytes, the reader ends or a yield arrives.
void fillTempoStage(producer_avformat self, int size, int64_t skip, bool curve)
{
    const int frameBytes = self->audio_channels * self->sample_bytes;
    while (!self->yield_flag && !self->audio_finished && SoundTouchDataSize(self->sound_touch) < size) {
        AssetAudioBlock block;
        self->audio_reading.exchange(1);
        const bool got = !self->yield_flag && self->audio_reader->read(block);
        self->audio_reading.exchange(0);
        if (!got) {
            self->audio_finished = true;
            break;
        }
        self->audio_time = block.sourceTime / kTicks;
        const double tempo = tempoOf(self, block, curve);
        size_t drop = 0;
        if (skip > 0) {
            // skip counts output bytes; the block is source, which the tempo stage shortens.
            const int64_t source = int64_t(std::llround(double(skip) * tempo)) / frameBytes * frameBytes;
            drop = size_t(std::min<int64_t>(int64_t(block.bytes.size()), source));
            skip -= tempo > 0 ? int64_t(std::llround(double(drop) / tempo)) : skip;
        }
        if (drop < block.bytes.size())
            SoundTouchWrite(self->sound_touch, block.bytes.data() + drop, int(block.bytes.size() - drop), tempo);
    }
}

// The answers of "producer-curvespeed-info".
void answerCurveSpeed(producer_avformat self, int64_t position, int type, void* result)
{
    mlt_slowfast map = self->time_remapping ? self->time_remapping->slowfast : nullptr;
    const int64_t in = mlt_producer_get_in(&self->parent);
    auto orig = [&](double x) { return std::llround(mlt_slowfast_get_original_position(map, x)); };
    auto sf = [&](double x) { return std::llround(mlt_slowfast_get_slowfast_position(map, x)); };
    const int64_t i = orig(double(in));
    switch (type) {
    case 0: *static_cast<int64_t*>(result) = orig(double(in + position)); break;
    case 1: *static_cast<int64_t*>(result) = sf(double(position + i)); break;
    case 2: *static_cast<double*>(result) = mlt_slowfast_get_speed_at_slowfast_position(map, in + position); break;
    case 3: *static_cast<double*>(result) = mlt_slowfast_get_speed_at_original_position(map, position + i); break;
    case 4: *static_cast<int64_t*>(result) = orig(double(in + position)) - i; break;
    case 5: *static_cast<int64_t*>(result) = sf(double(position + i)) - in; break;
    case 6: *static_cast<int64_t*>(result) = orig(double(position)); break;
    case 7: *static_cast<int64_t*>(result) = sf(double(position)); break;
    default: AVF_LOG(TARVO_LOG_LEVEL_INFO, "error - unknown info type..."); break;
    }
}

void answerTimeRemapping(producer_avformat self, int64_t position, int type, void* result)
{
    mlt_timeremapping tr = self->time_remapping;
    const bool failed = mlt_timeremapping_get_error(tr) != 0;
    switch (type) {
    case 0: *static_cast<int64_t*>(result) = failed ? -1 : mlt_timeremapping_get_remapping_position(tr, position); break;
    case 1: *static_cast<int64_t*>(result) = failed ? -1 : mlt_timeremapping_get_original_position(tr, position); break;
    case 2: *static_cast<double*>(result) = mlt_timeremapping_get_speed_at_original_position(tr, position); break;
    case 3: *static_cast<double*>(result) = mlt_timeremapping_get_speed_at_remapping_position(tr, position); break;
    case 4: *static_cast<int*>(result) = mlt_timeremapping_get_segment_index_at_original_position(tr, position); break;
    case 5: *static_cast<int*>(result) = mlt_timeremapping_get_segment_index_at_remapping_position(tr, position); break;
    default: AVF_LOG(TARVO_LOG_LEVEL_INFO, "error - unknown info type..."); break;
    }
}

void onCurveSpeedInfo(mlt_properties, mlt_producer producer, void** args)
{
    producer_avformat self = avformat_of(producer);
    if (!self || !args[0] || !args[1] || !args[2])
        return;
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    answerCurveSpeed(self, *static_cast<int64_t*>(args[0]), *static_cast<int*>(args[1]), args[2]);
}

void onTimeRemappingInfo(mlt_properties, mlt_producer producer, void** args)
{
    producer_avformat self = avformat_of(producer);
    if (!self || !args[0] || !args[1] || !args[2])
        return;
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    answerTimeRemapping(self, *static_cast<int64_t*>(args[0]), *static_cast<int*>(args[1]), args[2]);
}

void markSegmentsDirty(producer_avformat self)
{
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    self->segments_dirty = true;
}

void curveSpeedSet(producer_avformat self, int curve, const char* speed)
{
    mlt_properties properties = avformat_properties(self);
    mlt_events_block(properties, properties);
    mlt_properties_set_int(properties, "is_curve_speed", curve);
    mlt_properties_set(properties, "speed", speed);
    mlt_events_unblock(properties, properties);
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    mlt_timeremapping_reset_speed(self->time_remapping, &self->parent);
    self->segments_dirty = true;
}

void segmentsSet(producer_avformat self, const char* segments)
{
    mlt_properties properties = avformat_properties(self);
    mlt_events_block(properties, properties);
    mlt_properties_set(properties, "segments", segments);
    mlt_events_unblock(properties, properties);
    std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
    mlt_timeremapping_reset_remapping(self->time_remapping, &self->parent);
    if (mlt_timeremapping_get_error(self->time_remapping) != 0) {
        mlt_events_block(properties, properties);
        mlt_properties_set(properties, "segments", "");
        mlt_events_unblock(properties, properties);
    }
    self->segments_dirty = true;
}

void onCurveSpeedSet(mlt_properties, mlt_producer producer, void** args)
{
    if (producer_avformat self = avformat_of(producer))
        curveSpeedSet(self, args[0] ? *static_cast<int*>(args[0]) : 0, static_cast<const char*>(args[1]));
}

void onSegmentsSet(mlt_properties, mlt_producer producer, void** args)
{
    if (producer_avformat self = avformat_of(producer))
        segmentsSet(self, static_cast<const char*>(args[0]));
}

void onPositionInfo(mlt_properties, mlt_producer producer, void** args)
{
    producer_avformat self = avformat_of(producer);
    if (!self || !args[0])
        return;
    mlt_properties properties = avformat_properties(self);
    int64_t position = *static_cast<int64_t*>(args[0]);
    const bool noRemap = args[1] && *static_cast<int*>(args[1]) != 0;
    if (!noRemap && (mlt_properties_get(properties, "speed") || mlt_properties_get(properties, "segments"))) {
        std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
        position = mlt_timeremapping_get_original_position(self->time_remapping, position);
    }
    std::lock_guard<std::mutex> lock(self->video_mutex);
    const AssetSampleIndex* index = self->frameDecoder ? self->frameDecoder->sampleContext() : nullptr;
    if (!index || !index->entry() || index->entry()->ptsTimeScale <= 0)
        return;
    const int64_t pts = std::llround(double(position) * index->entry()->ptsTimeScale / kTicks);
    int stop = 0;
    // stop is the presentation number of the sample found, or where the search ended.
    const int found = index->firstAtOrAfter(pts, &stop);
    if (found < 0) {
        mlt_properties_set_int64(properties, "producer-position-info-ptsUs", 0);
        mlt_properties_set_int(properties, "producer-position-info-sampleIndex", stop);
        return;
    }
    const double seconds = double(index->entry()->records[size_t(found)].pts) / index->entry()->ptsTimeScale;
    mlt_properties_set_int64(properties, "producer-position-info-ptsUs", int64_t(seconds * 1000));
    mlt_properties_set_int(properties, "producer-position-info-sampleIndex", stop);
}

void onPropertyChanged(mlt_properties properties, mlt_producer producer, const char* name)
{
    producer_avformat self = avformat_of(producer);
    if (!self || !name)
        return;
    const std::string key = name;
    if (key == "speed") {
        curveSpeedSet(self, mlt_properties_get_int(properties, "is_curve_speed"), mlt_properties_get(properties, "speed"));
    } else if ((key == "in" || key == "out") && mlt_properties_get_int(properties, "is_curve_speed")) {
        std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
        const int64_t end = mlt_timeremapping_get_original_position(self->time_remapping,
                                                                    mlt_producer_get_out(producer) + 1);
        const int64_t start = mlt_timeremapping_get_original_position(self->time_remapping,
                                                                      mlt_producer_get_in(producer));
        mlt_properties_set_position(properties, "speed_src_length", end - start);
    } else if (key == "segments") {
        segmentsSet(self, mlt_properties_get(properties, "segments"));
    }
    if (key == "in" || key == "out" || key == "length")
        markSegmentsDirty(self);
}

void argumentsTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void** args)
{
    using Listener = void (*)(mlt_properties, mlt_producer, void**);
    reinterpret_cast<Listener>(listener)(owner, reinterpret_cast<mlt_producer>(service), args);
}

} // namespace

void producer_avformat_listen(producer_avformat self)
{
    mlt_properties properties = avformat_properties(self);
    struct
    {
        const char* name;
        void (*listener)(mlt_properties, mlt_producer, void**);
    } const events[] = {
        {"producer-curvespeed-info", onCurveSpeedInfo},     {"producer-curvespeed-set", onCurveSpeedSet},
        {"producer-timeremapping-info", onTimeRemappingInfo}, {"producer-segments-set", onSegmentsSet},
        {"producer-position-info", onPositionInfo},
    };
    for (const auto& event : events) {
        mlt_events_register(properties, event.name, argumentsTransmitter);
        mlt_events_listen(properties, &self->parent, event.name, reinterpret_cast<mlt_listener>(event.listener));
    }
    mlt_events_listen(properties, &self->parent, "property-changed", reinterpret_cast<mlt_listener>(onPropertyChanged));
}

void producer_avformat_audioreader_close(producer_avformat self)
{
    if (self->audio_reader) {
        self->audio_reader.reset();
        --audioReaderCounter;
    }
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_avformat_audioreader_close videoReaderCounter(%d), audioReaderCounter=(%d)",
            videoReaderCounter, audioReaderCounter);
    SoundTouchClose(self->sound_touch);
    self->sound_touch = nullptr;
    self->last_audio_frame = kAvformatUnsetPosition;
}

void producer_avformat_audioreader_mark_finished(producer_avformat self)
{
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_avformat_audioreader_mark_finished------>>>>");
    if (self->audio_reader)
        self->audio_reader->markFinished();
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_avformat_audioreader_mark_finished<<<<------");
}

int producer_get_audio(mlt_frame frame, void** buffer, mlt_audio_format* format, int* frequency, int* channels,
                       int* samples)
{
    auto producer = static_cast<mlt_producer>(mlt_frame_pop_audio(frame));
    producer_avformat self = avformat_of(producer);
    if (!self)
        return 0;
    std::lock_guard<std::mutex> lock(self->audio_mutex);
    mlt_properties properties = avformat_properties(self);
    mlt_properties frame_properties = mlt_frame_properties(frame);
    if (mlt_properties_get(properties, "mix_ratio")) {
        const double mix = mlt_properties_get_double(properties, "mix_ratio");
        mlt_properties_set_double(frame_properties, "audio.mix", mix);
        mlt_properties_set_double(frame_properties, "audio.previous_mix", mix);
    }
    mlt_profile profile = avformat_profile(self);
    const int64_t position = mlt_frame_original_position(frame);
    const int64_t n = int64_t(mlt_profile_frame_for_position(profile, position));
    const int64_t delta = n - self->last_audio_frame;
    const bool curve = mlt_properties_get_int(properties, "is_curve_speed") != 0;
    const bool active = self->audio_index >= 0 && !mlt_properties_get_int(properties, "audio_off");
    int64_t skip = 0;
    if (active && delta != 1 && position <= mlt_producer_get_out(producer) - frameTicksOf(profile))
        skip = prepareAudioComposition(self, position, curve);
    if (active && !self->sound_touch)
        self->sound_touch = SoundTouchNew(self->audio_frequency, self->audio_channels, 1.0);

    const int count = mlt_sample_calculator(self->audio_frequency, n, mlt_producer_get_fps(producer));
    const int size = count * self->audio_channels * self->sample_bytes;
    if (active && self->audio_reader && self->sound_touch)
        fillTempoStage(self, size, skip, curve);
    self->last_audio_frame = n;
    auto* block = static_cast<uint8_t*>(mlt_pool_alloc(std::max(size, 1)));
    std::memset(block, 0, size_t(std::max(size, 1)));
    if (active && self->sound_touch) {
        SoundTouchRead(self->sound_touch, block, size);
        const double volume = mlt_properties_anim_get_double(properties, "volume", position,
                                                             mlt_properties_get_int(properties, "_length"));
        mlt_audio_update_volume(mlt_audio_s16, block, count, self->audio_channels, volume);
    }
    mlt_frame_set_audio(frame, block, mlt_audio_s16, size, mlt_pool_release);
    if (buffer)
        *buffer = block;
    if (format)
        *format = mlt_audio_s16;
    if (frequency)
        *frequency = self->audio_frequency;
    if (channels)
        *channels = self->audio_channels;
    if (samples)
        *samples = count;
    return 0;
}
