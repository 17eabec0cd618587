// The producer's speed-curve object travels in its property bag under "mlt_timeremapping_sptr"
// as property data holding a heap copy of a shared pointer: the bag keeps one reference and
// every reader takes its own.
#ifndef ENGINE_DECODE_ADAPTORS_TIMEREMAPPING_PROPERTY_H
#define ENGINE_DECODE_ADAPTORS_TIMEREMAPPING_PROPERTY_H

#include "mlt_types.h"

#include <cstdint>
#include <memory>

class Timeremapping;

class TimeremappingProperty
{
public:
    static constexpr const char* kName = "mlt_timeremapping_sptr";

    // A new reference, empty when the producer has none.
    static std::shared_ptr<Timeremapping> get(mlt_properties properties);
    // Replaces the stored reference; an empty pointer removes it.
    static void set(mlt_properties properties, const std::shared_ptr<Timeremapping>& remapping);
    // The source position of an output position, and (when asked) the index of its time
    // segment. Only a producer with a "speed" or "segments" property is remapped; the speed
    // curve's lock is held for the queries.
    static int64_t sourcePosition(mlt_properties producer, Timeremapping* remapping, int64_t position,
                                  int32_t* segmentIndex);
};

#endif
