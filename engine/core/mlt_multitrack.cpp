/*
 * mlt_multitrack.cpp -- the tracks of a tractor: track records, the per-track frame, the
 * length of the longest track, purging tracks the play head has left, and edit points.
 */
#include "mlt_multitrack.h"

#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_playlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Track slots are added this many at a time.
constexpr int kGrowBy = 10;

// "eof" of a track once there are several: past its end it yields blank frames.
constexpr int kEndContinue = 2;

// The value carried by the purge of a track the play head has passed.
constexpr int kPurgeValue = 3;

// The decoder cache that must hold at least one entry per track.
constexpr const char *kDecoderCache = "producer_avformat";

mlt_properties bagOf(mlt_multitrack self)
{
    return &self->parent.parent.parent;
}

mlt_multitrack multitrackOf(mlt_producer producer)
{
    return static_cast<mlt_multitrack>(producer->child);
}

void onTrackChanged(mlt_properties, mlt_multitrack self)
{
    mlt_multitrack_refresh(self);
}

// Makes room for slots 0 to needed - 1; false when memory runs out.
bool reserveSlots(mlt_multitrack self, int needed)
{
    if (needed <= self->size)
        return true;
    const int size = needed - 1 + kGrowBy;
    auto list = static_cast<mlt_track *>(std::realloc(self->list, sizeof(mlt_track) * static_cast<size_t>(size)));
    if (!list)
        return false;
    std::fill(list + self->size, list + size, nullptr);
    self->list = list;
    self->size = size;
    return true;
}

// Lets go of what a track record holds; the record itself stays.
void releaseTrack(mlt_track track)
{
    if (!track)
        return;
    mlt_event_close(track->event);
    mlt_producer_close(track->producer);
    track->event = nullptr;
    track->producer = nullptr;
}

// Fills a record with producer: a reference on it and on the listener that refreshes the
// multitrack when the producer changes.
void holdTrack(mlt_multitrack self, mlt_track track, mlt_producer producer)
{
    mlt_properties_inc_ref(mlt_producer_properties(producer));
    track->producer = producer;
    track->event = mlt_events_listen(mlt_producer_properties(producer), self, "producer-changed",
                                     reinterpret_cast<mlt_listener>(onTrackChanged));
    mlt_event_inc_ref(track->event);
}

// The decoder cache must be able to keep one decoder open per track.
void fitDecoderCache(mlt_multitrack self)
{
    mlt_service service = mlt_multitrack_service(self);
    if (mlt_service_cache_get_size(service, kDecoderCache) < self->count)
        mlt_service_cache_set_size(service, kDecoderCache, self->count + 1);
}

int trackFrame(mlt_producer parent, mlt_frame *frame, int index)
{
    mlt_multitrack self = multitrackOf(parent);
    mlt_producer track = mlt_multitrack_track(self, index);
    if (!track) {
        *frame = mlt_frame_init(mlt_producer_service(parent));
        mlt_frame_set_position(*frame, mlt_producer_position(parent));
        if (index >= self->count) {
            mlt_properties_set_int(mlt_frame_properties(*frame), "last_track", 1);
            mlt_producer_prepare_next(parent);
        }
        return 0;
    }
    const double speed = mlt_producer_get_speed(parent);
    mlt_producer_seek(track, mlt_producer_frame(parent));
    mlt_producer_set_speed(track, speed);
    mlt_service_get_frame(mlt_producer_service(track), frame, 0);
    mlt_properties properties = mlt_frame_properties(*frame);
    mlt_properties_set_double(properties, "_speed", speed);
    mlt_frame_set_position(*frame, mlt_producer_position(parent));
    mlt_properties_set_int(properties, "hide",
                           mlt_properties_get_int(mlt_producer_properties(mlt_producer_cut_parent(track)), "hide"));
    return 0;
}

// Notifications reach every track, in order.
void notifyTracks(mlt_service service, mlt_service_event event, void *value, void *other)
{
    mlt_multitrack self = multitrackOf(reinterpret_cast<mlt_producer>(service));
    for (int index = 0; index < self->count; ++index)
        if (mlt_producer track = mlt_multitrack_track(self, index))
            mlt_service_chain_notify(mlt_producer_service(track), event, value, other);
}

