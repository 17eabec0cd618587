/*
 * mlt_slowfast.cpp -- speed maps.
 */
#include "mlt_slowfast.h"

#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_property.h"
#include "base/tarvo_log.h"
#include "internal/RecursiveMutex.h"
#include "internal/Ticks.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

using mlt::internal::addTicks;
using mlt::internal::RecursiveMutex;
using mlt::internal::roundTicks;
using mlt::internal::subtractTicks;
using mlt::internal::truncTicks;

namespace {

// The slowest speed a map holds; steps below 1 are multiples of it.
constexpr double kSlowStep = 1.0 / 32;
// Steps above 1.
constexpr double kFastStep = 1.0 / 8;
constexpr int32_t kDefaultFrameRateDen = 1000;

using Lock = RecursiveMutex::Guard;

// A speed at or below 0 (or NaN) would divide positions by zero or run the clip backwards;
// it plays at the slowest held speed instead.
double usableSpeed(double speed)
{
    return speed > 0 ? speed : kSlowStep;
}

mlt_slowfast_point *pointAt(mlt_slowfast self, int index)
{
    return static_cast<mlt_slowfast_point *>(mlt_deque_peek(self->points, index));
}

int pointCount(mlt_slowfast self)
{
    return mlt_deque_count(self->points);
}

void appendPoint(mlt_slowfast self, double original, double slowfast, double speed)
{
    mlt_slowfast_point *point = mlt_slowfast_point_new(original, slowfast, speed);
    if (!point || mlt_deque_push_back(self->points, point) != 0) {
        free(point);
        return;
    }
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "original(%f), slowfast(%f), speed(%f) ", original, slowfast, speed);
}

void freePoints(mlt_slowfast self)
{
    while (pointCount(self) > 0)
        free(mlt_deque_pop_back(self->points));
}

// The point in force at position: the last one whose key is at most position, else the first.
template <typename Key>
const mlt_slowfast_point *pointInForce(mlt_slowfast self, double position, Key key)
{
    for (int index = pointCount(self) - 1; index >= 0; --index) {
        const mlt_slowfast_point *point = pointAt(self, index);
        if (key(*point) <= position)
            return point;
    }
    return pointAt(self, 0);
}

double originalKey(const mlt_slowfast_point &point)
{
    return point.original;
}

double slowfastKey(const mlt_slowfast_point &point)
{
    return point.slowfast;
}

double notNegative(double position)
{
    return position < 0 ? 0 : position;
}

double toSlowfast(mlt_slowfast self, double original)
{
    Lock lock(&self->lock);
    const mlt_slowfast_point *point = pointInForce(self, original, originalKey);
    if (!point)
        return notNegative(original);
    return notNegative((original - point->original) / usableSpeed(point->speed) + point->slowfast);
}

double toOriginal(mlt_slowfast self, double slowfast)
{
    Lock lock(&self->lock);
    const mlt_slowfast_point *point = pointInForce(self, slowfast, slowfastKey);
    if (!point)
        return notNegative(slowfast);
    return notNegative((slowfast - point->slowfast) * point->speed + point->original);
}

template <typename Key>
double speedInForce(mlt_slowfast self, int64_t position, Key key)
{
    if (!self)
        return 1.0;
    Lock lock(&self->lock);
    const mlt_slowfast_point *point = pointInForce(self, static_cast<double>(position), key);
    return point ? point->speed : 1.0;
}

// The curve's value at a tick offset from the original in point.
double sampleCurve(mlt_slowfast self, int64_t offset)
{
    return mlt_property_anim_get_double(self->curve, nullptr, nullptr, offset, self->original_length);
}

// The speed held from here on, or 0 when the curve has not moved a whole step away from
// current. Below 1 steps are 1/32, above 1 they are 1/8; 1 itself is reached from either
// side by the step of that side.
double steppedSpeed(double value, double current)
{
    const double distance = std::fabs(value - current);
    if (value < 1 && distance >= kSlowStep)
        return usableSpeed(std::round(32 * value) / 32);
    if (value > 1 && distance >= kFastStep)
        return std::round(8 * value) / 8;
    if (value == 1 && ((distance >= kSlowStep && current < 1) || (distance >= kFastStep && current > 1)))
        return 1.0;
    return 0.0;
}

