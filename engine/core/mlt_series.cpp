/*
 * mlt_series.cpp -- a series: the clips of one track on parallel lanes, edited under a
 * read-write lock, mixed two lanes at a time under the transition between them, with a
 * look-ahead that prepares the next clip and purges the ones that fell out of use.
 */
#include "mlt_series.h"

#include "mlt_events.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_transition.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <shared_mutex>

namespace {

// Bit of the image request's hint word set on the first frame after a seek.
constexpr int kSeekHint = 64;
// The int argument of the notifications sent to clips, and of the purge of a transition.
constexpr int kClipNotification = 1;
constexpr int kTransitionPurge = 3;

struct SeriesLocks
{
    // Editing takes it exclusively; frame production, image requests, queries and chain
    // notifications share it.
    std::shared_mutex edit;
    // Render threads run the image step at the same time, all under the shared lock: this one
    // keeps their updates of the look-ahead state and of the held transition apart.
    std::mutex playback;
};

SeriesLocks *locksOf(mlt_series self)
{
    return static_cast<SeriesLocks *>(self->lock);
}

mlt_properties bagOf(mlt_series self)
{
    return &self->parent.parent.parent;
}

mlt_series seriesOf(mlt_producer producer)
{
    // A series record starts with its producer.
    return reinterpret_cast<mlt_series>(producer);
}

bool usable(mlt_series self)
{
    return self && self->parallel && self->lock;
}

template <typename Result, typename Body>
Result underRead(mlt_series self, Result refused, Body &&body)
{
    if (!usable(self))
        return refused;
    std::shared_lock guard(locksOf(self)->edit);
    return body(self->parallel);
}

template <typename Result, typename Body>
Result underWrite(mlt_series self, Result refused, Body &&body)
{
    if (!usable(self))
        return refused;
    std::unique_lock guard(locksOf(self)->edit);
    return body(self->parallel);
}

bool isMultitrack(mlt_parallel parallel)
{
    return parallel->policy == MLT_PARALLEL_POLICY_MULTITRACK;
}

// --- mirroring the container ---------------------------------------------------------------

void onLanesChanged(mlt_properties lanes, mlt_series self)
{
    mlt_properties properties = bagOf(self);
    mlt_events_block(properties, self);
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", mlt_properties_get_position(lanes, "out"));
    mlt_events_unblock(properties, self);
    mlt_properties_set_position(properties, "length", mlt_properties_get_position(lanes, "length"));
}

// --- frame production ----------------------------------------------------------------------

struct ActiveTransition
{
    mlt_transition transition = nullptr;
    mlt_position start = 0;
    mlt_position length = 0;
    bool leadsOut = false; // the transition of the located clip itself, not of the one before
};

// The transition of the clip before while p lies before its end, else the located clip's own
// transition while p lies inside it.
ActiveTransition activeTransition(mlt_parallel parallel, int clip, mlt_position p)
{
    mlt_parallel_entry previous = mlt_parallel_track(parallel, clip - 1);
    if (previous && previous->transition && p < previous->transition_in + previous->transition_length)
        return {previous->transition, previous->transition_in, previous->transition_length, false};
    mlt_parallel_entry current = mlt_parallel_track(parallel, clip);
    if (current && current->transition && p >= current->transition_in &&
        p < current->transition_in + current->transition_length)
        return {current->transition, current->transition_in, current->transition_length, true};
    return {};
}

mlt_frame laneFrame(mlt_parallel parallel, int lane)
{
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_parallel_service(parallel), &frame, lane);
    return frame;
}

void closeFrame(void *frame)
{
    mlt_frame_close(static_cast<mlt_frame>(frame));
}

// From the middle of a transition the sound is that of the b frame.
int passBAudio(mlt_frame a, void **buffer, mlt_audio_format *format, int *frequency, int *channels, int *samples)
{
    auto b = static_cast<mlt_frame>(mlt_frame_pop_audio(a));
    return mlt_frame_get_audio(b, buffer, format, frequency, channels, samples);
}

