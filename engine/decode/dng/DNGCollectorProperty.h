// How a DNGMetaCollector travels on a frame: under "dng_meta_collector" as a heap copy of its
// shared pointer that the property bag releases with the frame.
#ifndef ENGINE_DECODE_DNG_DNG_COLLECTOR_PROPERTY_H
#define ENGINE_DECODE_DNG_DNG_COLLECTOR_PROPERTY_H

#include "DNGMetaCollector.h"
#include "mlt_types.h"

#include <memory>

class DNGCollectorProperty
{
public:
    static constexpr const char kName[] = "dng_meta_collector";

    // Stores a copy of the pointer (an empty one too); 0 on success.
    static int set(mlt_properties properties, const std::shared_ptr<DNGMetaCollector>& collector);
    // Whether the key is there at all, whatever it holds.
    static bool has(mlt_properties properties);
    // The record; empty when the key is missing or holds an empty pointer.
    static std::shared_ptr<DNGMetaCollector> get(mlt_properties properties);
};

#endif