void closeTracks(mlt_producer parent)
{
    mlt_multitrack self = multitrackOf(parent);
    for (int index = 0; index < self->size; ++index) {
        releaseTrack(self->list[index]);
        std::free(self->list[index]);
    }
    std::free(self->list);
    self->list = nullptr;
    self->size = 0;
    self->count = 0;
}

// Where each clip of a track begins and where the track ends.
void collectEditPoints(mlt_producer track, std::vector<mlt_position> &points)
{
    auto playlist = static_cast<mlt_playlist>(
        mlt_properties_get_data(mlt_producer_properties(track), "playlist", nullptr));
    if (playlist) {
        for (int clip = 0; clip < mlt_playlist_count(playlist); ++clip)
            points.push_back(mlt_playlist_clip_start(playlist, clip));
    } else {
        points.push_back(0);
    }
    points.push_back(mlt_producer_get_out(track) + 1);
}

std::vector<mlt_position> editPoints(mlt_multitrack self)
{
    std::vector<mlt_position> points;
    for (int index = 0; index < self->count; ++index)
        if (mlt_producer track = mlt_multitrack_track(self, index))
            collectEditPoints(track, points);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// The interval [p_j, p_j+1) among the first n - 2 that holds position; n - 2 when none does.
long currentInterval(const std::vector<mlt_position> &points, mlt_position position)
{
    const long count = static_cast<long>(points.size());
    if (count < 3)
        return 0;
    for (long index = 0; index < count - 2; ++index)
        if (points[index] <= position && position < points[index + 1])
            return index;
    return count - 2;
}

} // namespace