// Walks the clip one output step at a time and appends a point wherever the held speed
// changes; returns the output position reached and leaves the held speed in speed.
int64_t walkRange(mlt_slowfast self, double multiplier, int64_t output, double &speed)
{
    const double span = static_cast<double>(self->original_out) - static_cast<double>(self->original_in) + 1;
    const int32_t step = self->frame_rate_den;
    for (double walked = 0; walked < span;) {
        const double value = sampleCurve(self, truncTicks(walked)) * multiplier;
        const double held = steppedSpeed(value, speed);
        if (held > 0) {
            speed = held;
            appendPoint(self, static_cast<double>(self->original_in) + walked, static_cast<double>(output), speed);
        } else if (speed <= kSlowStep) {
            speed = kSlowStep;
        }
        output = addTicks(output, step);
        walked += step * speed;
    }
    return output;
}

void rebuild(mlt_slowfast self)
{
    Lock lock(&self->lock);
    freePoints(self);
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "original_in %lld, original_out %lld, original_length %lld",
               static_cast<long long>(self->original_in), static_cast<long long>(self->original_out),
               static_cast<long long>(self->original_length));
    const double multiplier = self->multiplier < 0 ? 1.0 : self->multiplier;

    double speed = usableSpeed(sampleCurve(self, 0));
    appendPoint(self, 0, 0, speed);
    const int64_t in = roundTicks(static_cast<double>(self->original_in) / speed);
    walkRange(self, multiplier, in, speed);

    const int64_t out = subtractTicks(roundTicks(toSlowfast(self, static_cast<double>(self->original_out) + 1)), 1);
    const double last = usableSpeed(sampleCurve(self, subtractTicks(self->original_out, self->original_in)) * multiplier);
    if (last != speed) {
        appendPoint(self, static_cast<double>(self->original_out), static_cast<double>(out), last);
        speed = last;
    }
    const int64_t length = roundTicks(toSlowfast(self, static_cast<double>(self->original_length)));
    appendPoint(self, static_cast<double>(self->original_length), static_cast<double>(length), speed);

    const int64_t lastTick = subtractTicks(length, 1);
    self->slowfast_in = in >= length ? lastTick : in;
    self->slowfast_out = out >= length ? lastTick : out;
    self->slowfast_length = length;
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "slowfast_in %lld, slowfast_out %lld, slowfast_length %lld",
               static_cast<long long>(self->slowfast_in), static_cast<long long>(self->slowfast_out),
               static_cast<long long>(self->slowfast_length));
}

void copyPoints(mlt_slowfast from, mlt_slowfast to)
{
    const int count = pointCount(from);
    for (int index = 0; index < count; ++index) {
        const mlt_slowfast_point *point = pointAt(from, index);
        appendPoint(to, point->original, point->slowfast, point->speed);
    }
}

int64_t positionOf(mlt_properties properties, const char *name)
{
    return mlt_properties_get_int64(properties, name);
}

// Rebuilds from the producer's curve; every conversion uses the map as it stood before.
void resetToCurve(mlt_slowfast self, mlt_producer producer, int64_t segmentsLength)
{
    mlt_properties properties = mlt_producer_properties(producer);
    const int64_t in = roundTicks(toOriginal(self, mlt_properties_get_double(properties, "in")));
    const int64_t end = roundTicks(toOriginal(self, mlt_properties_get_double(properties, "out") + 1));
    const int64_t length = roundTicks(toOriginal(self, static_cast<double>(segmentsLength)));
    const char *curve = mlt_properties_get(properties, "speed");
    mlt_slowfast_set(self, length, in, subtractTicks(end, 1), curve ? curve : "1", 1.0);

    mlt_events_block(properties, producer);
    mlt_properties_set_int64(properties, "length", roundTicks(toSlowfast(self, static_cast<double>(length))));
    mlt_events_unblock(properties, producer);
    mlt_producer_set_in_and_out(producer, roundTicks(toSlowfast(self, static_cast<double>(in))),
                                subtractTicks(roundTicks(toSlowfast(self, static_cast<double>(end))), 1));
    mlt_properties_set_int64(properties, "speed_src_length", subtractTicks(end, in));
}

