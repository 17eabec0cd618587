// The "avasset" producer's video path: composition segments from the clip's speed and time
// maps, the frame decoder's (re)start, the two-sample queue and the texture of each image.

#include "AvformatTimeRanges.h"
#include "ProducerAvformatRecord.h"

#include "MltContextWrapper.h"
#include "base/tarvo_log.h"
#include "effects/GlslManager.h"
#include "gl/MltFramebuffer.h"
#include "gl/MltPixelBuffer.h"
#include "effects/lumo_frame_texture.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define AVF_LOG(level, format, ...) TARVO_LOG(level, TARVO_LOG_MODULE_PRODUCER, format, ##__VA_ARGS__)

int videoReaderCounter = 0;

namespace {

constexpr double kTicks = double(AssetFrameDecoder::kTicksPerSecond);
constexpr int kPreviewFlag = 1 << 4;
constexpr int kSeekFlag = 1 << 6;
constexpr int kRestartKeyMargin = 5;
constexpr size_t kQueueCapacity = 2;

int64_t ticksOf(double seconds)
{
    return int64_t(seconds * kTicks);
}

double speedOf(const mlt_speed_range& range)
{
    return range.scale_duration != 0 ? double(range.duration) / double(range.scale_duration) : 1.0;
}

void prepareVideoComposition(producer_avformat self, int64_t position)
{
    mlt_properties properties = avformat_properties(self);
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_avformat_prepare_video_composition offset(%lld)", (long long)position);
    const std::vector<mlt_speed_range> ranges = avformat_time_ranges(self, true, 0);
    int id = 0;
    for (const mlt_speed_range& range : ranges)
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] time_range 打印 处理前 id(%d) start(%f) duraion(%f) scaleDuration(%f) speed(%f)",
                id++, range.start / kTicks, range.duration / kTicks, range.scale_duration / kTicks, speedOf(range));
    std::vector<AssetSegment> segments;
    int64_t target = 0;
    id = 0;
    for (const mlt_speed_range& range : ranges) {
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] time_range 打印 处理首段后 id(%d) start(%f) duraion(%f) scaleDuration(%f) speed(%f)",
                id, range.start / kTicks, range.duration / kTicks, range.scale_duration / kTicks, speedOf(range));
        segments.push_back({range.start, range.duration, target, range.scale_duration});
        target += range.scale_duration;
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] time_range 打印 处理最终 id(%d), start(%f), duraion(%f), scaleDuration(%f)",
                id++, range.start / kTicks, range.duration / kTicks, range.scale_duration / kTicks);
    }
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] time_range 打印 处理最终 in_position(%f), out_position(%f) length(%f) _length(%f)",
            mlt_properties_get_position(properties, "in") / kTicks, mlt_properties_get_position(properties, "out") / kTicks,
            mlt_properties_get_position(properties, "length") / kTicks,
            mlt_properties_get_position(properties, "_length") / kTicks);
    self->output_segments = std::move(segments);
    self->output_duration = target;
    for (size_t i = 0; i < self->output_segments.size(); ++i) {
        const AssetSegment& s = self->output_segments[i];
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "[pav-seg] output_segments(%d), source {%f, %f}, target {%f, %f}", int(i),
                s.sourceStart / kTicks, s.sourceDuration / kTicks, s.targetStart / kTicks, s.targetDuration / kTicks);
    }
    self->segments_dirty = false;
}

struct DecodeSize
{
    double width;
    double height;
};

DecodeSize decodeSizeFor(producer_avformat self, mlt_profile profile)
{
    mlt_properties properties = avformat_properties(self);
    const MltContextWrapper::Size natural{self->natural_width, self->natural_height};
    if (mlt_properties_get_int(properties, "keep_size"))
        return {natural.width, natural.height};
    const int recommended = mlt_properties_get_int(properties, "recommend_decode_size");
    const MltContextWrapper::Size box = recommended
                                            ? MltContextWrapper::Size{double(recommended), double(recommended)}
                                            : MltContextWrapper::Size{double(profile->width), double(profile->height)};
    const MltContextWrapper::Size fitted = MltContextWrapper::sizeThatFitsWithinProfileSizeForInputSize(box, natural);
    return {fitted.width, fitted.height};
}

