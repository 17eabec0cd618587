// The engine consumer behind a consumer's own record, the hooks
// of a consumer that plays on a ConsumerWorkerThread of its record ("worker"), and the
// "<width>x<height>" creation argument of the SDL consumers.
#ifndef CONSUMER_RECORD_H
#define CONSUMER_RECORD_H

#include "mlt_consumer.h"
#include "mlt_properties.h"

#include <cstdio>

// The new engine consumer with the record as its child (the record points back itself); null,
// with the record freed, when either the record or the consumer is missing.
template <typename Record> mlt_consumer attachNewConsumer(mlt_profile profile, Record *record)
{
    if (!record)
        return nullptr;
    mlt_consumer consumer = mlt_consumer_new(profile);
    if (!consumer) {
        delete record;
        return nullptr;
    }
    consumer->child = record;
    return consumer;
}

// The stop, is-stopped and close hooks of a consumer whose record plays on its "worker"; the
// start hook is the consumer's own.
template <typename Record> void installWorkerHooks(mlt_consumer consumer)
{
    consumer->stop = [](mlt_consumer self) {
        static_cast<Record *>(self->child)->worker.stop();
        return 0;
    };
    consumer->is_stopped = [](mlt_consumer self) { return static_cast<Record *>(self->child)->worker.running() ? 0 : 1; };
    consumer->close = [](mlt_consumer self) {
        mlt_consumer_stop(self);
        delete static_cast<Record *>(self->child);
        self->child = nullptr;
    };
}

// Sets "width" and "height" from a size argument of the form "<width>x<height>"; false (nothing
// set) for any other argument.
inline bool setSizeFromArgument(mlt_properties properties, const void *size)
{
    int width = 0;
    int height = 0;
    if (!size || std::sscanf(static_cast<const char *>(size), "%dx%d", &width, &height) != 2)
        return false;
    mlt_properties_set_int(properties, "width", width);
    mlt_properties_set_int(properties, "height", height);
    return true;
}

#endif