void writeRange(mlt_producer producer, int64_t length, int64_t in, int64_t out)
{
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_events_block(properties, producer);
    mlt_properties_set_int64(properties, "length", length);
    mlt_properties_set_int64(properties, "in", in);
    mlt_events_unblock(properties, producer);
    mlt_properties_set_int64(properties, "out", out);
}

// A constant speed: leaving a curve at speed 1 makes the map the identity; any other speed
// becomes one straight line through the origin.
void resetToConstant(mlt_slowfast self, mlt_producer producer, int64_t segmentsLength, bool wasCurve)
{
    mlt_properties properties = mlt_producer_properties(producer);
    double speed = usableSpeed(mlt_properties_get_double(properties, "speed"));
    if (speed < DBL_MIN)
        speed = DBL_MIN;
    const double in = toOriginal(self, mlt_properties_get_double(properties, "in"));
    const double end = toOriginal(self, mlt_properties_get_double(properties, "out") + 1);
    if (speed == 1 && wasCurve) {
        mlt_slowfast_clear(self);
        writeRange(producer, segmentsLength, roundTicks(in), subtractTicks(roundTicks(end), 1));
        return;
    }
    const int64_t length = roundTicks(static_cast<double>(segmentsLength) / speed);
    writeRange(producer, length, roundTicks(in / speed), subtractTicks(roundTicks(end / speed), 1));
    Lock lock(&self->lock);
    freePoints(self);
    appendPoint(self, 0, 0, speed);
    appendPoint(self, static_cast<double>(segmentsLength), static_cast<double>(length), speed);
}

mlt_speed_range *newRange(int64_t start, int64_t duration, int64_t scaleDuration)
{
    auto *range = static_cast<mlt_speed_range *>(calloc(1, sizeof(mlt_speed_range)));
    if (range) {
        range->start = start;
        range->duration = duration;
        range->scale_duration = scaleDuration;
    }
    return range;
}

void pushRange(mlt_deque ranges, mlt_speed_range *range)
{
    if (range && mlt_deque_push_back(ranges, range) != 0)
        free(range);
}

// The whole in..out range at one constant speed.
void constantRange(mlt_producer producer, mlt_deque ranges, bool fromZero, int64_t in)
{
    mlt_properties properties = mlt_producer_properties(producer);
    const double speed = mlt_properties_get_double(properties, "speed");
    const int64_t length = positionOf(properties, "length");
    const int64_t start = fromZero ? 0 : truncTicks(static_cast<double>(in) * speed);
    const int64_t duration = addTicks(subtractTicks(truncTicks(static_cast<double>(length) * speed - 1), start), 1);
    pushRange(ranges, newRange(start, duration, subtractTicks(length, in)));
}

// One record per pair of points from the last pair back to the one holding the start.
int curveRanges(mlt_slowfast self, mlt_deque ranges, bool fromZero, int64_t in)
{
    Lock lock(&self->lock);
    const int count = pointCount(self);
    if (count == 0)
        return -1;
    const double start = fromZero ? 0 : static_cast<double>(roundTicks(toOriginal(self, static_cast<double>(in))));
    for (int index = count - 2; index >= 0; --index) {
        const mlt_slowfast_point *p = pointAt(self, index);
        const mlt_slowfast_point *q = pointAt(self, index + 1);
        if (p->original >= start) {
            pushRange(ranges, newRange(truncTicks(p->original), truncTicks(q->original - p->original + 1),
                                       truncTicks(q->slowfast - p->slowfast + 1)));
            continue;
        }
        pushRange(ranges, newRange(truncTicks(start), truncTicks(q->original - start + 1),
                                   truncTicks(q->slowfast - static_cast<double>(in) + 1)));
        break;
    }
    return 0;
}

} // namespace

