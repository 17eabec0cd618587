/*
 * AvformatTimeRanges.h -- the time ranges of an "avasset" clip, as the video and audio paths of
 * the producer both walk them.
 */
#ifndef AVFORMAT_TIME_RANGES_H
#define AVFORMAT_TIME_RANGES_H

#include "ProducerAvformatRecord.h"

#include <cstdint>
#include <vector>

// The time ranges of the clip in chronological order (the core lists them last range first);
// videoForm asks for the ranges in the video's frame form, offset shifts them.
std::vector<mlt_speed_range> avformat_time_ranges(producer_avformat self, bool videoForm, int64_t offset);

#endif
