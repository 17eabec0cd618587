/*
 * mlt_timesegment.cpp -- time segments.
 */
#include "mlt_timesegment.h"

#include "mlt_deque.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_property.h"
#include "base/tarvo_log.h"
#include "internal/RecursiveMutex.h"
#include "internal/Ticks.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using mlt::internal::addTicks;
using mlt::internal::RecursiveMutex;
using mlt::internal::subtractTicks;
using mlt::internal::truncTicks;

namespace {

using Lock = RecursiveMutex::Guard;

constexpr int32_t kTicksPerSecond = MLT_TICKS_PER_SECOND;

mlt_time ticksAsTime(int64_t position)
{
    return mlt_time_make(position, kTicksPerSecond);
}

int64_t timeAsTicks(mlt_time time)
{
    return mlt_timesegment_get_position_from_time(time.value, time.timescale);
}

int segmentCount(mlt_timesegment self)
{
    return mlt_deque_count(self->segments);
}

mlt_timemapping *segmentAt(mlt_timesegment self, int index)
{
    return static_cast<mlt_timemapping *>(mlt_deque_peek(self->segments, index));
}

void freeSegments(mlt_timesegment self)
{
    while (segmentCount(self) > 0)
        free(mlt_deque_pop_back(self->segments));
}

void pushCopy(mlt_deque deque, const mlt_timemapping &mapping)
{
    auto *copy = static_cast<mlt_timemapping *>(malloc(sizeof(mlt_timemapping)));
    if (!copy)
        return;
    *copy = mapping;
    if (mlt_deque_push_back(deque, copy) != 0)
        free(copy);
}

bool hasUsableScales(const mlt_timemapping &mapping)
{
    return mapping.source.start.timescale > 0 && mapping.source.duration.timescale > 0
           && mapping.target.start.timescale > 0 && mapping.target.duration.timescale > 0;
}

std::vector<mlt_timemapping> parseSegments(const std::string &text)
{
    std::vector<mlt_timemapping> parsed;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(';', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(begin, end - begin);
        if (!piece.empty()) {
            const mlt_timemapping mapping = mlt_timemapping_parse(piece.c_str(), kTicksPerSecond);
            if (hasUsableScales(mapping))
                parsed.push_back(mapping);
        }
        begin = end + 1;
    }
    return parsed;
}

bool isNegative(mlt_time time)
{
    return mlt_time_compare(time, ticksAsTime(0)) < 0;
}

// 0 when the sorted segments are valid for a media of length ticks, else 1.
int checkSegments(const std::vector<mlt_timemapping> &segments, int64_t length)
{
    if (segments.empty())
        return 1;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const mlt_timemapping &segment = segments[index];
        const mlt_time end = mlt_timerange_get_end(segment.source);
        if (index > 0 && mlt_time_compare(segment.source.start, mlt_timerange_get_end(segments[index - 1].source)) < 0)
            return 1;
        if (isNegative(segment.source.start) || isNegative(end) || isNegative(segment.target.duration))
            return 1;
    }
    const double lastEnd = mlt_time_get_seconds(mlt_timerange_get_end(segments.back().source));
    return lastEnd > static_cast<double>(length) / kTicksPerSecond ? 1 : 0;
}

// Targets follow one another from 0 with the durations given.
void layTargets(std::vector<mlt_timemapping> &segments)
{
    mlt_time start = ticksAsTime(0);
    for (mlt_timemapping &segment : segments) {
        segment.target.start = start;
        start = mlt_time_add(start, segment.target.duration);
    }
}

double rateOf(const mlt_timemapping &segment)
{
    const double target = mlt_time_get_seconds(segment.target.duration);
    if (target == 0.0)
        return 1.0;
    return mlt_time_get_seconds(segment.source.duration) / target;
}

// The last segment whose start on one side is at or before position; -1 when none is.
template <typename Side>
int indexInForce(mlt_timesegment self, int64_t position, Side side)
{
    if (position < 0)
        return -1;
    const mlt_time time = ticksAsTime(position);
    for (int index = segmentCount(self) - 1; index >= 0; --index) {
        if (mlt_time_compare(side(*segmentAt(self, index)).start, time) <= 0)
            return index;
    }
    return -1;
}

mlt_timerange sourceSide(const mlt_timemapping &segment)
{
    return segment.source;
}

