// Named events of an engine object. The registry lives on the object as the data item
// "_events"; its bag holds, per event name, the transmitter and the bag of listener records
// ("list:<name>", records under the slot numbers "0", "1", ...).

#include "mlt_events.h"

#include "mlt_properties.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

struct mlt_events_struct
{
    void *owner;
    mlt_properties list;
};

struct mlt_event_struct
{
    std::atomic<mlt_events> owner; // null once disconnected
    std::atomic<int> ref_count;    // the listener list plus every mlt_event_inc_ref
    std::atomic<int> block_count;  // skipped while not 0
    mlt_listener listener;
    void *service;
    // Every reference plus every fire that is calling the listener right now; the record is
    // freed when this reaches 0, so a listener that disconnects itself or whose handle is
    // closed while it runs does not free the record under the running call.
    std::atomic<int> holds;
    // Releases service with the record, for services the record owns (the condition pair of
    // a wait): a fire still inside the listener keeps both alive until it returns.
    mlt_destructor service_destructor;
};

namespace {

constexpr int kMaxFireArguments = 9;
constexpr const char *kListPrefix = "list:";

using PlainListener = void (*)(mlt_properties owner, void *service, void *arguments);

mlt_events registryOf(mlt_properties self)
{
    return self ? static_cast<mlt_events>(mlt_properties_get_data(self, "_events", nullptr)) : nullptr;
}

std::string listName(const char *id)
{
    return std::string(kListPrefix) + id;
}

mlt_properties listenersOf(mlt_events events, const char *id)
{
    return static_cast<mlt_properties>(mlt_properties_get_data(events->list, listName(id).c_str(), nullptr));
}

bool isListenerList(const char *name)
{
    return name && std::strncmp(name, kListPrefix, std::strlen(kListPrefix)) == 0;
}

mlt_event eventAt(mlt_properties listeners, int index)
{
    return static_cast<mlt_event>(mlt_properties_get_data_at(listeners, index, nullptr));
}

bool isLive(mlt_event event)
{
    return event && event->owner.load() != nullptr;
}

void releaseHold(mlt_event event)
{
    if (event->holds.fetch_sub(1) == 1) {
        if (event->service_destructor)
            event->service_destructor(event->service);
        delete event;
    }
}

// Takes a hold on the record in a slot while the list's lock keeps it from being replaced.
mlt_event holdEventAt(mlt_properties listeners, int index)
{
    mlt_properties_lock(listeners);
    mlt_event event = eventAt(listeners, index);
    if (event)
        event->holds.fetch_add(1);
    mlt_properties_unlock(listeners);
    return event;
}

void callListener(mlt_event event, mlt_transmitter transmitter, mlt_properties self, void **arguments)
{
    if (transmitter)
        transmitter(event->listener, self, static_cast<mlt_service>(event->service), arguments);
    else
        reinterpret_cast<PlainListener>(event->listener)(self, event->service, nullptr);
}

// Calls visit(listener bag) for every event registered in the registry.
template <typename Visit>
void forEachListenerList(mlt_events events, Visit &&visit)
{
    if (!events)
        return;
    int count = mlt_properties_count(events->list);
    for (int index = 0; index < count; ++index) {
        if (!isListenerList(mlt_properties_get_name(events->list, index)))
            continue;
        if (auto listeners = static_cast<mlt_properties>(mlt_properties_get_data_at(events->list, index, nullptr)))
            visit(listeners);
    }
}

// Calls visit(record) for every live listener of a service, in every event of the object.
template <typename Visit>
void forEachListenerOf(mlt_properties self, void *service, Visit &&visit)
{
    forEachListenerList(registryOf(self), [&](mlt_properties listeners) {
        int count = mlt_properties_count(listeners);
        for (int index = 0; index < count; ++index) {
            mlt_event event = eventAt(listeners, index);
            if (isLive(event) && event->service == service)
                visit(event);
        }
    });
}

void closeRegistry(void *data)
{
    auto events = static_cast<mlt_events>(data);
    // Listeners of a closed object are disconnected, so a fire still walking one of its
    // lists calls nobody further.
    forEachListenerList(events, [](mlt_properties listeners) {
        int count = mlt_properties_count(listeners);
        for (int index = 0; index < count; ++index) {
            if (mlt_event event = eventAt(listeners, index))
                event->owner.store(nullptr);
        }
    });
    mlt_properties_close(events->list);
    std::free(events);
}

void destroyEvent(void *data)
{
    mlt_event_close(static_cast<mlt_event>(data));
}

// The slot a new listener takes: the first empty or disconnected one, else a new one.
int freeSlot(mlt_properties listeners)
{
    int count = mlt_properties_count(listeners);
    for (int index = 0; index < count; ++index) {
        if (!isLive(eventAt(listeners, index)))
            return index;
    }
    return count;
}

mlt_event findListener(mlt_properties listeners, void *service, mlt_listener listener)
{
    int count = mlt_properties_count(listeners);
    for (int index = 0; index < count; ++index) {
        mlt_event event = eventAt(listeners, index);
        if (isLive(event) && event->service == service && event->listener == listener)
            return event;
    }
    return nullptr;
}

struct ConditionPair
{
    pthread_cond_t cond;
    pthread_mutex_t mutex;
    bool signalled; // guards the wait against spurious wake-ups
};

void conditionListener(mlt_properties, ConditionPair *pair)
{
    pthread_mutex_lock(&pair->mutex);
    pair->signalled = true;
    pthread_cond_signal(&pair->cond);
    pthread_mutex_unlock(&pair->mutex);
}

void destroyPair(void *data)
{
    auto pair = static_cast<ConditionPair *>(data);
    pthread_mutex_destroy(&pair->mutex);
    pthread_cond_destroy(&pair->cond);
    std::free(pair);
}

ConditionPair *pairOf(mlt_event event)
{
    return event ? static_cast<ConditionPair *>(event->service) : nullptr;
}

} // namespace

