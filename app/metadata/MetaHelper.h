#pragma once

#include "mlt_types.h"

#include <string>

namespace Mlt {
class Producer;
}

// Reads a clip's camera metadata for the engine producer that plays it.
class MetaHelper
{
public:
    MetaHelper() = delete;

    // 0 when the producer carries its camera's raw metadata samples (the engine's file producers
    // store the first ones of a camera clip when they open it), -1 otherwise; the producer's
    // "metadata_error_info" then says why. The text argument is not used (callers pass null).
    static int fetchMetadata(Mlt::Producer *producer, char *text);
    // The producer's "metadata_error_info"; empty when absent, "producer is nullptr" without a
    // producer.
    static std::string getErrorInfo(Mlt::Producer *producer);
    static std::string getErrorInfo(mlt_producer producer);
};