// Ties the b frame and the transition to the a frame, which carries the result.
void pairUnderTransition(mlt_frame a, mlt_frame b, const ActiveTransition &active, mlt_position p)
{
    mlt_transition transition = active.transition;
    mlt_properties_inc_ref(mlt_transition_properties(transition));
    mlt_deque_push_back(mlt_frame_service_stack(a), transition);
    mlt_frame_set_tractor_frame(b, a);
    if (active.leadsOut && p >= (2 * active.start + active.length) / 2) {
        mlt_frame_push_audio(a, b);
        mlt_frame_push_audio(a, reinterpret_cast<void *>(passBAudio));
    }
    mlt_properties_set_data(mlt_frame_properties(a), "_b_frame", b, 0, closeFrame, nullptr);
}

// A frame marked by a blend-mode filter is processed once more by that filter.
void blendStep(mlt_frame frame)
{
    if (!frame)
        return;
    auto filter = static_cast<mlt_filter>(mlt_properties_get_data(mlt_frame_properties(frame), "blend_filter", nullptr));
    if (filter)
        mlt_filter_process(filter, frame);
}

int seriesImage(mlt_frame frame, uint8_t **buffer, mlt_image_format *format, int *width, int *height,
                int writable);

// Assembles the frame at p under the read lock; returns the frame and the transition used.
mlt_frame assembleFrame(mlt_series self, mlt_position p, double speed, mlt_transition *used)
{
    mlt_parallel parallel = self->parallel;
    mlt_producer lanes = mlt_parallel_producer(parallel);
    mlt_producer_seek(lanes, p);
    mlt_producer_set_speed(lanes, speed);
    mlt_position offset = p;
    int clip = 0;
    mlt_position end = 0;
    mlt_parallel_locate(parallel, &offset, &clip, &end);

    const ActiveTransition active = activeTransition(parallel, clip, p);
    if (active.transition)
        mlt_transition_set_in_and_out(active.transition, active.start, active.start + active.length - 1);
    mlt_frame a = laneFrame(parallel, clip);
    mlt_frame b = active.transition ? laneFrame(parallel, clip + 1) : nullptr;
    if (a && b) {
        pairUnderTransition(a, b, active, p);
    } else {
        mlt_frame_close(b);
        b = nullptr;
    }
    if (!isMultitrack(parallel) && mlt_service_filter_count(mlt_parallel_service(parallel)) > 0) {
        blendStep(a);
        blendStep(b);
    }
    *used = nullptr;
    if (active.transition && a && b) {
        mlt_transition_process(active.transition, a, b);
        *used = active.transition;
    }
    return a;
}

int seriesGetFrame(mlt_producer producer, mlt_frame *frame, int)
{
    mlt_series self = seriesOf(producer);
    const mlt_position p = mlt_producer_frame(producer);
    mlt_frame result = nullptr;
    {
        std::shared_lock guard(locksOf(self)->edit);
        mlt_transition used = nullptr;
        result = assembleFrame(self, p, mlt_producer_get_speed(producer), &used);
        if (result) {
            mlt_frame_push_service(result, used);
            mlt_frame_push_service(result, self);
            mlt_frame_push_get_image(result, seriesImage);
        }
    }
    if (!result)
        result = mlt_frame_init(mlt_producer_service(producer));
    mlt_frame_set_position(result, p);
    mlt_producer_prepare_next(producer);
    *frame = result;
    return 0;
}

void seriesPostproc(mlt_producer producer, mlt_frame frame)
{
    mlt_series self = seriesOf(producer);
    if (self->parallel && isMultitrack(self->parallel))
        blendStep(frame);
}

// --- the image step: look-ahead and the held transition -----------------------------------

void notifyClip(mlt_parallel parallel, int clip, mlt_service_event event)
{
    int value = kClipNotification;
    if (mlt_producer producer = mlt_parallel_track_producer(parallel, clip))
        mlt_service_chain_notify(mlt_producer_service(producer), event, &value, nullptr);
}

// The index of a remembered clip; the pointer is only compared, never followed, since the clip
// may be gone.
int rememberedClip(mlt_series self, const char *name)
{
    auto producer = static_cast<mlt_producer>(mlt_properties_get_data(bagOf(self), name, nullptr));
    return producer ? mlt_parallel_producer_at_track(self->parallel, producer) : -1;
}