uint32_t pixelTypeFor(producer_avformat self, mlt_profile profile)
{
    mlt_properties properties = avformat_properties(self);
    const bool forced = mlt_properties_get_int(properties, "force_primary_color") &&
                        mlt_properties_get_int(properties, "meta.media.color_mode");
    // The deep format the converter writes stands for the platform's half-float one.
    if (self->bits_per_component > 8 && (forced || profile->color_depth > 8))
        return kMltPixelFormat_64RGBALE;
    return kMltPixelFormat_32BGRA;
}

void switchVideoTrack(producer_avformat self)
{
    const int requested = mlt_properties_get_int(avformat_properties(self), "meta.media.video_index");
    if (requested == self->video_index || self->video_count < 1)
        return;
    self->video_index = std::clamp(requested, 0, self->video_count - 1);
    self->index_context = AssetSampleIndex::forVideoTrack(self->asset_path, self->video_index);
}

double pts(const std::unique_ptr<AssetVideoSample>& sample)
{
    return sample->pts;
}

// A pooled texture over the picture, with one reference for the caller.
glsl_texture_s* textureOf(std::shared_ptr<MltPixelBuffer> picture)
{
    std::shared_ptr<MltFramebuffer> framebuffer = MltFramebuffer::createWithPixelBuffer(std::move(picture));
    if (!framebuffer)
        return nullptr;
    GlslManager::lock();
    framebuffer->cycleRetainTexture();
    glsl_texture_s* texture = framebuffer->glslTexture();
    texture->used = 1;
    texture->dirty = 0;
    GlslManager::unlock();
    return texture;
}

void applySampling(producer_avformat self, int64_t position)
{
    if (!self->texture || !GlslManager::getCurrentContext())
        return;
    mlt_properties properties = avformat_properties(self);
    const int length = int(mlt_producer_get_length(&self->parent));
    glBindTexture(GL_TEXTURE_2D, self->texture->texture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, float(mlt_properties_anim_get_int(properties, "wrap_s", position, length)));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, float(mlt_properties_anim_get_int(properties, "wrap_t", position, length)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mlt_properties_get_int(properties, "min_filter"));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mlt_properties_get_int(properties, "max_filter"));
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool restartWanted(producer_avformat self, int64_t position, int64_t frameTicks)
{
    if (position < self->last_video_position || !self->frameDecoder || self->frameDecoder->cancelled() ||
        self->segments_dirty)
        return true;
    const AssetSampleIndex* index = self->frameDecoder->sampleContext();
    if (position <= self->last_video_position + frameTicks || !index || index->entry()->ptsTimeScale <= 0)
        return false;
    const int64_t source = AssetFrameDecoder::mapToSource(self->output_segments, position);
    const int64_t pts = std::llround(double(source) * index->entry()->ptsTimeScale / kTicks);
    int distance = 0;
    int keyDistance = 0;
    index->offset(pts, self->frameDecoder->decodingIndex(), &distance, &keyDistance);
    return distance > 0 && keyDistance < distance + kRestartKeyMargin;
}

bool covered(producer_avformat self, int64_t position)
{
    const auto& queue = self->sample_queue;
    if (queue.empty())
        return false;
    if (queue.size() >= 2 && position >= ticksOf(pts(queue.front())) && position < ticksOf(pts(queue.back())))
        return true;
    return pts(queue.front()) >= position / kTicks;
}

void readSamples(producer_avformat self, int64_t position)
{
    bool restarted = false;
    while (!self->yield_flag && !covered(self, position)) {
        std::unique_ptr<AssetVideoSample> sample;
        self->video_reading.exchange(1);
        if (!self->yield_flag) {
            self->frameDecoder->setExpectTime(position);
            sample = self->frameDecoder->copyNextSample();
        }
        self->video_reading.exchange(0);
        if (sample) {
            if (sample->pts <= position / kTicks)
                self->sample_queue.clear();
            else if (self->sample_queue.size() >= kQueueCapacity)
                self->sample_queue.pop_front();
            self->sample_queue.push_back(std::move(sample));
            continue;
        }
        const int status = self->frameDecoder->status();
        if (status != 0)
            AVF_LOG(TARVO_LOG_LEVEL_ERROR,
                    "[avformat] producer_get_image_internal copyNextSampleBuffer position(%lld) return NULL, self->frameDecoder.status(%ld)",
                    (long long)position, long(status));
        if (status != 0 && !restarted && !self->yield_flag) {
            restarted = true;
            self->sample_queue.clear();
            producer_get_first_texture(self, std::max<int64_t>(position, 0));
            continue;
        }
        if (self->sample_queue.size() > 1)
            self->sample_queue.pop_front();
        break;
    }
}