mlt_timerange targetSide(const mlt_timemapping &segment)
{
    return segment.target;
}

template <typename Side>
double rateInForce(mlt_timesegment self, int64_t position, Side side)
{
    if (!self)
        return 1.0;
    Lock lock(&self->lock);
    const int index = indexInForce(self, position, side);
    return index < 0 ? 1.0 : rateOf(*segmentAt(self, index));
}

template <typename Side>
int indexOrZero(mlt_timesegment self, int64_t position, Side side)
{
    if (!self)
        return 0;
    Lock lock(&self->lock);
    return std::max(indexInForce(self, position, side), 0);
}

// Empties the list after a failed reset so that positions pass through unchanged.
int dropSegments(mlt_timesegment self, int result)
{
    freeSegments(self);
    mlt_property_set_string(self->segments_string, nullptr);
    return result;
}

int64_t firstTargetStart(mlt_timesegment self)
{
    return timeAsTicks(segmentAt(self, 0)->target.start);
}

int64_t lastTargetEnd(mlt_timesegment self)
{
    return timeAsTicks(mlt_timerange_get_end(segmentAt(self, segmentCount(self) - 1)->target));
}

} // namespace

extern "C" {

mlt_timesegment mlt_timesegment_new(void)
{
    auto self = static_cast<mlt_timesegment>(calloc(1, sizeof(struct mlt_timesegment_s)));
    if (!self)
        return nullptr;
    self->segments_string = mlt_property_init();
    self->segments = mlt_deque_init();
    if (!self->segments_string || !self->segments || !RecursiveMutex::init(&self->lock_attributes, &self->lock)) {
        mlt_property_close(self->segments_string);
        mlt_deque_close(self->segments);
        free(self);
        return nullptr;
    }
    return self;
}

void mlt_timesegment_close(mlt_timesegment self)
{
    if (!self)
        return;
    freeSegments(self);
    mlt_deque_close(self->segments);
    mlt_property_close(self->segments_string);
    RecursiveMutex::destroy(&self->lock_attributes, &self->lock);
    free(self);
}

void mlt_timesegment_clear(mlt_timesegment self)
{
    if (!self)
        return;
    Lock lock(&self->lock);
    freeSegments(self);
}

int mlt_timesegment_set(mlt_timesegment self, const char *segments, int64_t length)
{
    if (!self || !segments || !*segments)
        return -1;
    Lock lock(&self->lock);
    mlt_property_set_string(self->segments_string, segments);
    std::vector<mlt_timemapping> parsed = parseSegments(segments);
    freeSegments(self);
    std::sort(parsed.begin(), parsed.end(), [](const mlt_timemapping &a, const mlt_timemapping &b) {
        return mlt_time_compare(a.source.start, b.source.start) < 0;
    });
    const int result = checkSegments(parsed, length);
    if (result == 0)
        layTargets(parsed);
    for (const mlt_timemapping &segment : parsed)
        pushCopy(self->segments, segment);
    return result;
}

void mlt_timesegment_get(mlt_timesegment self, mlt_deque copies)
{
    if (!self || !copies)
        return;
    Lock lock(&self->lock);
    const int count = segmentCount(self);
    for (int index = 0; index < count; ++index)
        pushCopy(copies, *segmentAt(self, index));
}

mlt_timemapping *mlt_timesegment_get_timemapping(mlt_timesegment self, int index)
{
    if (!self)
        return nullptr;
    Lock lock(&self->lock);
    return segmentAt(self, index);
}

int mlt_timesegment_get_timemapping_by_index(mlt_timesegment self, int index, mlt_timemapping *mapping)
{
    if (!self || !mapping)
        return 0;
    Lock lock(&self->lock);
    const mlt_timemapping *segment = segmentAt(self, index);
    if (!segment)
        return 0;
    *mapping = *segment;
    return 1;
}

int mlt_timesegment_get_deque_count(mlt_timesegment self)
{
    if (!self)
        return 0;
    Lock lock(&self->lock);
    return segmentCount(self);
}

double mlt_timesegment_get_original_position(mlt_timesegment self, double mapping_position)
{
    if (!self || mapping_position < 0)
        return 0;
    Lock lock(&self->lock);
    const int count = segmentCount(self);
    if (count == 0)
        return mapping_position;
    const mlt_time time = ticksAsTime(truncTicks(mapping_position));
    for (int index = 0; index < count; ++index) {
        const mlt_timemapping *segment = segmentAt(self, index);
        if (mlt_timerange_contains_time(segment->target, time))
            return static_cast<double>(
                timeAsTicks(mlt_time_map_time_from_range2range(time, segment->target, segment->source)));
    }
    return static_cast<double>(timeAsTicks(mlt_timerange_get_end(segmentAt(self, count - 1)->source)));
}

double mlt_timesegment_get_mapping_position(mlt_timesegment self, double original_position)
{
    if (!self || original_position < 0)
        return 0;
    Lock lock(&self->lock);
    const int count = segmentCount(self);
    if (count == 0)
        return original_position;
    const mlt_time time = ticksAsTime(truncTicks(original_position));
    for (int index = 0; index < count; ++index) {
        const mlt_timemapping *segment = segmentAt(self, index);
        if (mlt_time_compare(time, segment->source.start) < 0)
            return -1; // in the gap before this segment
        if (mlt_timerange_contains_time(segment->source, time))
            return static_cast<double>(timeAsTicks(mlt_timemapping_time(time, *segment)));
    }
    return -1;
}

double mlt_timesegment_get_speed_at_original_position(mlt_timesegment self, int64_t position)
{
    return rateInForce(self, position, sourceSide);
}

double mlt_timesegment_get_speed_at_mapping_position(mlt_timesegment self, int64_t position)
{
    return rateInForce(self, position, targetSide);
}

int mlt_timesegment_get_index_at_original_position(mlt_timesegment self, int64_t position)
{
    return indexOrZero(self, position, sourceSide);
}

int mlt_timesegment_get_index_at_mapping_position(mlt_timesegment self, int64_t position)
{
    return indexOrZero(self, position, targetSide);
}

int64_t mlt_timesegment_get_id_at_original_position(mlt_timesegment self, int64_t position)
{
    return self ? self->id_base + mlt_timesegment_get_index_at_original_position(self, position) : 0;
}

int64_t mlt_timesegment_get_id_at_mapping_position(mlt_timesegment self, int64_t position)
{
    return self ? self->id_base + mlt_timesegment_get_index_at_mapping_position(self, position) : 0;
}

int64_t mlt_timesegment_get_position_from_time(int64_t value, int32_t timescale)
{
    const int32_t scale = timescale == 0 ? kTicksPerSecond : timescale;
    return truncTicks(static_cast<double>(value) * (static_cast<double>(kTicksPerSecond) / scale));
}

int mlt_timesegment_reset_segments(mlt_timesegment self, mlt_producer producer)
{
    if (!self || !producer)
        return -1;
    mlt_properties properties = mlt_producer_properties(producer);
    Lock lock(&self->lock);
    const char *segments = mlt_properties_get(properties, "segments");
    if (!segments)
        return dropSegments(self, -1);
    const int result = mlt_timesegment_set(self, segments, mlt_properties_get_int64(properties, "length"));
    if (result != 0)
        return dropSegments(self, result);

    const auto mappingOf = [self, properties](const char *name) {
        return mlt_timesegment_get_mapping_position(self,
                                                    static_cast<double>(mlt_properties_get_int64(properties, name)));
    };
    const double length = mappingOf("_length");
    double in = mappingOf("in");
    double out = mappingOf("out");
    if (in < 0)
        in = static_cast<double>(firstTargetStart(self));
    if (out < 0)
        out = static_cast<double>(subtractTicks(lastTargetEnd(self), 1));
    const int64_t segmentsLength = length >= 0 ? truncTicks(length) : addTicks(truncTicks(out), 1);
    mlt_properties_set_int64(properties, "segments_length", segmentsLength);
    mlt_properties_set_int64(properties, "in", truncTicks(in));
    mlt_properties_set_int64(properties, "out", truncTicks(out));
    return 0;
}

void mlt_timesegment_print(mlt_timesegment self)
{
    if (!self)
        return;
    Lock lock(&self->lock);
    const int count = segmentCount(self);
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "[timeremapping] mlt_timesegment count: %d", count);
    for (int index = 0; index < count; ++index)
        mlt_timemapping_print(*segmentAt(self, index));
}

} // extern "C"