void remember(mlt_series self, const char *name, int clip)
{
    mlt_producer producer = mlt_parallel_track_producer(self->parallel, clip);
    mlt_properties_set_data(bagOf(self), name, producer, 0, nullptr, nullptr);
}

// Shown clip c: purges the clips that are neither current nor next and, unless this is a seek,
// gets the clip after c ready.
void lookAhead(mlt_series self, int c, bool seek)
{
    mlt_parallel parallel = self->parallel;
    const int b = rememberedClip(self, "prev_producer");
    const int d = rememberedClip(self, "next_producer");
    const int count = mlt_parallel_count(parallel);
    const bool preparing = !seek && self->prepare;
    const int g = preparing && count >= 2 ? (c + 1) % count : -1;
    if (b == c && (g == -1 || d == g))
        return;
    const auto unused = [&](int clip) { return clip != -1 && clip != c && clip != g; };
    if (unused(b))
        notifyClip(parallel, b, mlt_service_purge_event);
    if (unused(d) && d != b)
        notifyClip(parallel, d, mlt_service_purge_event);
    if (g != -1 && g != c && g != b && g != d) {
        remember(self, "next_producer", g);
        notifyClip(parallel, g, mlt_service_prepare_event);
    } else if (g != -1 && b == g) {
        // The clip just left is the next one again: it starts over instead.
        remember(self, "next_producer", g);
        notifyClip(parallel, g, mlt_service_reset_event);
    }
    remember(self, "prev_producer", c);
}

// Keeps the transition of the frame being shown and lets the previous one go.
void holdTransition(mlt_series self, mlt_transition transition)
{
    mlt_service current = transition ? mlt_transition_service(transition) : nullptr;
    if (self->transition && self->transition != current) {
        int value = kTransitionPurge;
        mlt_service_chain_notify(self->transition, mlt_service_purge_event, &value, nullptr);
        mlt_service_close(self->transition);
        self->transition = nullptr;
    }
    if (current && current != self->transition) {
        mlt_properties_inc_ref(mlt_service_properties(current));
        self->transition = current;
    }
}

int seriesImage(mlt_frame frame, uint8_t **buffer, mlt_image_format *format, int *width, int *height,
                int writable)
{
    auto self = static_cast<mlt_series>(mlt_frame_pop_service(frame));
    auto transition = static_cast<mlt_transition>(mlt_frame_pop_service(frame));
    if (usable(self)) {
        std::shared_lock guard(locksOf(self)->edit);
        std::lock_guard playback(locksOf(self)->playback);
        const int clip = mlt_parallel_producer_at_track(self->parallel, mlt_frame_get_original_producer(frame));
        if (clip >= 0)
            lookAhead(self, clip, (writable & kSeekHint) != 0);
        holdTransition(self, transition);
    }
    return mlt_frame_get_image(frame, buffer, format, width, height, writable);
}

// --- notifications and destruction ---------------------------------------------------------

void seriesChainNotify(mlt_producer producer, mlt_service_event event, void *value, void *other)
{
    mlt_series self = seriesOf(producer);
    if (!usable(self))
        return;
    std::shared_lock guard(locksOf(self)->edit);
    if (event == mlt_service_purge_event) {
        {
            std::lock_guard playback(locksOf(self)->playback);
            if (self->transition)
                mlt_service_chain_notify(self->transition, event, value, other);
        }
        mlt_properties_set_int(bagOf(self), "prev_clip", -1);
        mlt_properties_set_int(bagOf(self), "next_clip", -1);
    }
    mlt_service_chain_notify(mlt_parallel_service(self->parallel), event, value, other);
}

void destroySeries(mlt_producer producer)
{
    mlt_series self = seriesOf(producer);
    if (self->parallel) {
        // Someone else may still hold the container: it must not call back into a dead series.
        mlt_events_disconnect(mlt_parallel_properties(self->parallel), self);
        mlt_parallel_close(self->parallel);
        self->parallel = nullptr;
    }
    mlt_service_close(self->transition);
    self->transition = nullptr;
    delete locksOf(self);
    self->lock = nullptr;
}