extern "C" {

void mlt_events_init(mlt_properties self)
{
    if (!self || registryOf(self))
        return;
    auto events = static_cast<mlt_events>(std::calloc(1, sizeof(struct mlt_events_struct)));
    if (!events)
        return;
    events->list = mlt_properties_new();
    mlt_properties_set_data(self, "_events", events, 0, closeRegistry, nullptr);
}

int mlt_events_register(mlt_properties self, const char *id, mlt_transmitter transmitter)
{
    mlt_events events = registryOf(self);
    if (!events || !id)
        return 1;
    mlt_properties_set_data(events->list, id, reinterpret_cast<void *>(transmitter), 0, nullptr, nullptr);
    if (!listenersOf(events, id)) {
        mlt_properties_set_data(events->list, listName(id).c_str(), mlt_properties_new(), 0,
                                reinterpret_cast<mlt_destructor>(mlt_properties_close), nullptr);
    }
    return 0;
}

int mlt_events_fire(mlt_properties self, const char *id, ...)
{
    mlt_events events = registryOf(self);
    if (!events || !id)
        return 0;
    mlt_properties listeners = listenersOf(events, id);
    if (!listeners)
        return 0;

    void *arguments[kMaxFireArguments + 1] = {};
    va_list list;
    va_start(list, id);
    for (int index = 0; index < kMaxFireArguments; ++index) {
        arguments[index] = va_arg(list, void *);
        if (!arguments[index])
            break;
    }
    va_end(list);

    auto transmitter = reinterpret_cast<mlt_transmitter>(mlt_properties_get_data(events->list, id, nullptr));
    // The list outlives the fire even when a listener closes the object that owns it.
    mlt_properties_inc_ref(listeners);
    int called = 0;
    for (int index = 0; index < mlt_properties_count(listeners); ++index) {
        mlt_event event = holdEventAt(listeners, index);
        if (!event)
            continue;
        if (isLive(event) && event->block_count.load() == 0) {
            callListener(event, transmitter, self, arguments);
            ++called;
        }
        releaseHold(event);
    }
    mlt_properties_close(listeners);
    return called;
}

mlt_event mlt_events_listen(mlt_properties self, void *service, const char *id, mlt_listener listener)
{
    mlt_events events = registryOf(self);
    if (!events || !id)
        return nullptr;
    mlt_properties listeners = listenersOf(events, id);
    if (!listeners)
        return nullptr;

    mlt_properties_lock(listeners);
    mlt_event event = findListener(listeners, service, listener);
    if (!event) {
        event = new (std::nothrow) mlt_event_struct{};
        if (event) {
            event->owner.store(events);
            event->ref_count.store(1);
            event->block_count.store(0);
            event->listener = listener;
            event->service = service;
            event->holds.store(1);
            std::string slot = std::to_string(freeSlot(listeners));
            mlt_properties_set_data(listeners, slot.c_str(), event, 0, destroyEvent, nullptr);
        }
    }
    mlt_properties_unlock(listeners);
    return event;
}

void mlt_events_block(mlt_properties self, void *service)
{
    forEachListenerOf(self, service, mlt_event_block);
}

void mlt_events_unblock(mlt_properties self, void *service)
{
    forEachListenerOf(self, service, mlt_event_unblock);
}

void mlt_events_disconnect(mlt_properties self, void *service)
{
    forEachListenerList(registryOf(self), [service](mlt_properties listeners) {
        // Held across each replacement so that a fire cannot take a record being released.
        mlt_properties_lock(listeners);
        int count = mlt_properties_count(listeners);
        for (int index = 0; index < count; ++index) {
            mlt_event event = eventAt(listeners, index);
            if (event && event->service == service) {
                std::string slot = mlt_properties_get_name(listeners, index);
                mlt_properties_set_data(listeners, slot.c_str(), nullptr, 0, nullptr, nullptr);
            }
        }
        mlt_properties_unlock(listeners);
    });
}

mlt_event mlt_events_setup_wait_for(mlt_properties self, const char *id)
{
    auto pair = static_cast<ConditionPair *>(std::calloc(1, sizeof(ConditionPair)));
    if (!pair)
        return nullptr;
    pthread_cond_init(&pair->cond, nullptr);
    pthread_mutex_init(&pair->mutex, nullptr);
    pthread_mutex_lock(&pair->mutex);
    mlt_event event = mlt_events_listen(self, pair, id, reinterpret_cast<mlt_listener>(conditionListener));
    if (!event) {
        pthread_mutex_unlock(&pair->mutex);
        destroyPair(pair);
        return nullptr;
    }
    event->service_destructor = destroyPair;
    return event;
}

void mlt_events_wait_for(mlt_properties self, mlt_event event)
{
    ConditionPair *pair = pairOf(event);
    if (!self || !pair)
        return;
    while (!pair->signalled)
        pthread_cond_wait(&pair->cond, &pair->mutex);
    pair->signalled = false;
}

int mlt_events_timedwait_for(mlt_properties self, mlt_event event, const struct timespec *deadline)
{
    ConditionPair *pair = pairOf(event);
    if (!self || !pair || !deadline)
        return EINVAL;
    int result = 0;
    while (!pair->signalled && result == 0)
        result = pthread_cond_timedwait(&pair->cond, &pair->mutex, deadline);
    if (pair->signalled) {
        pair->signalled = false;
        result = 0;
    }
    return result;
}

void mlt_events_close_wait_for(mlt_properties self, mlt_event event)
{
    ConditionPair *pair = pairOf(event);
    if (!self || !pair)
        return;
    // The pair goes with the record: a fire already waiting for the mutex still finds it.
    pthread_mutex_unlock(&pair->mutex);
    mlt_events_disconnect(self, pair);
}

void mlt_event_inc_ref(mlt_event self)
{
    if (!self)
        return;
    self->ref_count.fetch_add(1);
    self->holds.fetch_add(1);
}

void mlt_event_block(mlt_event self)
{
    if (isLive(self))
        self->block_count.fetch_add(1);
}

void mlt_event_unblock(mlt_event self)
{
    if (isLive(self))
        self->block_count.fetch_sub(1);
}

void mlt_event_close(mlt_event self)
{
    if (!self)
        return;
    int previous = self->ref_count.fetch_sub(1);
    // The list's reference and one more: the other owner lets go, which disconnects.
    // The last reference disconnects as well, so nobody calls a record on its way out.
    if (previous <= 2)
        self->owner.store(nullptr);
    releaseHold(self);
}

} // extern "C"
