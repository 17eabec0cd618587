#include "XplatTimeMapping.h"

#include "mlt_deque.h"
#include "mlt_slowfast.h"

#include <cstdlib>

namespace {

constexpr TarvoRational kFillerDuration{1, 1000000};

TarvoRational seconds(int64_t ticks, int64_t ticksPerSecond)
{
    return tarvo_rational_make(ticks, ticksPerSecond);
}

} // namespace

std::vector<tarvo::TarvoTimeMapping> XplatTimeMapping::build(const std::vector<XplatTickRange>& ranges,
                                                             int64_t ticksPerSecond)
{
    std::vector<tarvo::TarvoTimeMapping> mappings;
    if (ticksPerSecond <= 0)
        return mappings;
    int64_t target = 0;
    for (const XplatTickRange& range : ranges) {
        const TarvoRational start = seconds(range.start, ticksPerSecond);
        if (!mappings.empty()) {
            const tarvo::TarvoTimeMapping& previous = mappings.back();
            const TarvoRational sourceEnd = tarvo_rationalrange_get_end(previous.source);
            if (tarvo_rational_compare(start, sourceEnd) > 0) {
                tarvo::TarvoTimeMapping filler;
                filler.source = tarvo_rationalrange_make(sourceEnd, tarvo_rational_sub(start, sourceEnd));
                filler.target = tarvo_rationalrange_make(tarvo_rationalrange_get_end(previous.target), kFillerDuration);
                mappings.push_back(filler);
            }
        }
        tarvo::TarvoTimeMapping mapping;
        mapping.source = tarvo_rationalrange_make(start, seconds(range.duration, ticksPerSecond));
        mapping.target = tarvo_rationalrange_make(seconds(target, ticksPerSecond),
                                                  seconds(range.scaledDuration, ticksPerSecond));
        mappings.push_back(mapping);
        target += range.scaledDuration;
    }
    return mappings;
}

std::vector<XplatTickRange> XplatTimeMapping::takeRanges(mlt_deque deque)
{
    std::vector<XplatTickRange> ranges;
    while (mlt_deque_count(deque) > 0) {
        auto* record = static_cast<mlt_speed_range*>(mlt_deque_pop_back(deque));
        if (record == nullptr)
            continue;
        ranges.push_back({record->start, record->duration, record->scale_duration});
        std::free(record);
    }
    return ranges;
}
