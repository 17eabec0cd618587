/*
 * mlt_timeremapping.cpp -- time segments and a speed map composed.
 */
#include "mlt_timeremapping.h"

#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "internal/Ticks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using mlt::internal::addTicks;
using mlt::internal::roundTicks;
using mlt::internal::subtractTicks;
using mlt::internal::truncTicks;

namespace {

void reportMappingError()
{
    printf("[pav-seg] ERROR！！映射有误！！\n");
}

void freeRecords(mlt_deque deque)
{
    while (mlt_deque_count(deque) > 0)
        free(mlt_deque_pop_back(deque));
    mlt_deque_close(deque);
}

// The mapping position under a remapped one.
double mappingAtRemapped(mlt_timeremapping self, int64_t remapped)
{
    return mlt_slowfast_get_original_position(self->slowfast, static_cast<double>(remapped));
}

int64_t originalAtMapping(mlt_timeremapping self, double mapping)
{
    return truncTicks(mlt_timesegment_get_original_position(self->timesegment, mapping));
}

int64_t ticksOf(mlt_time time)
{
    return mlt_timesegment_get_position_from_time(time.value, time.timescale);
}

// Appends one original piece with the ticks it takes on the remapped line; empty pieces are
// dropped.
void appendPiece(mlt_timeremapping self, mlt_deque ranges, int64_t start, int64_t end)
{
    const int64_t duration = subtractTicks(end, start);
    if (duration <= 0)
        return;
    const int64_t first = mlt_timeremapping_get_remapping_position(self, start);
    const int64_t last = mlt_timeremapping_get_remapping_position(self, subtractTicks(addTicks(start, duration), 1));
    if (first < 0 || last < 0)
        reportMappingError();
    auto *range = static_cast<mlt_speed_range *>(calloc(1, sizeof(mlt_speed_range)));
    if (!range)
        return;
    range->start = start;
    range->duration = duration;
    range->scale_duration = addTicks(subtractTicks(last, first), 1);
    if (mlt_deque_push_back(ranges, range) != 0)
        free(range);
}

// Splits the mapping-line piece start..end at the segment borders it crosses, last segment
// first, and appends the original pieces.
void appendOriginalPieces(mlt_timeremapping self, mlt_deque segments, mlt_deque ranges, int64_t start, int64_t end)
{
    const int first = mlt_timesegment_get_index_at_mapping_position(self->timesegment, start);
    const int last = mlt_timesegment_get_index_at_mapping_position(self->timesegment, end);
    const auto sourceOf = [segments](int index) {
        return static_cast<const mlt_timemapping *>(mlt_deque_peek(segments, index))->source;
    };
    if (first == last || !mlt_deque_peek(segments, first) || !mlt_deque_peek(segments, last)) {
        appendPiece(self, ranges, originalAtMapping(self, start), originalAtMapping(self, end));
        return;
    }
    appendPiece(self, ranges, ticksOf(sourceOf(last).start), originalAtMapping(self, end));
    for (int index = last - 1; index > first; --index)
        appendPiece(self, ranges, ticksOf(sourceOf(index).start), ticksOf(mlt_timerange_get_end(sourceOf(index))));
    appendPiece(self, ranges, originalAtMapping(self, start), ticksOf(mlt_timerange_get_end(sourceOf(first))));
}

void copyPosition(mlt_properties properties, const char *to, const char *from)
{
    mlt_properties_set_int64(properties, to, mlt_properties_get_int64(properties, from));
}

// The clip's original range and length, taken once at the first reset.
void rememberOriginalRange(mlt_producer producer)
{
    mlt_properties properties = mlt_producer_properties(producer);
    if (mlt_properties_get(properties, "_in") && mlt_properties_get(properties, "_out")
        && mlt_properties_get(properties, "_length"))
        return;
    copyPosition(properties, "_in", "in");
    copyPosition(properties, "_out", "out");
    if (mlt_producer_get_length(producer) == 0)
        mlt_properties_set_int64(properties, "length", addTicks(mlt_properties_get_int64(properties, "out"), 1));
    copyPosition(properties, "_length", "length");
}

void restoreOriginalRange(mlt_producer producer)
{
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_events_block(properties, producer);
    copyPosition(properties, "in", "_in");
    copyPosition(properties, "length", "_length");
    copyPosition(properties, "segments_length", "_length");
    mlt_events_unblock(properties, producer);
    copyPosition(properties, "out", "_out");
}

// Runs the range list once so that segments whose bounds do not remap are reported.
void checkRanges(mlt_timeremapping self, mlt_producer producer)
{
    mlt_deque ranges = mlt_deque_init();
    if (!ranges)
        return;
    mlt_timeremapping_get_time_range_array(self, producer, ranges, true, 0);
    freeRecords(ranges);
}

} // namespace

