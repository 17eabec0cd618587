/*
 * mlt_field.cpp -- planting filters and transitions over the tracks of a tractor, taking them
 * out and replacing them.
 */
#include "mlt_field.h"

#include "internal/FieldStack.h"
#include "mlt_events.h"
#include "mlt_multitrack.h"
#include "mlt_tractor.h"

#include <cstdio>
#include <cstdlib>

namespace {

void fireServiceChanged(mlt_field self)
{
    mlt_events_fire(mlt_field_properties(self), "service-changed", static_cast<void *>(nullptr));
}

// Makes service the top of the stack and the tractor's input.
void raiseTop(mlt_field self, mlt_service service)
{
    self->producer = service;
    mlt_tractor_connect(self->tractor, service);
}

// Puts input in the slot through which consumer pulls the service it is taking the place of:
// the top for the tractor, the a-track for a transition, the track for a filter.
void reconnectConsumer(mlt_field self, mlt_service consumer, mlt_service input)
{
    if (!consumer)
        return;
    if (consumer == mlt_tractor_service(self->tractor)) {
        raiseTop(self, input);
        return;
    }
    switch (mlt_service_identify(consumer)) {
    case mlt_service_transition_type: {
        auto transition = reinterpret_cast<mlt_transition>(consumer);
        mlt_transition_connect(transition, input, mlt_transition_get_a_track(transition),
                               mlt_transition_get_b_track(transition));
        break;
    }
    case mlt_service_filter_type:
        // The filter keeps its window: only its input changes.
        mlt_service_connect_producer(consumer, input, mlt_filter_get_track(reinterpret_cast<mlt_filter>(consumer)));
        break;
    default:
        break;
    }
}

bool isPlantable(mlt_service service)
{
    const mlt_service_type type = mlt_service_identify(service);
    return type == mlt_service_filter_type || type == mlt_service_transition_type;
}

const char *textOrNull(const char *text)
{
    return text ? text : "(null)";
}

void printLevel(int level, mlt_service service)
{
    mlt_service levels[] = {mlt_service_producer(service), service, mlt_service_consumer(service)};
    int ids[3];
    const char *names[3];
    for (int index = 0; index < 3; ++index) {
        mlt_properties properties = mlt_service_properties(levels[index]);
        ids[index] = mlt_properties_get_int(properties, "_unique_id");
        names[index] = textOrNull(mlt_properties_get(properties, "mlt_service"));
    }
    std::printf("stack:%d (%d, %p, %s ) ---> (%d, %p, %s )  ---> (%d, %p, %s ) \n", level, ids[0],
                static_cast<void *>(levels[0]), names[0], ids[1], static_cast<void *>(levels[1]), names[1], ids[2],
                static_cast<void *>(levels[2]), names[2]);
}

} // namespace

extern "C" {

mlt_field mlt_field_new(mlt_multitrack multitrack, mlt_tractor tractor)
{
    auto self = static_cast<mlt_field>(std::calloc(1, sizeof(struct mlt_field_s)));
    if (!self)
        return nullptr;
    self->multitrack = multitrack;
    self->tractor = tractor;
    raiseTop(self, mlt_multitrack_service(multitrack));
    return self;
}

void mlt_field_close(mlt_field self)
{
    std::free(self);
}

mlt_service mlt_field_service(mlt_field self)
{
    return self ? mlt_tractor_service(self->tractor) : nullptr;
}

mlt_tractor mlt_field_tractor(mlt_field self)
{
    return self ? self->tractor : nullptr;
}

mlt_properties mlt_field_properties(mlt_field self)
{
    return self ? mlt_tractor_properties(self->tractor) : nullptr;
}

mlt_service mlt_field_get_service(mlt_field self)
{
    return self ? self->producer : nullptr;
}

mlt_multitrack mlt_field_multitrack(mlt_field self)
{
    return self ? self->multitrack : nullptr;
}

int mlt_field_plant_filter(mlt_field self, mlt_filter filter, int track)
{
    if (!self || !filter)
        return -1;
    const int error = mlt_filter_connect(filter, self->producer, track);
    if (error != 0)
        return error;
    raiseTop(self, mlt_filter_service(filter));
    fireServiceChanged(self);
    return 0;
}

int mlt_field_plant_transition(mlt_field self, mlt_transition transition, int a_track, int b_track)
{
    if (!self || !transition)
        return -1;
    const int error = mlt_transition_connect(transition, self->producer, a_track, b_track);
    if (error != 0)
        return error;
    raiseTop(self, mlt_transition_service(transition));
    fireServiceChanged(self);
    return 0;
}

int mlt_field_disconnect_service(mlt_field self, mlt_service service)
{
    // Only planted kinds can come out: taking out the multitrack would unplug every track.
    if (!self || !isPlantable(service))
        return 1;
    mlt_service producer = mlt_service_producer(service);
    mlt_service consumer = mlt_service_consumer(service);
    // The producer's only reference may be the slot of the service being taken out.
    mlt_properties_inc_ref(mlt_service_properties(producer));
    mlt_service_disconnect_all_producer(service);
    reconnectConsumer(self, consumer, producer);
    mlt_service_close(producer);
    fireServiceChanged(self);
    return 0;
}

int mlt_field_replace_transition(mlt_field self, mlt_transition old_transition, mlt_transition new_transition,
                                 int a_track, int b_track)
{
    if (!self || !old_transition || !new_transition)
        return -1;
    mlt_service old_service = mlt_transition_service(old_transition);
    mlt_service producer = mlt_service_producer(old_service);
    mlt_service consumer = mlt_service_consumer(old_service);
    const int error = mlt_transition_connect(new_transition, producer, a_track, b_track);
    if (error != 0)
        return error;
    // Reconnecting the consumer lets go of the old transition, which may be its last hold.
    mlt_properties_inc_ref(mlt_transition_properties(old_transition));
    reconnectConsumer(self, consumer, mlt_transition_service(new_transition));
    mlt_field_disconnect_service(self, old_service);
    mlt_transition_close(old_transition);
    return 0;
}

int mlt_field_replace_plant_transition(mlt_field self, mlt_transition new_transition, int a_track, int b_track)
{
    for (mlt_service service : mlt::internal::fieldStackFromBottom(self)) {
        if (mlt_service_identify(service) != mlt_service_transition_type)
            continue;
        auto transition = reinterpret_cast<mlt_transition>(service);
        if (mlt_transition_get_a_track(transition) == a_track && mlt_transition_get_b_track(transition) == b_track)
            return mlt_field_replace_transition(self, transition, new_transition, a_track, b_track);
    }
    return -1;
}

void mlt_field_print(mlt_field self)
{
    std::printf("mlt_field_print start -----------: self :%p\n", static_cast<void *>(self));
    if (self) {
        const std::vector<mlt_service> stack = mlt::internal::fieldStackFromBottom(self);
        int level = 0;
        for (auto service = stack.rbegin(); service != stack.rend(); ++service)
            printLevel(level++, *service);
        printLevel(level, mlt_multitrack_service(self->multitrack));
    }
    std::printf("mlt_field_print end ----------- \n");
    std::fflush(stdout);
}

} // extern "C"