void setDefaults(mlt_series self)
{
    mlt_properties properties = bagOf(self);
    mlt_properties_set(properties, "resource", "<series>");
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", -1);
    mlt_properties_set_position(properties, "length", 0);
    mlt_properties_set_int(properties, "prev_clip", -1);
    mlt_properties_set_int(properties, "next_clip", -1);
    mlt_properties_set_data(properties, "series", self, 0, nullptr, nullptr);
}

} // namespace

extern "C" {

mlt_series mlt_series_new(int policy)
{
    auto self = static_cast<mlt_series>(mlt_zero_alloc(sizeof(struct mlt_series_s)));
    if (!self)
        return nullptr;
    return mlt_series_init(self, policy) == 0 ? self : nullptr;
}

int mlt_series_init(mlt_series self, int policy)
{
    if (!self)
        return 1;
    const int error = mlt_producer_init(&self->parent, self);
    if (error != 0) {
        std::free(self); // a failed init leaves no bag behind to own the block
        return error;
    }
    self->parallel = nullptr;
    self->transition = nullptr;
    self->prepare = 0;
    mlt_producer producer = &self->parent;
    producer->close = destroySeries;
    self->lock = new (std::nothrow) SeriesLocks;
    self->parallel = mlt_parallel_new(policy);
    if (!self->lock || !self->parallel) {
        mlt_producer_close(producer); // runs destroySeries and frees the block
        return 1;
    }
    setDefaults(self);
    producer->get_frame = seriesGetFrame;
    producer->postproc = seriesPostproc;
    producer->chain_notify = seriesChainNotify;
    mlt_events_listen(mlt_parallel_properties(self->parallel), self, "producer-changed",
                      reinterpret_cast<mlt_listener>(onLanesChanged));
    return 0;
}

void mlt_series_close(mlt_series self)
{
    if (self)
        mlt_producer_close(&self->parent);
}

mlt_producer mlt_series_producer(mlt_series self)
{
    return self ? &self->parent : nullptr;
}

mlt_service mlt_series_service(mlt_series self)
{
    return self ? &self->parent.parent : nullptr;
}

mlt_properties mlt_series_properties(mlt_series self)
{
    return self ? bagOf(self) : nullptr;
}

int mlt_series_set_prepare(mlt_series self, int prepare)
{
    if (!usable(self))
        return -1;
    self->prepare = prepare;
    return 0;
}

int mlt_series_set_policy(mlt_series self, int policy)
{
    return usable(self) ? mlt_parallel_set_policy(self->parallel, policy) : -1;
}

int mlt_series_count(mlt_series self)
{
    return usable(self) ? mlt_parallel_count(self->parallel) : -1;
}

int mlt_series_print(mlt_series self)
{
    if (!usable(self))
        return -1;
    mlt_parallel_print(self->parallel);
    return 0;
}

int mlt_series_connect_with_blank(mlt_series self, mlt_producer producer, mlt_position blank_before,
                                  mlt_position blank_after)
{
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        if (isMultitrack(parallel))
            return mlt_parallel_multitrack_connect(parallel, producer, blank_before);
        const int result =
            mlt_parallel_connect_with_blank(parallel, producer, parallel->count, blank_before, blank_after);
        return result == 0 ? 0 : -1;
    });
}

int mlt_series_append(mlt_series self, mlt_producer producer)
{
    return mlt_series_connect_with_blank(self, producer, 0, 0);
}

int mlt_series_insert(mlt_series self, mlt_producer producer, int clip)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) { return mlt_parallel_insert(parallel, producer, clip); });
}

int mlt_series_replace(mlt_series self, mlt_producer producer, int clip)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1,
                      [&](mlt_parallel parallel) { return mlt_parallel_replace(parallel, producer, clip); });
}

int mlt_series_blank_clip(mlt_series self, int clip, mlt_position blank_before, mlt_position blank_after)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_blank_clip(parallel, clip, blank_before, blank_after);
    });
}

int mlt_series_remove(mlt_series self, int clip)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) { return mlt_parallel_disconnect(parallel, clip); });
}

int mlt_series_position_remove(mlt_series self, mlt_position position)
{
    if (position < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_disconnect_with_position(parallel, position);
    });
}

int mlt_series_move(mlt_series self, int from, int to)
{
    if (from < 0 || to < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) { return mlt_parallel_move(parallel, from, to); });
}

