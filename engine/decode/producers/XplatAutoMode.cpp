#include "XplatAutoMode.h"

#include "Timeremapping.h"
#include "base/tarvo_log.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

// Seek flag bit: the consumer wants this frame alone, without read-ahead.
constexpr int64_t kSeekFlagNoReadAhead = 4;
// Segment bounds closer than this to "in" or "out" count as the clip's own bounds.
constexpr int64_t kBoundTolerance = 1000;
// Segment bounds reported by the speed curve may be off by rounding; searched this far.
constexpr int64_t kRoundingSearch = 10;
constexpr int64_t kEndMessageDistance = 1001;

} // namespace

int64_t XplatAutoMode::correctStart(Timeremapping& remapping, int segment, int64_t start)
{
    for (int64_t q = std::max<int64_t>(start - kRoundingSearch, 0); q < start + kRoundingSearch; ++q) {
        if (remapping.get_segment_index_at_remapping_position(q) != segment)
            continue;
        if (q != start)
            TARVO_LOGW(TARVO_LOG_MODULE_PRODUCER, "segment_start_position_rounding_error got: %lld real: %lld",
                       static_cast<long long>(start), static_cast<long long>(q));
        return q;
    }
    return start;
}

int64_t XplatAutoMode::correctEnd(Timeremapping& remapping, int segment, int64_t start, int64_t end, int64_t out)
{
    const int64_t lowest = std::max<int64_t>(start - kRoundingSearch, 0);
    for (int64_t q = std::min(end + kRoundingSearch, out - 1); q >= lowest; --q) {
        if (remapping.get_segment_index_at_remapping_position(q) != segment)
            continue;
        if (end != q + 1 && std::llabs(out - end) >= kEndMessageDistance)
            TARVO_LOGW(TARVO_LOG_MODULE_PRODUCER, "segment_end_position_rounding_error got: %lld real: %lld",
                       static_cast<long long>(end), static_cast<long long>(q + 1));
        return q + 1;
    }
    return end;
}

AutoModeDecision XplatAutoMode::decide(const AutoModeInput& input, Timeremapping& remapping)
{
    AutoModeDecision d;
    d.originTarget = input.position;
    d.proxyTarget = input.position;
    if (input.specMode == 3) {
        d.useProxy = true;
        return d;
    }
    if (input.specMode != 4)
        return d;

    const int64_t position = input.position;
    int segment = 0;
    int64_t start = input.in;
    int64_t end = input.out;
    bool found = false;
    {
        std::lock_guard<Timeremapping> lock(remapping);
        segment = remapping.get_segment_index_at_remapping_position(position);
        found = remapping.get_remapped_segment_range_at_index(segment, &start, &end) != 0;
        if (found) {
            start = correctStart(remapping, segment, start);
            end = correctEnd(remapping, segment, start, end, input.out);
        }
    }
    const bool isFirst = std::llabs(start - input.in) < kBoundTolerance;
    const bool isLast = std::llabs(end - input.out) < kBoundTolerance;
    TARVO_LOGD(TARVO_LOG_MODULE_PRODUCER,
               "automode segment info pos:%lld start:%lld end:%lld segment:%d from_seek:%d isFirst:%d isLast:%d",
               static_cast<long long>(position), static_cast<long long>(start), static_cast<long long>(end), segment,
               input.fromSeek, isFirst ? 1 : 0, isLast ? 1 : 0);

    const bool nearStart = found && position - start >= 0 && position - start < kNearWindow && !isFirst;
    if (nearStart)
        d.originTarget = start + kNearWindow;
    const bool nearEnd = found && end - position >= 0 && end - position < kNearWindow && !isLast;
    if (nearEnd)
        d.proxyTarget = end;
    const bool seekWithoutReadAhead = input.fromSeek != 0 && (input.seekFlag & kSeekFlagNoReadAhead) != 0;
    d.useProxy = input.originStarted ? (seekWithoutReadAhead || nearStart) : true;
    d.preTriggerOrigin = input.originStarted && !seekWithoutReadAhead && nearStart &&
                         d.originTarget != input.lastOriginTrigger && d.originTarget < end;
    d.preTriggerProxy = !d.useProxy && nearEnd && d.proxyTarget != input.lastProxyTrigger;
    d.atSegmentEnd = found && end - position >= 0 && static_cast<double>(end - position) < input.frameTicks;
    return d;
}
