/*
 * mlt_time.cpp -- rational time values, ranges and range-to-range mappings.
 *
 * Products of a value and a timescale can exceed 64 bits, so every multiply runs on 128-bit
 * intermediates and results are brought back into range: a value saturates, a timescale that
 * no longer fits 32 bits is reduced or, failing that, the time is rescaled to the larger of
 * the input timescales.
 */
#include "mlt_time.h"
#include "internal/Ticks.h"

#include "mlt_property.h"
#include "base/tarvo_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

using wide = __int128;

constexpr int32_t kDefaultTimescale = 30000;
// The denominator that turns a floating factor into an integer fraction.
constexpr int64_t kFactorDenominator = 2147483647;

// A timescale of 0 would make every division by it undefined; it reads as the tick rate.
int32_t usable_scale(int32_t timescale)
{
    return timescale == 0 ? kDefaultTimescale : timescale;
}

wide magnitude(wide value)
{
    return value < 0 ? -value : value;
}

wide gcd(wide a, wide b)
{
    a = magnitude(a);
    b = magnitude(b);
    while (b != 0) {
        wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool fits_scale(wide timescale)
{
    return timescale >= std::numeric_limits<int32_t>::min() && timescale <= std::numeric_limits<int32_t>::max();
}

// Brings an exact 128-bit fraction back to an mlt_time. Exact whenever the reduced timescale
// fits 32 bits; otherwise the value is rescaled to fallback_scale (positive, truncating).
mlt_time narrow(wide value, wide timescale, wide fallback_scale)
{
    if (!fits_scale(timescale)) {
        wide g = gcd(value, timescale);
        if (g > 1) {
            value /= g;
            timescale /= g;
        }
    }
    if (!fits_scale(timescale)) {
        // |value| < 2^95 and |fallback| < 2^31 here, so the product stays within 128 bits.
        value = value * fallback_scale / timescale;
        timescale = fallback_scale;
    }
    return mlt_time_make(mlt::internal::saturateTicks(value), static_cast<int32_t>(timescale));
}

// The exact sum (sign 1) or difference (sign -1) on the common timescale, not reduced.
mlt_time combine(mlt_time a, mlt_time b, int sign)
{
    const int32_t as = usable_scale(a.timescale);
    const int32_t bs = usable_scale(b.timescale);
    const wide g = gcd(as, bs);
    const wide value = wide(a.value) * (bs / g) + sign * (wide(b.value) * (as / g));
    const wide timescale = wide(as) * (bs / g);
    wide larger = std::max(magnitude(as), magnitude(bs));
    if (larger > std::numeric_limits<int32_t>::max())
        larger = std::numeric_limits<int32_t>::max();
    return narrow(value, timescale, larger);
}

// Sign of a.value × b.timescale − b.value × a.timescale, exact.
int cross_compare(mlt_time a, mlt_time b)
{
    const wide left = wide(a.value) * usable_scale(b.timescale);
    const wide right = wide(b.value) * usable_scale(a.timescale);
    return left < right ? -1 : left > right ? 1 : 0;
}

// Numbers in time texts are read as property values are ("0x" prefixes hexadecimal).
template<typename Read>
auto read_number(const std::string &text, Read read) -> decltype(read(mlt_property()))
{
    mlt_property cell = mlt_property_init();
    if (!cell)
        return 0;
    mlt_property_set_string(cell, text.c_str());
    const auto value = read(cell);
    mlt_property_close(cell);
    return value;
}

int64_t parse_int64(const std::string &text)
{
    return read_number(text, [](mlt_property cell) { return mlt_property_get_int64(cell); });
}

int32_t parse_int(const std::string &text)
{
    return read_number(text, [](mlt_property cell) { return mlt_property_get_int(cell, nullptr, nullptr); });
}

int32_t parse_scale_or_default(int32_t timescale)
{
    return timescale > 0 ? timescale : kDefaultTimescale;
}

// Offset of time into source as a fraction of the source duration; 0 for an empty source,
// which has no fraction to give.
double fraction_of(mlt_time time, mlt_timerange source)
{
    const double duration = mlt_time_get_seconds(source.duration);
    if (duration == 0.0)
        return 0.0;
    return (mlt_time_get_seconds(time) - mlt_time_get_seconds(source.start)) / duration;
}

} // namespace

extern "C" {

mlt_time mlt_time_make(int64_t value, int32_t timescale)
{
    mlt_time time;
    time.value = value;
    time.timescale = timescale;
    time.flags = 0;
    return time;
}

mlt_time mlt_time_make_with_seconds(double seconds, int32_t timescale)
{
    return mlt_time_make(mlt::internal::truncTicks(std::round(seconds * timescale)), timescale);
}

double mlt_time_get_seconds(mlt_time time)
{
    return static_cast<double>(time.value) / usable_scale(time.timescale);
}

mlt_time mlt_time_convert_scale(mlt_time time, int32_t timescale)
{
    mlt_time result = time;
    result.value = mlt::internal::saturateTicks(wide(time.value) * timescale / usable_scale(time.timescale));
    result.timescale = timescale;
    return result;
}

mlt_time mlt_time_add(mlt_time a, mlt_time b)
{
    return combine(a, b, 1);
}

mlt_time mlt_time_subtract(mlt_time a, mlt_time b)
{
    return combine(a, b, -1);
}

mlt_time mlt_time_multiply(mlt_time time, int64_t multiplier)
{
    time.value = mlt::internal::saturateTicks(wide(time.value) * multiplier);
    return time;
}

mlt_time mlt_time_multiply_float64(mlt_time time, double factor)
{
    // Rounded half away from zero: adding one half before truncating would round a negative
    // factor toward zero and lose a unit (a factor of -1 would not give the exact negation).
    wide num = mlt::internal::truncTicks(std::round(factor * kFactorDenominator));
    wide den = kFactorDenominator;
    if (num != 0) {
        const wide g = gcd(num, den);
        num /= g;
        den /= g;
    }

    wide value = time.value;
    int32_t timescale = usable_scale(time.timescale);
    if (timescale < kDefaultTimescale) {
        value = mlt::internal::saturateTicks(value * kDefaultTimescale / timescale);
        timescale = kDefaultTimescale;
    }

    const int64_t product = mlt::internal::saturateTicks(value * num / den);
    if (product == 0)
        return mlt_time_make(0, timescale);
    const wide g = gcd(product, timescale);
    return mlt_time_make(static_cast<int64_t>(product / g), static_cast<int32_t>(timescale / g));
}

mlt_time mlt_time_divide(mlt_time time, double divisor)
{
    if (divisor == 0.0)
        return mlt_time_make(0, 0);
    return mlt_time_multiply_float64(time, 1.0 / divisor);
}

mlt_time mlt_time_by_ratio(mlt_time time, int64_t num, int64_t den)
{
    time.value = mlt::internal::saturateTicks(wide(time.value) * num / (den == 0 ? 1 : den));
    return time;
}

mlt_time mlt_time_minimum(mlt_time a, mlt_time b)
{
    return cross_compare(b, a) < 0 ? b : a;
}

mlt_time mlt_time_maximum(mlt_time a, mlt_time b)
{
    return cross_compare(b, a) > 0 ? b : a;
}

mlt_time mlt_time_absolute_value(mlt_time time)
{
    if (time.value < 0)
        time.value = mlt::internal::saturateTicks(-wide(time.value));
    return time;
}

int mlt_time_compare(mlt_time a, mlt_time b)
{
    return cross_compare(a, b);
}

void mlt_time_print(mlt_time time)
{
    printf("mlt_time {%lld/%d = %f} Value: %lld, Timescale: %d, flags 0x%08X\n", static_cast<long long>(time.value),
           time.timescale, mlt_time_get_seconds(time), static_cast<long long>(time.value), time.timescale,
           time.flags);
}

mlt_time mlt_time_parse(const char *text, int32_t timescale)
{
    if (!text || !*text)
        return mlt_time_make(0, timescale);
    const char *slash = strchr(text, '/');
    if (slash)
        return mlt_time_make(parse_int64(std::string(text, slash - text)), parse_int(slash + 1));
    return mlt_time_make(parse_int64(text), parse_scale_or_default(timescale));
}

mlt_timerange mlt_timerange_make(mlt_time start, mlt_time duration)
{
    mlt_timerange range;
    range.start = start;
    range.duration = duration;
    return range;
}

mlt_timerange mlt_timerange_from_time2time(mlt_time start, mlt_time end)
{
    return mlt_timerange_make(start, mlt_time_subtract(end, start));
}

mlt_time mlt_timerange_get_end(mlt_timerange range)
{
    return mlt_time_add(range.start, range.duration);
}

int mlt_timerange_contains_time(mlt_timerange range, mlt_time time)
{
    const double seconds = mlt_time_get_seconds(time);
    return seconds >= mlt_time_get_seconds(range.start) && seconds < mlt_time_get_seconds(mlt_timerange_get_end(range));
}

int mlt_timerange_contains_timerange(mlt_timerange outer, mlt_timerange inner)
{
    return mlt_time_compare(outer.start, inner.start) <= 0
           && mlt_time_compare(mlt_timerange_get_end(outer), mlt_timerange_get_end(inner)) >= 0;
}

int mlt_timerange_equal(mlt_timerange a, mlt_timerange b)
{
    return mlt_time_compare(a.start, b.start) == 0 && mlt_time_compare(a.duration, b.duration) == 0;
}

mlt_timerange mlt_timerange_get_union(mlt_timerange a, mlt_timerange b)
{
    const mlt_time start = mlt_time_minimum(a.start, b.start);
    const mlt_time end = mlt_time_maximum(mlt_timerange_get_end(a), mlt_timerange_get_end(b));
    return mlt_timerange_from_time2time(start, end);
}

mlt_timerange mlt_timerange_get_intersection(mlt_timerange a, mlt_timerange b)
{
    const mlt_time start = mlt_time_maximum(a.start, b.start);
    const mlt_time end = mlt_time_minimum(mlt_timerange_get_end(a), mlt_timerange_get_end(b));
    if (mlt_time_compare(start, end) >= 0)
        return mlt_timerange_make(start, mlt_time_make(0, usable_scale(start.timescale)));
    return mlt_timerange_from_time2time(start, end);
}

void mlt_timerange_print(mlt_timerange range)
{
    const long long start = range.start.value;
    const long long duration = range.duration.value;
    printf("mlt_timerange Start: (%lld, %d), Duration: (%lld, %d)\n", start, range.start.timescale, duration,
           range.duration.timescale);
    TARVO_LOGI(TARVO_LOG_MODULE_GENERAL, "mlt_timerange Start: (%lld, %d), Duration: (%lld, %d)", start,
               range.start.timescale, duration, range.duration.timescale);
}

mlt_timerange mlt_timerange_parse(const char *text, int32_t timescale)
{
    const char *colon = text ? strchr(text, ':') : nullptr;
    if (!colon)
        return mlt_timerange_make(mlt_time_make(0, 0), mlt_time_make(0, 0));
    timescale = parse_scale_or_default(timescale);
    const std::string start = std::string(text, colon - text);
    return mlt_timerange_make(mlt_time_parse(start.c_str(), timescale), mlt_time_parse(colon + 1, timescale));
}

mlt_time mlt_time_clamp_to_range(mlt_time time, mlt_timerange range)
{
    const double seconds = mlt_time_get_seconds(time);
    if (seconds < mlt_time_get_seconds(range.start))
        return range.start;
    const mlt_time end = mlt_timerange_get_end(range);
    return seconds < mlt_time_get_seconds(end) ? time : end;
}

mlt_time mlt_time_fold_into_range(mlt_time time, mlt_timerange range)
{
    if (mlt_time_compare(range.duration, mlt_time_make(0, 1)) <= 0)
        return range.start;
    // The offset from the start, reduced modulo the duration on their common timescale; the
    // remainder is taken non-negative, so times before the range fold in from its end.
    const mlt_time offset = mlt_time_subtract(time, range.start);
    const int32_t os = usable_scale(offset.timescale);
    const int32_t ds = usable_scale(range.duration.timescale);
    const wide g = gcd(os, ds);
    const wide common = wide(os) * (ds / g);
    const wide value = wide(offset.value) * (ds / g);
    const wide length = wide(range.duration.value) * (os / g);
    wide remainder = value % length;
    if (remainder < 0)
        remainder += length;
    wide larger = std::max(magnitude(os), magnitude(ds));
    if (larger > std::numeric_limits<int32_t>::max())
        larger = std::numeric_limits<int32_t>::max();
    return mlt_time_add(range.start, narrow(remainder, common, larger));
}

mlt_time mlt_time_map_time_from_range2range(mlt_time time, mlt_timerange source, mlt_timerange target)
{
    if (mlt_time_compare(source.duration, target.duration) == 0)
        return mlt_time_add(target.start, mlt_time_subtract(time, source.start));
    const mlt_time offset = mlt_time_multiply_float64(target.duration, fraction_of(time, source));
    return mlt_time_add(target.start, offset);
}

mlt_time mlt_time_map_duration_from_range2range(mlt_time duration, mlt_timerange source, mlt_timerange target)
{
    const double source_seconds = mlt_time_get_seconds(source.duration);
    const double fraction = source_seconds == 0.0 ? 0.0 : mlt_time_get_seconds(duration) / source_seconds;
    return mlt_time_multiply_float64(target.duration, fraction);
}

mlt_timemapping mlt_timemapping_make(mlt_timerange source, mlt_timerange target)
{
    mlt_timemapping mapping;
    mapping.source = source;
    mapping.target = target;
    return mapping;
}

mlt_timemapping mlt_timemapping_make_empty(mlt_timerange range)
{
    return mlt_timemapping_make(range, range);
}

mlt_time mlt_timemapping_time(mlt_time time, mlt_timemapping mapping)
{
    return mlt_time_map_time_from_range2range(time, mapping.source, mapping.target);
}

void mlt_timemapping_print(mlt_timemapping mapping)
{
    TARVO_LOGI(TARVO_LOG_MODULE_GENERAL, "[timeremapping] mlt_timemapping source: (%f,%f), target: (%f,%f)",
               mlt_time_get_seconds(mapping.source.start), mlt_time_get_seconds(mapping.source.duration),
               mlt_time_get_seconds(mapping.target.start), mlt_time_get_seconds(mapping.target.duration));
}

mlt_timemapping mlt_timemapping_parse(const char *text, int32_t timescale)
{
    if (!text || !*text) {
        // The unset mapping: starts flagged 1 with timescale 0, durations of 0/1.
        mlt_time start = mlt_time_make(0, 0);
        start.flags = 1;
        const mlt_timerange range = mlt_timerange_make(start, mlt_time_make(0, 1));
        return mlt_timemapping_make_empty(range);
    }
    const char *bar = strchr(text, '|');
    if (!bar)
        return mlt_timemapping_make_empty(mlt_timerange_parse(text, timescale));
    const std::string source = std::string(text, bar - text);
    return mlt_timemapping_make(mlt_timerange_parse(source.c_str(), timescale),
                                mlt_timerange_parse(bar + 1, timescale));
}

} // extern "C"
