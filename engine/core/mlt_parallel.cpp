/*
 * mlt_parallel.cpp -- the lane container: clips on lanes of their own, their layout and the
 * frame of each lane.
 */
#include "mlt_parallel.h"

#include "internal/ParallelLayout.h"
#include "mlt_events.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_transition.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using mlt::internal::ParallelLayout;

namespace {

// The array grows by this many slots at a time.
constexpr int kGrowth = 10;

mlt_properties bagOf(mlt_parallel self)
{
    return &self->parent.parent.parent;
}

mlt_service serviceOf(mlt_parallel self)
{
    return &self->parent.parent;
}

mlt_parallel parallelOf(mlt_producer producer)
{
    // A container record starts with its producer.
    return reinterpret_cast<mlt_parallel>(producer);
}

bool isMultitrack(mlt_parallel self)
{
    return self->policy == MLT_PARALLEL_POLICY_MULTITRACK;
}

bool validIndex(mlt_parallel self, int index)
{
    return self && self->entries && index >= 0 && index < self->count;
}

mlt_parallel_entry entryAt(mlt_parallel self, int index)
{
    return validIndex(self, index) ? self->entries[index] : nullptr;
}

// Makes room for slot index; false when memory runs out.
bool reserve(mlt_parallel self, int index)
{
    if (index < self->capacity)
        return true;
    const int capacity = index + kGrowth;
    auto entries = static_cast<mlt_parallel_entry *>(
        std::realloc(self->entries, sizeof(mlt_parallel_entry) * static_cast<size_t>(capacity)));
    if (!entries)
        return false;
    std::fill(entries + self->capacity, entries + capacity, nullptr);
    self->entries = entries;
    self->capacity = capacity;
    return true;
}

mlt_parallel_entry newEntry()
{
    auto entry = static_cast<mlt_parallel_entry>(std::calloc(1, sizeof(struct mlt_parallel_entry_s)));
    if (entry)
        entry->transition_in = MLT_PARALLEL_NO_TRANSITION;
    return entry;
}

void releaseClip(mlt_parallel_entry entry)
{
    mlt_event_close(entry->event);
    mlt_producer_close(entry->producer);
    entry->event = nullptr;
    entry->producer = nullptr;
}

void releaseEntry(mlt_parallel_entry entry)
{
    if (!entry)
        return;
    releaseClip(entry);
    mlt_transition_close(entry->transition);
    std::free(entry);
}

void onClipChanged(mlt_properties, mlt_parallel self)
{
    mlt_parallel_refresh(self);
}

// Gives the entry the producer (one reference and a listener on its changes) and its blanks.
void holdClip(mlt_parallel self, mlt_parallel_entry entry, mlt_producer producer, mlt_position before,
              mlt_position after)
{
    entry->repeat = 1;
    entry->blank_before = before;
    entry->blank_after = after;
    entry->producer = producer;
    entry->event = mlt_events_listen(mlt_producer_properties(producer), self, "producer-changed",
                                     reinterpret_cast<mlt_listener>(onClipChanged));
    mlt_event_inc_ref(entry->event);
    mlt_properties_inc_ref(mlt_producer_properties(producer));
}

// Inserts a new entry before slot index (index < count) with the given blanks.
int insertEntry(mlt_parallel self, mlt_producer producer, int index, mlt_position before, mlt_position after)
{
    if (!reserve(self, self->count))
        return -1;
    mlt_parallel_entry entry = newEntry();
    if (!entry)
        return -1;
    const int result = mlt_service_insert_producer(serviceOf(self), mlt_producer_service(producer), index);
    if (result != 0) {
        std::free(entry);
        return result;
    }
    std::memmove(self->entries + index + 1, self->entries + index,
                 sizeof(mlt_parallel_entry) * static_cast<size_t>(self->count - index));
    self->entries[index] = entry;
    self->count++;
    holdClip(self, entry, producer, before, after);
    mlt_parallel_refresh(self);
    return 0;
}

// Puts the producer into slot index (at most count): an existing slot keeps its transition and
// layout values, a new one is appended.
int connectSlot(mlt_parallel self, mlt_producer producer, int index, mlt_position before, mlt_position after)
{
    if (!reserve(self, index))
        return -1;
    mlt_parallel_entry entry = self->entries[index];
    mlt_parallel_entry created = entry ? nullptr : newEntry();
    if (!entry && !created)
        return -1;
    const int result = mlt_service_connect_producer(serviceOf(self), mlt_producer_service(producer), index);
    if (result != 0) {
        std::free(created);
        return result;
    }
    if (entry)
        releaseClip(entry);
    else
        entry = self->entries[index] = created;
    self->count = std::max(self->count, index + 1);
    holdClip(self, entry, producer, before, after);
    mlt_parallel_refresh(self);
    return 0;
}

// Inserting or connecting at or past the end appends; slots are never left empty.
int insertOrAppend(mlt_parallel self, mlt_producer producer, int index, mlt_position before, mlt_position after)
{
    if (index >= self->count)
        return connectSlot(self, producer, self->count, before, after);
    return insertEntry(self, producer, index, before, after);
}

bool validBlanks(mlt_position before, mlt_position after)
{
    return before >= 0 && after >= 0;
}

void removeLastTransition(mlt_parallel self)
{
    mlt_parallel_plant_transition_filter(self, nullptr, nullptr, self->count - 1);
}

// --- lane frames ---------------------------------------------------------------------------

// The offset into the clip that plays at d ticks after the entry's start, or -1 where the clip
// does not play. One play of a repeated clip is the clip's own playtime (the span without its
// blanks, divided by the repeat count).
mlt_position clipOffset(mlt_parallel self, mlt_parallel_entry entry, mlt_position d)
{
    const mlt_position lead = isMultitrack(self) ? 0 : entry->blank_before;
    const mlt_position tail = isMultitrack(self) ? 0 : entry->blank_after;
    if (d < lead || d >= entry->length - tail)
        return -1;
    const mlt_position period = (entry->length - lead - tail) / std::max(entry->repeat, 1);
    return period > 0 ? (d - lead) % period : -1;
}

mlt_frame blankFrame(mlt_parallel self)
{
    return mlt_frame_init(serviceOf(self));
}

// The frame of lane index at the container's position p: the clip's frame where it plays, a
// blank frame elsewhere.
int laneFrame(mlt_producer producer, mlt_frame *frame, int index)
{
    mlt_parallel self = parallelOf(producer);
    const mlt_position p = mlt_producer_frame(producer);
    const double speed = mlt_producer_get_speed(producer);
    mlt_parallel_entry entry = entryAt(self, index);
    const mlt_position offset = entry && entry->producer ? clipOffset(self, entry, p - entry->frame_in) : -1;
    int result = 0;
    if (offset >= 0) {
        mlt_producer_seek(entry->producer, offset);
        mlt_producer_set_speed(entry->producer, speed);
        result = mlt_service_get_frame(mlt_producer_service(entry->producer), frame, 0);
    } else {
        *frame = blankFrame(self);
    }
    if (!*frame)
        return result;
    mlt_properties frameBag = mlt_frame_properties(*frame);
    mlt_properties_set_double(frameBag, "_speed", speed);
    mlt_frame_set_position(*frame, p);
    if (entry && entry->producer) {
        mlt_properties clipBag = mlt_producer_properties(mlt_producer_cut_parent(entry->producer));
        mlt_properties_set_int(frameBag, "hide", mlt_properties_get_int(clipBag, "hide"));
    }
    return result;
}

// Every clip hears the notification once, in entry order.
void notifyClips(mlt_service service, mlt_service_event event, void *value, void *other)
{
    mlt_parallel self = parallelOf(static_cast<mlt_producer>(service->child));
    for (int index = 0; index < self->count; ++index) {
        mlt_parallel_entry entry = self->entries[index];
        if (entry && entry->producer)
            mlt_service_chain_notify(mlt_producer_service(entry->producer), event, value, other);
    }
}

void destroyParallel(mlt_producer producer)
{
    mlt_parallel self = parallelOf(producer);
    for (int index = 0; index < self->count; ++index)
        releaseEntry(self->entries[index]);
    std::free(self->entries);
    self->entries = nullptr;
    self->count = self->capacity = 0;
}

const char *policyName(mlt_parallel self)
{
    return isMultitrack(self) ? "multitrack" : "playlist";
}

} // namespace

