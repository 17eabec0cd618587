#pragma once

#include "ZKProfile.h"
#include "ZKSource.h"

#include "mlt_producer.h"

#include <memory>

// The one place where the program makes the engine side of a clip. Never returns null: a file the
// engine cannot open yields a source whose get_producer() is null.
class ZKSourceFactory
{
public:
    ZKSourceFactory() = delete;

    // extraAudioCount -1 probes the file for its extra audio streams (opening it once more); 0 or
    // less gives a single source, more a multi source. The source is initialised.
    static std::shared_ptr<ZKSource> create(std::shared_ptr<ZKProfile> profile, const char *path,
                                            int extraAudioCount);
    // A single source over a producer that already exists.
    static std::shared_ptr<ZKSource> create(std::shared_ptr<ZKProfile> profile, mlt_producer producer);
};