extern "C" {

mlt_slowfast mlt_slowfast_new(void)
{
    auto self = static_cast<mlt_slowfast>(calloc(1, sizeof(struct mlt_slowfast_s)));
    if (!self)
        return nullptr;
    self->curve = mlt_property_init();
    self->points = mlt_deque_init();
    if (!self->curve || !self->points || !RecursiveMutex::init(&self->lock_attributes, &self->lock)) {
        mlt_property_close(self->curve);
        mlt_deque_close(self->points);
        free(self);
        return nullptr;
    }
    self->multiplier = 1.0;
    self->frame_rate_den = kDefaultFrameRateDen;
    return self;
}

mlt_slowfast mlt_slowfast_copy(mlt_slowfast src)
{
    if (!src)
        return nullptr;
    mlt_slowfast self = mlt_slowfast_new();
    if (!self)
        return nullptr;
    Lock lock(&src->lock);
    self->multiplier = src->multiplier;
    self->original_in = src->original_in;
    self->original_out = src->original_out;
    self->original_length = src->original_length;
    self->slowfast_in = src->slowfast_in;
    self->slowfast_out = src->slowfast_out;
    self->slowfast_length = src->slowfast_length;
    self->frame_rate_den = src->frame_rate_den;
    mlt_property_set_string(self->curve, mlt_property_get_string(src->curve));
    // The points are taken as they stand rather than rebuilt from the curve: a map last set
    // from a constant speed holds points its curve string does not describe.
    copyPoints(src, self);
    return self;
}

void mlt_slowfast_close(mlt_slowfast self)
{
    if (!self)
        return;
    freePoints(self);
    mlt_deque_close(self->points);
    mlt_property_close(self->curve);
    RecursiveMutex::destroy(&self->lock_attributes, &self->lock);
    free(self);
}

int mlt_slowfast_clear(mlt_slowfast self)
{
    if (!self)
        return -1;
    Lock lock(&self->lock);
    freePoints(self);
    return 0;
}

int mlt_slowfast_set(mlt_slowfast self, int64_t original_length, int64_t original_in, int64_t original_out,
                     const char *speed, double multiplier)
{
    if (!self || !speed)
        return -1;
    Lock lock(&self->lock);
    self->original_length = original_length;
    self->original_in = original_in;
    self->original_out = original_out;
    self->multiplier = multiplier;
    mlt_property_set_string(self->curve, speed);
    rebuild(self);
    return 0;
}

int mlt_slowfast_set_points(mlt_slowfast self, const char *speed)
{
    if (!self || !speed)
        return -1;
    Lock lock(&self->lock);
    mlt_property_set_string(self->curve, speed);
    rebuild(self);
    return 0;
}

int mlt_slowfast_set_original_in_out(mlt_slowfast self, int64_t original_in, int64_t original_out)
{
    if (!self)
        return -1;
    Lock lock(&self->lock);
    self->original_in = original_in;
    self->original_out = original_out;
    rebuild(self);
    return 0;
}

int mlt_slowfast_set_point(mlt_slowfast self, int64_t original, int64_t slowfast, double speed)
{
    if (!self || !(speed > 0))
        return -1;
    Lock lock(&self->lock);
    appendPoint(self, static_cast<double>(original), static_cast<double>(slowfast), speed);
    return 0;
}

mlt_slowfast_point *mlt_slowfast_point_new(double original, double slowfast, double speed)
{
    auto *point = static_cast<mlt_slowfast_point *>(malloc(sizeof(mlt_slowfast_point)));
    if (point) {
        point->original = original;
        point->slowfast = slowfast;
        point->speed = speed;
    }
    return point;
}

mlt_deque mlt_slowfast_get_points(mlt_slowfast self)
{
    mlt_deque copies = mlt_deque_init();
    if (!self || !copies)
        return copies;
    Lock lock(&self->lock);
    const int count = pointCount(self);
    for (int index = 0; index < count; ++index) {
        const mlt_slowfast_point *point = pointAt(self, index);
        mlt_slowfast_point *copy = mlt_slowfast_point_new(point->original, point->slowfast, point->speed);
        if (!copy || mlt_deque_push_back(copies, copy) != 0)
            free(copy);
    }
    return copies;
}

mlt_slowfast_point *mlt_slowfast_get_point(mlt_slowfast self, int index)
{
    if (!self)
        return nullptr;
    Lock lock(&self->lock);
    return pointAt(self, index);
}

int mlt_slowfast_get_deque_count(mlt_slowfast self)
{
    if (!self)
        return 0;
    Lock lock(&self->lock);
    return pointCount(self);
}

double mlt_slowfast_get_original_position(mlt_slowfast self, double slowfast_position)
{
    return self ? toOriginal(self, slowfast_position) : -1;
}

double mlt_slowfast_get_slowfast_position(mlt_slowfast self, double original_position)
{
    return self ? toSlowfast(self, original_position) : -1;
}

double mlt_slowfast_get_speed_at_original_position(mlt_slowfast self, int64_t position)
{
    return speedInForce(self, position, originalKey);
}

double mlt_slowfast_get_speed_at_slowfast_position(mlt_slowfast self, int64_t position)
{
    return speedInForce(self, position, slowfastKey);
}

void mlt_slowfast_set_frame_rate_den(mlt_slowfast self, int frame_rate_den)
{
    // A step of 0 would never advance the rebuild's walk.
    if (self && frame_rate_den > 0)
        self->frame_rate_den = frame_rate_den;
}

void mlt_slowfast_print(mlt_slowfast self)
{
    if (!self)
        return;
    // Held so that a rebuild on another thread cannot free a point while it is printed.
    Lock lock(&self->lock);
    const int count = pointCount(self);
    for (int index = 0; index < count; ++index) {
        const mlt_slowfast_point *point = pointAt(self, index);
        TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "original(%f), slowfast(%f), speed(%f) ", point->original,
                   point->slowfast, point->speed);
    }
}