extern "C" {

mlt_parallel mlt_parallel_new(int policy)
{
    auto self = static_cast<mlt_parallel>(mlt_zero_alloc(sizeof(struct mlt_parallel_s)));
    if (!self)
        return nullptr;
    mlt_producer producer = &self->parent;
    if (mlt_producer_init(producer, self) != 0) {
        std::free(self); // a failed init leaves no bag behind to own the block
        return nullptr;
    }
    self->policy = policy;
    mlt_properties properties = bagOf(self);
    mlt_properties_set_data(properties, "parallel", self, 0, nullptr, nullptr);
    mlt_properties_set(properties, "log_id", "parallel");
    mlt_properties_set(properties, "resource", "<parallel>");
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", -1);
    mlt_properties_set_position(properties, "length", 0);
    producer->get_frame = laneFrame;
    producer->close = destroyParallel;
    // Replaces the producer base's forwarding, which would reach only the last input.
    serviceOf(self)->chain_notify = notifyClips;
    return self;
}

void mlt_parallel_close(mlt_parallel self)
{
    if (self)
        mlt_producer_close(&self->parent);
}

mlt_producer mlt_parallel_producer(mlt_parallel self)
{
    return self ? &self->parent : nullptr;
}

mlt_service mlt_parallel_service(mlt_parallel self)
{
    return self ? serviceOf(self) : nullptr;
}

mlt_properties mlt_parallel_properties(mlt_parallel self)
{
    return self ? bagOf(self) : nullptr;
}

int mlt_parallel_set_policy(mlt_parallel self, int policy)
{
    if (!self || self->count > 0)
        return -1;
    self->policy = policy;
    return 0;
}

int mlt_parallel_count(mlt_parallel self)
{
    return self ? self->count : 0;
}

int mlt_parallel_refresh(mlt_parallel self)
{
    if (!self)
        return -1;
    const mlt_position length = ParallelLayout(self).layOut();
    mlt_properties properties = bagOf(self);
    mlt_events_block(properties, self);
    mlt_properties_set_position(properties, "length", length);
    mlt_events_unblock(properties, self);
    mlt_properties_set_position(properties, "out", length - 1);
    return 0;
}

int mlt_parallel_connect_with_blank(mlt_parallel self, mlt_producer producer, int index, mlt_position before,
                                    mlt_position after)
{
    if (!self || !producer)
        return -1;
    if (isMultitrack(self))
        return mlt_parallel_multitrack_connect(self, producer, before);
    if (index < 0 || index > self->count || !validBlanks(before, after))
        return -1;
    return connectSlot(self, producer, index, before, after);
}

int mlt_parallel_connect(mlt_parallel self, mlt_producer producer, int index)
{
    return mlt_parallel_connect_with_blank(self, producer, index, 0, 0);
}

int mlt_parallel_multitrack_connect(mlt_parallel self, mlt_producer producer, mlt_position position)
{
    if (!self || !producer || position < 0)
        return -1;
    const int index = ParallelLayout(self).placementIndex(position);
    return insertOrAppend(self, producer, index, position, 0) == 0 ? index : -1;
}

int mlt_parallel_insert(mlt_parallel self, mlt_producer producer, int index)
{
    if (!self || !producer || isMultitrack(self) || index < 0)
        return -1;
    return insertOrAppend(self, producer, index, 0, 0);
}

int mlt_parallel_replace(mlt_parallel self, mlt_producer producer, int index)
{
    mlt_parallel_entry entry = entryAt(self, index);
    if (!entry || !producer)
        return -1;
    return connectSlot(self, producer, index, entry->blank_before, entry->blank_after);
}

int mlt_parallel_disconnect(mlt_parallel self, int index)
{
    if (!validIndex(self, index))
        return -1;
    const int result = mlt_service_disconnect_producer(serviceOf(self), index);
    if (result != 0)
        return result;
    releaseEntry(self->entries[index]);
    std::memmove(self->entries + index, self->entries + index + 1,
                 sizeof(mlt_parallel_entry) * static_cast<size_t>(self->count - index - 1));
    self->entries[--self->count] = nullptr;
    // The clip that is now last leads into nothing.
    if (self->count > 0)
        removeLastTransition(self);
    else
        mlt_parallel_refresh(self);
    return 0;
}

int mlt_parallel_disconnect_with_position(mlt_parallel self, mlt_position position)
{
    if (!self)
        return -1;
    const int index = ParallelLayout(self).coveringIndex(position);
    if (index < 0 || mlt_parallel_disconnect(self, index) != 0)
        return -1;
    return index;
}

int mlt_parallel_blank_clip(mlt_parallel self, int index, mlt_position before, mlt_position after)
{
    mlt_parallel_entry entry = entryAt(self, index);
    if (!entry || !validBlanks(before, after))
        return -1;
    entry->blank_before = before;
    entry->blank_after = after;
    mlt_parallel_refresh(self);
    return 0;
}

int mlt_parallel_move(mlt_parallel self, int from, int to)
{
    if (!self || isMultitrack(self) || self->count < 2 || from == to || !validIndex(self, from) ||
        !validIndex(self, to))
        return -1;
    mlt_parallel_entry entry = self->entries[from];
    mlt_service service = serviceOf(self);
    mlt_service input = mlt_producer_service(entry->producer);
    // The entry's own reference keeps the clip alive while it is out of the inputs.
    int result = mlt_service_disconnect_producer(service, from);
    if (result != 0)
        return result;
    result = mlt_service_insert_producer(service, input, to);
    if (result != 0) {
        mlt_service_insert_producer(service, input, from);
        return result;
    }
    if (from < to)
        std::memmove(self->entries + from, self->entries + from + 1,
                     sizeof(mlt_parallel_entry) * static_cast<size_t>(to - from));
    else
        std::memmove(self->entries + to + 1, self->entries + to,
                     sizeof(mlt_parallel_entry) * static_cast<size_t>(from - to));
    self->entries[to] = entry;
    removeLastTransition(self);
    return result;
}

int mlt_parallel_repeat(mlt_parallel self, int index, int count)
{
    mlt_parallel_entry entry = entryAt(self, index);
    if (!entry || count < 1)
        return -1;
    entry->repeat = count;
    mlt_parallel_refresh(self);
    return 0;
}

int mlt_parallel_clear(mlt_parallel self)
{
    if (!self)
        return -1;
    for (int index = 0; index < self->count; ++index) {
        releaseEntry(self->entries[index]);
        self->entries[index] = nullptr;
    }
    self->count = 0;
    mlt_service_disconnect_all_producer(serviceOf(self));
    mlt_parallel_refresh(self);
    return 0;
}

int mlt_parallel_plant_transition(mlt_parallel self, mlt_service service, int index)
{
    auto transition = mlt_service_identify(service) == mlt_service_transition_type
                          ? static_cast<mlt_transition>(service->child)
                          : nullptr;
    return mlt_parallel_plant_transition_filter(self, transition, nullptr, index);
}

int mlt_parallel_plant_transition_filter(mlt_parallel self, mlt_transition transition, mlt_filter, int index)
{
    mlt_parallel_entry entry = entryAt(self, index);
    if (!entry)
        return -1;
    // Taken before the old one goes, in case the two are the same transition.
    if (transition)
        mlt_properties_inc_ref(mlt_transition_properties(transition));
    mlt_transition_close(entry->transition);
    entry->transition = transition;
    entry->overlap = 1;
    entry->overlap_len = 0;
    entry->transition_length = 0;
    entry->partone_len = 0;
    if (transition) {
        entry->overlap = mlt_properties_get_int(mlt_transition_properties(transition), "non_overlap") ? 0 : 1;
        ParallelLayout::applyTransitionLength(entry, mlt_transition_get_length(transition));
    }
    mlt_parallel_refresh(self);
    return 0;
}

mlt_transition mlt_parallel_transition(mlt_parallel self, int index)
{
    mlt_parallel_entry entry = entryAt(self, index);
    return entry ? entry->transition : nullptr;
}

int mlt_parallel_transition_set_length(mlt_parallel self, int index, mlt_position length)
{
    mlt_parallel_entry entry = entryAt(self, index);
    if (!entry || length < 0)
        return -1;
    if (!entry->transition)
        return 0;
    mlt_transition_set_in_and_out(entry->transition, 0, length - 1);
    ParallelLayout::applyTransitionLength(entry, length);
    mlt_parallel_refresh(self);
    return 0;
}

int mlt_parallel_transition_position(mlt_parallel self, int index, mlt_position *in, mlt_position *out)
{
    mlt_parallel_entry entry = entryAt(self, index);
    if (!entry)
        return 1;
    mlt_position first = entry->frame_out;
    mlt_position last = entry->frame_out;
    if (entry->transition && entry->transition_length > 0) {
        first = entry->transition_in;
        last = entry->transition_in + entry->transition_length - 1;
    }
    if (in)
        *in = first;
    if (out)
        *out = last;
    return 0;
}

int mlt_parallel_transition_interspace(mlt_parallel self, int index, mlt_position *before, mlt_position *after)
{
    mlt_position room[2] = {0, 0};
    ParallelLayout(self).interspace(index, &room[0], &room[1]);
    if (before)
        *before = room[0];
    if (after)
        *after = room[1];
    return 0;
}

mlt_parallel_entry mlt_parallel_track(mlt_parallel self, int index)
{
    return entryAt(self, index);
}

mlt_producer mlt_parallel_track_producer(mlt_parallel self, int index)
{
    mlt_parallel_entry entry = entryAt(self, index);
    return entry ? entry->producer : nullptr;
}

int mlt_parallel_producer_at_track(mlt_parallel self, mlt_producer producer)
{
    for (int index = 0; self && producer && index < self->count; ++index) {
        if (self->entries[index] && self->entries[index]->producer == producer)
            return index;
    }
    return -1;
}

mlt_producer mlt_parallel_locate(mlt_parallel self, mlt_position *position, int *index, mlt_position *end)
{
    if (!self || !position || !index || !end)
        return nullptr;
    return ParallelLayout(self).locate(position, index, end);
}

mlt_producer mlt_parallel_position_producer(mlt_parallel self, mlt_position position)
{
    int index = 0;
    mlt_position end = 0;
    return mlt_parallel_locate(self, &position, &index, &end);
}

mlt_parallel_entry mlt_parallel_position_track(mlt_parallel self, mlt_position position)
{
    int index = 0;
    mlt_position end = 0;
    mlt_parallel_locate(self, &position, &index, &end);
    return entryAt(self, index);
}

mlt_position mlt_parallel_track_position(mlt_parallel self, int index, int mode)
{
    return ParallelLayout(self).trackPosition(index, mode);
}

int mlt_parallel_blank_at_position(mlt_parallel self, mlt_position position, mlt_position *before,
                                   mlt_position *after)
{
    mlt_position gap[2] = {0, 0};
    ParallelLayout(self).blankAtPosition(position, &gap[0], &gap[1]);
    if (before)
        *before = gap[0];
    if (after)
        *after = gap[1];
    return 0;
}

int mlt_parallel_blank_at_track(mlt_parallel self, int index, mlt_position *before, mlt_position *after)
{
    mlt_position gap[2] = {0, 0};
    ParallelLayout(self).blankAtTrack(index, &gap[0], &gap[1]);
    if (before)
        *before = gap[0];
    if (after)
        *after = gap[1];
    return 0;
}

void mlt_parallel_print(mlt_parallel self)
{
    if (!self)
        return;
    mlt_log(self, MLT_LOG_ERROR, "mlt_parallel_print start, %p, policy:%s", static_cast<void *>(self),
            policyName(self));
    for (int index = 0; index < self->count; ++index) {
        mlt_parallel_entry entry = self->entries[index];
        if (!entry)
            continue;
        mlt_log(self, MLT_LOG_ERROR,
                "parallel track(%d),unique_id(%d),frame_in_out(%lld,%lld),"
                "transition_in_count_overlap_partone(%p,%lld,%lld,%lld,%lld), repeat_overlap(%d,%d,)",
                index, mlt_properties_get_int(mlt_producer_properties(entry->producer), "_unique_id"),
                static_cast<long long>(entry->frame_in), static_cast<long long>(entry->frame_out),
                static_cast<void *>(entry->transition), static_cast<long long>(entry->transition_in),
                static_cast<long long>(entry->transition_length), static_cast<long long>(entry->overlap_len),
                static_cast<long long>(entry->partone_len), entry->repeat, entry->overlap);
    }
    mlt_log(self, MLT_LOG_ERROR, "mlt_parallel_print end, %p", static_cast<void *>(self));
}

mlt_parallel_entry mlt_parallel_entry_copy(mlt_parallel_entry entry)
{
    if (!entry)
        return nullptr;
    auto copy = static_cast<mlt_parallel_entry>(std::malloc(sizeof(struct mlt_parallel_entry_s)));
    if (!copy)
        return nullptr;
    *copy = *entry;
    copy->event = nullptr;
    if (copy->producer)
        mlt_properties_inc_ref(mlt_producer_properties(copy->producer));
    if (copy->transition)
        mlt_properties_inc_ref(mlt_transition_properties(copy->transition));
    return copy;
}

void mlt_parallel_entry_close(mlt_parallel_entry entry)
{
    releaseEntry(entry);
}

} // extern "C"