int mlt_series_repeat_clip(mlt_series self, int clip, int count)
{
    if (clip < 0 || count < 1)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) { return mlt_parallel_repeat(parallel, clip, count); });
}

int mlt_series_clear(mlt_series self)
{
    return underWrite(self, -1, [](mlt_parallel parallel) { return mlt_parallel_clear(parallel); });
}

int mlt_series_refesh_clip(mlt_series self, int clip)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [](mlt_parallel parallel) { return mlt_parallel_refresh(parallel); });
}

int mlt_series_resize_clip(mlt_series self, int, mlt_position, mlt_position)
{
    return usable(self) ? 0 : -1;
}

int mlt_series_plant_transition(mlt_series self, mlt_service transition, int clip)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_plant_transition(parallel, transition, clip);
    });
}

int mlt_series_plant_transition_filter(mlt_series self, mlt_transition transition, mlt_filter filter, int clip)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_plant_transition_filter(parallel, transition, filter, clip);
    });
}

int mlt_series_remove_transition(mlt_series self, int clip)
{
    return mlt_series_plant_transition_filter(self, nullptr, nullptr, clip);
}

int mlt_series_transition_set_length(mlt_series self, int clip, mlt_position length)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_transition_set_length(parallel, clip, length);
    });
}

int mlt_series_transition_position(mlt_series self, int clip, mlt_position *in, mlt_position *out)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_transition_position(parallel, clip, in, out);
    });
}

int mlt_series_transition_interspace(mlt_series self, int clip, mlt_position *before, mlt_position *after)
{
    if (clip < 0)
        return -1;
    return underWrite(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_transition_interspace(parallel, clip, before, after);
    });
}

mlt_producer mlt_series_get_clip(mlt_series self, int clip)
{
    if (clip < 0)
        return nullptr;
    return underRead(self, static_cast<mlt_producer>(nullptr),
                     [&](mlt_parallel parallel) { return mlt_parallel_track_producer(parallel, clip); });
}

mlt_parallel_entry mlt_series_get_clip_info(mlt_series self, int clip)
{
    if (clip < 0)
        return nullptr;
    // A copy instead of the live entry, which the next edit may change or free.
    return underRead(self, static_cast<mlt_parallel_entry>(nullptr), [&](mlt_parallel parallel) {
        return mlt_parallel_entry_copy(mlt_parallel_track(parallel, clip));
    });
}

mlt_transition mlt_series_get_transition(mlt_series self, int clip)
{
    if (clip < 0)
        return nullptr;
    return underRead(self, static_cast<mlt_transition>(nullptr),
                     [&](mlt_parallel parallel) { return mlt_parallel_transition(parallel, clip); });
}

int mlt_series_blank_at_clip(mlt_series self, int clip, mlt_position *before, mlt_position *after)
{
    if (clip < 0)
        return -1;
    return underRead(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_blank_at_track(parallel, clip, before, after);
    });
}

int mlt_series_blank_at_position(mlt_series self, mlt_position position, mlt_position *before,
                                 mlt_position *after)
{
    return underRead(self, -1, [&](mlt_parallel parallel) {
        return mlt_parallel_blank_at_position(parallel, position, before, after);
    });
}

mlt_position mlt_series_clip_position(mlt_series self, int clip, int mode)
{
    if (clip < 0)
        return -1;
    return underRead(self, static_cast<mlt_position>(-1),
                     [&](mlt_parallel parallel) { return mlt_parallel_track_position(parallel, clip, mode); });
}

mlt_producer mlt_series_locate(mlt_series self, mlt_position *position, int *clip, mlt_position *end)
{
    return underRead(self, static_cast<mlt_producer>(nullptr),
                     [&](mlt_parallel parallel) { return mlt_parallel_locate(parallel, position, clip, end); });
}

int mlt_series_position_clip(mlt_series self, mlt_position position)
{
    if (position < 0)
        return -1;
    return underRead(self, -1, [&](mlt_parallel parallel) {
        int clip = 0;
        mlt_position end = 0;
        mlt_parallel_locate(parallel, &position, &clip, &end);
        return clip;
    });
}

} // extern "C"