void showHead(producer_avformat self, int64_t position)
{
    if (self->sample_queue.empty()) {
        self->sample_index = -1;
        return;
    }
    const AssetVideoSample& head = *self->sample_queue.front();
    self->sample_pts = head.pts;
    self->original_pts = head.originalPts;
    self->sample_index = head.sampleIndex;
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "获取解码帧 producer_get_image_internal %p, position %lld, request %f, sampleBuffer pts %f, filled %d",
            static_cast<void*>(self), (long long)position, position / kTicks, head.pts, avformat_profile(self)->fill_level);
    if (std::llabs(position - ticksOf(head.pts)) > 2)
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "非精确解码 producer_get_image_internal %p, position %lld, request %f, sampleBuffer pts %f, filled %d",
                static_cast<void*>(self), (long long)position, position / kTicks, head.pts, avformat_profile(self)->fill_level);
    std::shared_ptr<MltPixelBuffer> picture = self->frameDecoder->pixels(head);
    if (!picture)
        return;
    self->texture_width = picture->width();
    self->texture_height = picture->height();
    opengl_texture_cleanup(self);
    self->texture = textureOf(std::move(picture));
    applySampling(self, position);
}

void setTimestamps(producer_avformat self, mlt_frame frame, int64_t position)
{
    mlt_properties frame_properties = mlt_frame_properties(frame);
    mlt_profile profile = avformat_profile(self);
    mlt_properties_set_int64(frame_properties, "relative_timestamp", int64_t(self->original_pts * 1e9));
    int64_t original = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
        original = mlt_timeremapping_get_original_position(self->time_remapping, position);
    }
    const bool onSample = position == mlt_profile_position_for_time(profile, self->sample_pts);
    mlt_properties_set_position(frame_properties, "_base_position",
                                onSample ? mlt_profile_position_for_time(profile, self->original_pts + 1e-7) : original);
    mlt_properties_set_position(frame_properties, "_original_position", original);
    int next = 0;
    double nextSeconds = 0;
    int64_t nextNs = 0;
    if (self->frameDecoder && self->frameDecoder->nextSampleInfo(position, &next, &nextSeconds))
        nextNs = int64_t(nextSeconds * 1e9);
    mlt_properties_set_int64(frame_properties, "relative_timestamp_preload", nextNs);
}

} // namespace

void producer_avformat_videoreader_close(producer_avformat self)
{
    if (self->frameDecoder) {
        self->frameDecoder->stopSession();
        self->frameDecoder.reset();
        --videoReaderCounter;
    }
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_avformat_videoreader_close videoReaderCounter(%d), audioReaderCounter=(%d)",
            videoReaderCounter, audioReaderCounter);
    self->sample_queue.clear();
}

void opengl_texture_cleanup(producer_avformat self)
{
    GlslManager::release_texture(self->texture);
    self->texture = nullptr;
}

void producer_get_first_texture(producer_avformat self, int64_t position)
{
    mlt_properties properties = avformat_properties(self);
    mlt_profile profile = avformat_profile(self);
    const int forcePrimary = mlt_properties_get_int(properties, "force_primary_color");
    const int outputColorspace = mlt_properties_get_int(properties, "output_colorspace");
    const int64_t out = mlt_producer_get_out(&self->parent);
    producer_avformat_videoreader_close(self);
    switchVideoTrack(self);
    {
        std::lock_guard<std::recursive_mutex> lock(self->time_mutex);
        if (self->segments_dirty)
            prepareVideoComposition(self, position);
    }
    self->sample_pts = -INFINITY;
    const DecodeSize size = decodeSizeFor(self, profile);
    auto decoder = std::make_unique<AssetFrameDecoder>(self->asset_path, self->video_index, self->index_context,
                                                       self->output_segments);
    decoder->setMaxWidth(int(std::max(size.width, size.height)));
    decoder->setPixelType(pixelTypeFor(self, profile));
    decoder->setTimeRange(position, std::max<int64_t>(out - position + 1, 0));
    decoder->setExpectTime(position);
    decoder->setExplicitTarget(!profile->is_preview);
    decoder->setExpectColorspace(outputColorspace ? outputColorspace : profile->colorspace);
    decoder->setKeepOriginalColorspace(forcePrimary && !outputColorspace);
    self->frameDecoder = std::move(decoder);
    ++videoReaderCounter;
    AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_get_first_texture after producer_avformat_videoreader_seek");
    self->frameDecoder->startSession();
    self->video_reading.exchange(1);
    std::unique_ptr<AssetVideoSample> sample;
    if (!self->yield_flag)
        sample = self->frameDecoder->copyNextSample();
    self->video_reading.exchange(0);
    if (sample) {
        self->sample_pts = sample->pts;
        self->last_video_position = position;
        self->sample_queue.push_back(std::move(sample));
    }
}