extern "C" {

mlt_timeremapping mlt_timeremapping_new(void)
{
    auto self = static_cast<mlt_timeremapping>(calloc(1, sizeof(struct mlt_timeremapping_s)));
    if (!self)
        return nullptr;
    self->slowfast = mlt_slowfast_new();
    self->timesegment = mlt_timesegment_new();
    self->error = -1;
    if (!self->slowfast || !self->timesegment) {
        mlt_timeremapping_close(self);
        return nullptr;
    }
    return self;
}

void mlt_timeremapping_close(mlt_timeremapping self)
{
    if (!self)
        return;
    mlt_slowfast_close(self->slowfast);
    mlt_timesegment_close(self->timesegment);
    free(self);
}

int64_t mlt_timeremapping_get_original_position(mlt_timeremapping self, int64_t remapped_position)
{
    if (!self)
        return -1;
    if (remapped_position < 0)
        return -2;
    const int64_t mapping = roundTicks(mappingAtRemapped(self, remapped_position));
    return roundTicks(mlt_timesegment_get_original_position(self->timesegment, static_cast<double>(mapping)));
}

int64_t mlt_timeremapping_get_remapping_position(mlt_timeremapping self, int64_t original_position)
{
    if (!self)
        return -1;
    const int64_t mapping =
        roundTicks(mlt_timesegment_get_mapping_position(self->timesegment, static_cast<double>(original_position)));
    if (mapping == -1)
        return -2;
    return roundTicks(mlt_slowfast_get_slowfast_position(self->slowfast, static_cast<double>(mapping)));
}

double mlt_timeremapping_get_speed_at_original_position(mlt_timeremapping self, int64_t position)
{
    if (!self)
        return 1.0;
    const double mapping = mlt_timesegment_get_mapping_position(self->timesegment, static_cast<double>(position));
    return mlt_timesegment_get_speed_at_original_position(self->timesegment, position)
           * mlt_slowfast_get_speed_at_original_position(self->slowfast, truncTicks(mapping));
}

double mlt_timeremapping_get_speed_at_remapping_position(mlt_timeremapping self, int64_t position)
{
    if (!self)
        return 1.0;
    return mlt_slowfast_get_speed_at_slowfast_position(self->slowfast, position)
           * mlt_timesegment_get_speed_at_mapping_position(self->timesegment,
                                                           truncTicks(mappingAtRemapped(self, position)));
}

int mlt_timeremapping_get_segment_index_at_original_position(mlt_timeremapping self, int64_t position)
{
    return self ? mlt_timesegment_get_index_at_original_position(self->timesegment, position) : 0;
}

int mlt_timeremapping_get_segment_index_at_remapping_position(mlt_timeremapping self, int64_t position)
{
    if (!self)
        return 0;
    return mlt_timesegment_get_index_at_mapping_position(self->timesegment,
                                                         roundTicks(mappingAtRemapped(self, position)));
}

int mlt_timeremapping_get_segment_id_at_original_position(mlt_timeremapping self, int64_t position)
{
    return self ? static_cast<int>(mlt_timesegment_get_id_at_original_position(self->timesegment, position)) : 0;
}

int mlt_timeremapping_get_segment_id_at_remapping_position(mlt_timeremapping self, int64_t position)
{
    if (!self)
        return 0;
    return static_cast<int>(
        mlt_timesegment_get_id_at_mapping_position(self->timesegment, roundTicks(mappingAtRemapped(self, position))));
}

int mlt_timeremapping_get_error(mlt_timeremapping self)
{
    return self ? self->error : -1;
}

int mlt_timeremapping_reset_remapping(mlt_timeremapping self, mlt_producer producer)
{
    if (!self || !producer)
        return -1;
    mlt_properties properties = mlt_producer_properties(producer);
    const int curve = mlt_properties_get_int(properties, "is_curve_speed");
    const char *speed = mlt_properties_get(properties, "speed");
    const std::string speedText = speed ? speed : "";
    mlt_properties_set(properties, "string_speed_old", speed ? speedText.c_str() : nullptr);

    // The segments are laid out against the clip at its own speed.
    mlt_events_block(properties, producer);
    mlt_properties_set_int(properties, "is_curve_speed", 0);
    mlt_properties_set_double(properties, "speed", 1.0);
    mlt_slowfast_reset_speed(self->slowfast, producer);
    mlt_events_unblock(properties, producer);

    rememberOriginalRange(producer);
    restoreOriginalRange(producer);
    const int result = mlt_timesegment_reset_segments(self->timesegment, producer);

    mlt_events_block(properties, producer);
    const char *held = mlt_properties_get(properties, "string_speed_old");
    const std::string heldText = held ? held : "";
    mlt_properties_set(properties, "speed", held ? heldText.c_str() : nullptr);
    mlt_properties_set_int(properties, "is_curve_speed", curve);
    mlt_events_unblock(properties, producer);
    mlt_slowfast_reset_speed(self->slowfast, producer);
    self->error = result;

    checkRanges(self, producer);
    return result;
}

int mlt_timeremapping_reset_speed(mlt_timeremapping self, mlt_producer producer)
{
    if (!self || !producer)
        return -1;
    mlt_slowfast_reset_speed(self->slowfast, producer);
    return 0;
}

int mlt_timeremapping_get_time_range_array(mlt_timeremapping self, mlt_producer producer, mlt_deque ranges,
                                           bool from_zero, int64_t offset)
{
    if (!self || !producer || !ranges)
        return -1;
    mlt_deque mapped = mlt_deque_init();
    if (!mapped)
        return -1;
    if (mlt_slowfast_get_time_range_array(self->slowfast, producer, mapped, from_zero, offset) != 0) {
        freeRecords(mapped);
        return -1;
    }
    mlt_deque segments = mlt_deque_init();
    mlt_timesegment_get(self->timesegment, segments);
    while (mlt_deque_count(mapped) > 0) {
        auto *range = static_cast<mlt_speed_range *>(mlt_deque_pop_front(mapped));
        appendOriginalPieces(self, segments, ranges, range->start, addTicks(range->start, range->duration));
        free(range);
    }
    freeRecords(segments);
    freeRecords(mapped);
    return 0;
}

int mlt_timeremapping_get_remapped_segment_range_at_index(mlt_timeremapping self, int index, int64_t *start,
                                                          int64_t *end)
{
    mlt_timemapping segment;
    if (!self || !start || !end || !mlt_timesegment_get_timemapping_by_index(self->timesegment, index, &segment))
        return 0;
    const auto remapped = [self](mlt_time time) {
        return roundTicks(mlt_slowfast_get_slowfast_position(self->slowfast, static_cast<double>(ticksOf(time))));
    };
    *start = remapped(segment.target.start);
    *end = remapped(mlt_timerange_get_end(segment.target));
    return 1;
}

} // extern "C"
