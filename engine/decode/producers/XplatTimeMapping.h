// The clip's speed curve as the demuxers take it: the ranges of the speed curve (ticks) turned
// into source-to-target time mappings in seconds, gaps in the source bridged by fillers of one
// microsecond so that the demuxer knows the skipped samples belong to no output frame.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_TIME_MAPPING_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_TIME_MAPPING_H

#include "demux/VideoSampleIndex.h"
#include "mlt_types.h"

#include <cstdint>
#include <vector>

struct XplatTickRange
{
    int64_t start;
    int64_t duration;
    int64_t scaledDuration;
};

class XplatTimeMapping
{
public:
    // ranges in source order; ticksPerSecond is the profile's frame-rate numerator.
    static std::vector<tarvo::TarvoTimeMapping> build(const std::vector<XplatTickRange>& ranges,
                                                      int64_t ticksPerSecond);
    // Empties the deque of malloc'ed speed-range records the speed curve appended (last range
    // first) and returns them in source order.
    static std::vector<XplatTickRange> takeRanges(mlt_deque deque);
};

#endif