int producer_get_image(mlt_frame frame, uint8_t** image, mlt_image_format* format, int* width, int* height, int flags)
{
    auto producer = static_cast<mlt_producer>(mlt_frame_pop_service(frame));
    producer_avformat self = avformat_of(producer);
    mlt_properties frame_properties = mlt_frame_properties(frame);
    if (!self || self->yield_flag) {
        mlt_properties_set_int(frame_properties, "flag", 1);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->video_mutex);
    mlt_profile profile = avformat_profile(self);
    const int64_t frameTicks = std::max<int64_t>(int64_t(mlt_profile_speed(profile)), 1);
    const int64_t original = mlt_frame_original_position(frame);
    const int64_t position = int64_t(mlt_profile_frame_for_position(profile, original)) * frameTicks;
    AVF_LOG(TARVO_LOG_LEVEL_INFO,
            "--->get_image_internal frame_position %lld,original %lld,position %lld,writable 0x%08X,preview %d,filled %d,seek %d",
            (long long)mlt_frame_get_position(frame), (long long)original, (long long)position, unsigned(flags),
            (flags & kPreviewFlag) != 0, profile->fill_level, (flags & kSeekFlag) != 0);
    if (restartWanted(self, position, frameTicks)) {
        self->sample_queue.clear();
        producer_get_first_texture(self, std::max<int64_t>(position, 0));
        AVF_LOG(TARVO_LOG_LEVEL_INFO, "producer_get_image_internal producer_get_first_texture seek_position %lld ",
                (long long)position);
    }
    if (self->frameDecoder)
        readSamples(self, position);
    if (self->frameDecoder)
        showHead(self, position);
    self->last_video_position = position;

    const bool turned = !self->texture && (self->rotation == 90 || self->rotation == 270);
    const int outWidth = turned ? self->texture_height : self->texture_width;
    const int outHeight = turned ? self->texture_width : self->texture_height;
    if (image)
        *image = reinterpret_cast<uint8_t*>(self->texture);
    if (format)
        *format = mlt_image_glsl;
    if (width)
        *width = outWidth;
    if (height)
        *height = outHeight;
    lumo_frame_set_texture(frame, self->texture, "lumo_texture");
    mlt_properties_set_data(frame_properties, "image", self->texture, 0, nullptr, nullptr);

    mlt_properties properties = avformat_properties(self);
    mlt_properties_set_double(frame_properties, "aspect_ratio", mlt_properties_get_double(properties, "aspect_ratio"));
    mlt_properties_set_int(frame_properties, "colorspace",
                           self->frameDecoder ? self->frameDecoder->outputColorspace() : profile->colorspace);
    mlt_properties_set_int(frame_properties, "meta.media.width", outWidth);
    mlt_properties_set_int(frame_properties, "meta.media.height", outHeight);
    setTimestamps(self, frame, position);
    AVF_LOG(TARVO_LOG_LEVEL_INFO,
            "<---get_image_internal frame_position %lld,original %lld,position %lld,writable 0x%08X,preview %d,filled %d,seek %d,gtex %p",
            (long long)mlt_frame_get_position(frame), (long long)original, (long long)position, unsigned(flags),
            (flags & kPreviewFlag) != 0, profile->fill_level, (flags & kSeekFlag) != 0, static_cast<void*>(self->texture));
    return 0;
}