extern "C" {

mlt_multitrack mlt_multitrack_init(void)
{
    auto self = static_cast<mlt_multitrack>(mlt_zero_alloc(sizeof(struct mlt_multitrack_s)));
    if (!self)
        return nullptr;
    mlt_producer producer = &self->parent;
    if (mlt_producer_init(producer, self) != 0) {
        std::free(self);
        return nullptr;
    }
    producer->get_frame = trackFrame;
    producer->close = closeTracks;
    producer->parent.chain_notify = notifyTracks;
    mlt_properties properties = bagOf(self);
    mlt_properties_set_data(properties, "multitrack", self, 0, nullptr, nullptr);
    mlt_properties_set(properties, "log_id", "multitrack");
    mlt_properties_set(properties, "resource", "<multitrack>");
    mlt_properties_set_int(properties, "in", 0);
    mlt_properties_set_int(properties, "out", -1);
    mlt_properties_set_int(properties, "length", 0);
    return self;
}

mlt_producer mlt_multitrack_producer(mlt_multitrack self)
{
    return self ? &self->parent : nullptr;
}

mlt_service mlt_multitrack_service(mlt_multitrack self)
{
    return self ? &self->parent.parent : nullptr;
}

mlt_properties mlt_multitrack_properties(mlt_multitrack self)
{
    return self ? bagOf(self) : nullptr;
}

void mlt_multitrack_close(mlt_multitrack self)
{
    if (self)
        mlt_producer_close(&self->parent);
}

int mlt_multitrack_connect(mlt_multitrack self, mlt_producer producer, int track)
{
    if (!self || !producer || track < 0 || !reserveSlots(self, track + 1))
        return -1;
    mlt_track &slot = self->list[track];
    mlt_track fresh = nullptr;
    if (!slot && !(fresh = static_cast<mlt_track>(std::calloc(1, sizeof(struct mlt_track_s)))))
        return -1;
    const int error = mlt_service_connect_producer(mlt_multitrack_service(self), mlt_producer_service(producer), track);
    if (error != 0) {
        std::free(fresh);
        return error;
    }
    if (fresh)
        slot = fresh;
    else
        releaseTrack(slot);
    holdTrack(self, slot, producer);
    if (track >= self->count) {
        self->count = track + 1;
        mlt_service service = mlt_multitrack_service(self);
        if (track >= mlt_service_cache_get_size(service, kDecoderCache))
            mlt_service_cache_set_size(service, kDecoderCache, self->count + 1);
    }
    mlt_multitrack_refresh(self);
    return 0;
}

int mlt_multitrack_insert(mlt_multitrack self, mlt_producer producer, int track)
{
    if (!self || !producer || track < 0)
        return -1;
    if (track >= self->count)
        return mlt_multitrack_connect(self, producer, track);
    auto record = static_cast<mlt_track>(std::calloc(1, sizeof(struct mlt_track_s)));
    if (!record || !reserveSlots(self, self->count + 1)) {
        std::free(record);
        return -1;
    }
    const int error = mlt_service_insert_producer(mlt_multitrack_service(self), mlt_producer_service(producer), track);
    if (error != 0) {
        std::free(record);
        return error;
    }
    std::memmove(self->list + track + 1, self->list + track, sizeof(mlt_track) * static_cast<size_t>(self->count - track));
    self->list[track] = record;
    holdTrack(self, record, producer);
    ++self->count;
    fitDecoderCache(self);
    mlt_multitrack_refresh(self);
    return 0;
}

int mlt_multitrack_disconnect(mlt_multitrack self, int track)
{
    if (!self || track < 0 || track >= self->count)
        return -1;
    const int error = mlt_service_disconnect_producer(mlt_multitrack_service(self), track);
    if (error != 0)
        return error;
    releaseTrack(self->list[track]);
    std::free(self->list[track]);
    std::memmove(self->list + track, self->list + track + 1,
                 sizeof(mlt_track) * static_cast<size_t>(self->count - track - 1));
    self->list[--self->count] = nullptr;
    mlt_multitrack_refresh(self);
    return 0;
}

int mlt_multitrack_count(mlt_multitrack self)
{
    return self ? self->count : 0;
}

mlt_producer mlt_multitrack_track(mlt_multitrack self, int track)
{
    if (!self || track < 0 || track >= self->count || !self->list[track])
        return nullptr;
    return self->list[track]->producer;
}

void mlt_multitrack_refresh(mlt_multitrack self)
{
    if (!self)
        return;
    mlt_position length = 0;
    for (int index = 0; index < self->count; ++index) {
        mlt_producer track = mlt_multitrack_track(self, index);
        if (!track)
            continue;
        length = std::max(length, mlt_producer_get_playtime(track));
        mlt_properties trackProperties = mlt_producer_properties(track);
        if (self->count > 1 && mlt_properties_get_int(trackProperties, "eof") != kEndContinue)
            mlt_properties_set_int(trackProperties, "eof", kEndContinue);
    }
    // One "producer-changed" per refresh: "out" is written quietly, "length" announces both.
    mlt_properties properties = bagOf(self);
    mlt_events_block(properties, self);
    mlt_properties_set_position(properties, "out", length - 1);
    mlt_events_unblock(properties, self);
    mlt_properties_set_position(properties, "length", length);
}

void mlt_multitrack_surpass_purge(mlt_multitrack self, mlt_position position)
{
    if (!self)
        return;
    for (int index = 0; index < self->count; ++index) {
        mlt_producer track = mlt_multitrack_track(self, index);
        if (!track)
            continue;
        mlt_properties properties = mlt_producer_properties(track);
        const bool active = mlt_properties_get_int(properties, "_active") != 0;
        const bool ended = mlt_producer_get_out(track) < position;
        if (active && ended) {
            mlt_properties_set_int(properties, "_active", 0);
            int value = kPurgeValue;
            mlt_service_chain_notify(mlt_producer_service(track), mlt_service_purge_event, &value, nullptr);
        } else if (!active && !ended) {
            mlt_properties_set_int(properties, "_active", 1);
        }
    }
}

mlt_position mlt_multitrack_clip(mlt_multitrack self, mlt_whence whence, int index)
{
    if (!self)
        return 0;
    const std::vector<mlt_position> points = editPoints(self);
    if (points.empty())
        return 0;
    const long last = static_cast<long>(points.size()) - 1;
    long pick = 0;
    switch (whence) {
    case mlt_whence_relative_start:
        pick = index;
        break;
    case mlt_whence_relative_end:
        pick = last - index;
        break;
    case mlt_whence_relative_current:
        pick = currentInterval(points, mlt_producer_position(&self->parent)) + index;
        break;
    default:
        return 0;
    }
    return points[static_cast<size_t>(std::clamp(pick, 0L, last))];
}

} // extern "C"
