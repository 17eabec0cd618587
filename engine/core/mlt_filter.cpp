/*
 * mlt_filter.cpp -- the filter base: window, position and progress, and the frame request of
 * a filter connected in a chain.
 */
#include "mlt_filter.h"

#include "mlt_frame.h"
#include "mlt_producer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultPriority = 30000;

// The longest frame property name under which a filter records the positions it processed.
constexpr size_t kPositionKeyLength = 19;

mlt_properties bagOf(mlt_filter self)
{
    return &self->parent.parent;
}

mlt_filter filterOf(mlt_service service)
{
    // A filter record starts with its service.
    return reinterpret_cast<mlt_filter>(service);
}

// "pos." and the filter's "_unique_id", cut to the key length.
void positionKey(mlt_filter self, char (&key)[kPositionKeyLength + 1])
{
    const char *id = mlt_properties_get(bagOf(self), "_unique_id");
    std::snprintf(key, sizeof key, "pos.%s", id ? id : "");
}

// out - in + 1 of a window, or 0 when it has no (positive) end.
mlt_position windowLength(mlt_properties properties)
{
    const mlt_position out = mlt_properties_get_position(properties, "out");
    return out > 0 ? out - mlt_properties_get_position(properties, "in") + 1 : 0;
}

bool inWindow(mlt_position position, mlt_position in, mlt_position out)
{
    return position >= in && (out == 0 || position <= out);
}

// A filter connected in a chain: pulls from its input and processes the frames of its track.
int filterGetFrame(mlt_service service, mlt_frame *frame, int index)
{
    mlt_filter self = filterOf(service);
    mlt_properties properties = bagOf(self);
    const int track = mlt_properties_get_int(properties, "track");
    const mlt_position in = mlt_filter_get_in(self);
    const mlt_position out = mlt_filter_get_out(self);
    const int result = mlt_service_get_frame(mlt_service_producer(service), frame, index);
    if (index != track && track != -1)
        return result;
    if (result != 0) {
        // One broken source must not stop the chain: the filter's track carries on with an
        // empty frame.
        mlt_frame_close(*frame);
        *frame = mlt_frame_init(service);
        return 0;
    }
    if (inWindow(mlt_frame_get_position(*frame), in, out))
        *frame = mlt_filter_process(self, *frame);
    return 0;
}

void filterChainNotify(mlt_service service, mlt_service_event event, void *value, void *other)
{
    mlt_filter self = filterOf(service);
    mlt_service_chain_notify(mlt_service_producer(service), event, value, other);
    if (self->chain_notify)
        self->chain_notify(self, event, value, other);
}

void filterClose(mlt_service service)
{
    mlt_filter self = filterOf(service);
    if (self->close)
        self->close(self);
}

} // namespace

extern "C" {

int mlt_filter_init(mlt_filter self, void *child)
{
    if (!self)
        return 1;
    std::memset(static_cast<void *>(self), 0, sizeof(struct mlt_filter_s));
    self->child = child;
    mlt_service service = mlt_filter_service(self);
    if (mlt_service_init(service, self) != 0)
        return 1;
    service->get_frame = filterGetFrame;
    service->chain_notify = filterChainNotify;
    service->close = filterClose;
    mlt_properties properties = bagOf(self);
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", 0);
    mlt_properties_set_int(properties, "track", 0);
    mlt_properties_set_int(properties, "priority", kDefaultPriority);
    return 0;
}

mlt_filter mlt_filter_new(void)
{
    auto self = static_cast<mlt_filter>(mlt_zero_alloc(sizeof(struct mlt_filter_s)));
    if (self && mlt_filter_init(self, nullptr) != 0) {
        std::free(self); // a failed init leaves no bag behind to own the block
        return nullptr;
    }
    return self;
}

mlt_service mlt_filter_service(mlt_filter self)
{
    return self ? &self->parent : nullptr;
}

mlt_properties mlt_filter_properties(mlt_filter self)
{
    return self ? bagOf(self) : nullptr;
}

void mlt_filter_close(mlt_filter self)
{
    if (self)
        mlt_service_close(mlt_filter_service(self));
}

int mlt_filter_connect(mlt_filter self, mlt_service producer, int index)
{
    const int result = mlt_service_connect_producer(mlt_filter_service(self), producer, index);
    if (result == 0) {
        mlt_properties properties = bagOf(self);
        mlt_properties_set_position(properties, "in", 0);
        mlt_properties_set_position(properties, "out", 0);
        mlt_properties_set_int(properties, "track", index);
    }
    return result;
}

int mlt_filter_set_in_and_out(mlt_filter self, mlt_position in, mlt_position out)
{
    mlt_properties properties = mlt_filter_properties(self);
    mlt_properties_set_position(properties, "in", in);
    return mlt_properties_set_position(properties, "out", out);
}

int mlt_filter_get_track(mlt_filter self)
{
    return mlt_properties_get_int(mlt_filter_properties(self), "track");
}

mlt_position mlt_filter_get_in(mlt_filter self)
{
    return mlt_properties_get_position(mlt_filter_properties(self), "in");
}

mlt_position mlt_filter_get_out(mlt_filter self)
{
    return mlt_properties_get_position(mlt_filter_properties(self), "out");
}

mlt_position mlt_filter_get_length(mlt_filter self)
{
    return self ? windowLength(bagOf(self)) : 0;
}

mlt_position mlt_filter_get_length2(mlt_filter self, mlt_frame frame)
{
    // The nearest service up the attachment chain that has an end decides the length.
    for (mlt_service service = mlt_filter_service(self); service;) {
        mlt_properties properties = mlt_service_properties(service);
        const mlt_position out = mlt_properties_get_position(properties, "out");
        if (out != 0)
            return out < 0 ? 0 : windowLength(properties);
        service = static_cast<mlt_service>(mlt_properties_get_data(properties, "service", nullptr));
    }
    mlt_producer producer = mlt_producer_cut_parent(mlt_frame_get_original_producer(frame));
    return producer ? windowLength(mlt_producer_properties(producer)) : 0;
}

mlt_position mlt_filter_get_position(mlt_filter self, mlt_frame frame)
{
    if (!self)
        return 0;
    char key[kPositionKeyLength + 1];
    positionKey(self, key);
    return mlt_properties_get_position(mlt_frame_properties(frame), key) - mlt_filter_get_in(self);
}

double mlt_filter_get_progress(mlt_filter self, mlt_frame frame)
{
    const double position = static_cast<double>(mlt_filter_get_position(self, frame));
    return position / static_cast<double>(mlt_filter_get_length2(self, frame));
}

mlt_frame mlt_filter_process(mlt_filter self, mlt_frame frame)
{
    if (!self)
        return frame;
    char key[kPositionKeyLength + 1];
    positionKey(self, key);
    mlt_properties_set_position(mlt_frame_properties(frame), key, mlt_frame_get_position(frame));
    if (mlt_properties_get_int(bagOf(self), "disable") || !self->process)
        return frame;
    return self->process(self, frame);
}

} // extern "C"