int mlt_slowfast_get_time_range_array(mlt_slowfast self, mlt_producer producer, mlt_deque ranges, bool from_zero,
                                      int64_t offset)
{
    if (!self || !producer || !ranges)
        return -1;
    mlt_properties properties = mlt_producer_properties(producer);
    const int64_t in = addTicks(positionOf(properties, "in"), offset);
    if (!mlt_properties_get_int(properties, "is_curve_speed")) {
        constantRange(producer, ranges, from_zero, in);
        return 0;
    }
    return curveRanges(self, ranges, from_zero, in);
}

int mlt_slowfast_reset_speed(mlt_slowfast self, mlt_producer producer)
{
    if (!self || !producer)
        return -1;
    mlt_properties properties = mlt_producer_properties(producer);
    const int curve = mlt_properties_get_int(properties, "is_curve_speed");
    const int wasCurve = mlt_properties_get_int(properties, "is_curve_speed_last");
    const int64_t segmentsLength = positionOf(properties, "segments_length");
    const char *speed = mlt_properties_get(properties, "speed");
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER, "is_curve_speed %d, is_curve_speed_last %d, speed %s, segments_length %lld",
               curve, wasCurve, speed ? speed : "(null)", static_cast<long long>(segmentsLength));

    Lock lock(&self->lock);
    if (curve)
        resetToCurve(self, producer, segmentsLength);
    else
        resetToConstant(self, producer, segmentsLength, wasCurve != 0);
    mlt_properties_set_int(properties, "is_curve_speed_last", curve);
    return 0;
}

} // extern "C"
