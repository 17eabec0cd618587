// The record behind an "avasset" producer and the entry points its video path, audio path and
// event listeners share. The record starts with the engine producer and is allocated by the
// engine's allocator: the core frees the block after the destroy hook has run the record's
// destructor.
#ifndef ENGINE_DECODE_PRODUCERS_PRODUCER_AVFORMAT_RECORD_H
#define ENGINE_DECODE_PRODUCERS_PRODUCER_AVFORMAT_RECORD_H

#include "AssetAudioReader.h"
#include "AssetFrameDecoder.h"
#include "AssetSampleIndex.h"
#include "AssetVolumeLink.h"

#include "SoundTouchContext.h"
#include "gl/glsl_texture.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_timeremapping.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int64_t kAvformatUnsetPosition = 2147483647;
constexpr double kAvformatUnsetTime = -100000.0;

struct producer_avformat_s
{
    struct mlt_producer_s parent;

    std::mutex video_mutex;
    std::mutex audio_mutex;
    std::shared_ptr<AssetSampleIndex> index_context;
    std::vector<std::shared_ptr<tarvo::MOVEntryContext>> data_entries;
    // The file as opened: the resource's path, or the temporary link to it.
    std::string asset_path;
    AssetVolumeLink volume_link;
    int video_count = 0;
    int audio_count = 0;
    int audio_index = -1;
    int video_index = -1;
    std::atomic<int> yield_flag{0};
    std::atomic<int> video_reading{0};
    std::atomic<int> audio_reading{0};
    bool segments_dirty = true;
    std::recursive_mutex time_mutex;
    std::vector<AssetSegment> output_segments;
    int64_t output_duration = 0; // ticks
    int rotation = 0;
    std::unique_ptr<AssetAudioReader> audio_reader;
    std::unique_ptr<AssetFrameDecoder> frameDecoder;
    glsl_texture_s* texture = nullptr;
    // At most two decoded samples, in output order.
    std::deque<std::unique_ptr<AssetVideoSample>> sample_queue;
    mlt_timeremapping time_remapping = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    bool audio_finished = false;
    int64_t audio_offset = 0;
    int64_t last_video_position = kAvformatUnsetPosition;
    int64_t last_audio_frame = kAvformatUnsetPosition;
    SoundTouchContext* sound_touch = nullptr;
    int audio_frequency = AssetAudioReader::kFrequency;
    int audio_channels = AssetAudioReader::kChannels;
    int sample_bytes = AssetAudioReader::kBytesPerSample;
    int bits_per_component = 8;
    double sample_pts = kAvformatUnsetTime;   // seconds
    double original_pts = 0;                  // seconds
    int sample_index = -1;
    double audio_time = kAvformatUnsetTime;   // seconds
    double natural_width = 0;
    double natural_height = 0;
    double decode_width = 0;
    double decode_height = 0;
};
using producer_avformat = producer_avformat_s*;

// Frame decoders and audio readers open in all "avasset" producers; only logged.
extern int videoReaderCounter;
extern int audioReaderCounter;

inline producer_avformat avformat_of(mlt_producer producer)
{
    return producer ? static_cast<producer_avformat>(producer->child) : nullptr;
}

mlt_properties avformat_properties(producer_avformat self);
mlt_profile avformat_profile(producer_avformat self);

// Video path; the callers hold video_mutex.
int producer_get_image(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height,
                       int flags);
void producer_get_first_texture(producer_avformat self, int64_t position);
void producer_avformat_videoreader_close(producer_avformat self);
void opengl_texture_cleanup(producer_avformat self);

// Audio path; the callers hold audio_mutex.
int producer_get_audio(mlt_frame frame, void** buffer, mlt_audio_format* format, int* frequency, int* channels,
                       int* samples);
void producer_avformat_audioreader_close(producer_avformat self);
void producer_avformat_audioreader_mark_finished(producer_avformat self);

// Registers the speed and position events and listens to them and to property changes.
void producer_avformat_listen(producer_avformat self);

#endif
