/*
 * mlt_service.cpp -- the service base: inputs, attached filters, the frame pull, chain
 * notifications and per-service cache entries.
 */
#include "mlt_service.h"

#include "mlt_cache.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

extern "C" {

// Each token is its own address, so identity comparison tells the events apart.
const void *const mlt_service_prepare_event = &mlt_service_prepare_event;
const void *const mlt_service_purge_event = &mlt_service_purge_event;
const void *const mlt_service_yield_event = &mlt_service_yield_event;
const void *const mlt_service_reset_event = &mlt_service_reset_event;
const void *const mlt_service_dummy_event = &mlt_service_dummy_event;
const void *const mlt_consumer_seek_event = &mlt_consumer_seek_event;

} // extern "C"

namespace {

// Ticks between neighbouring frames when the service has no profile (30 frames per second).
constexpr mlt_position kDefaultFrameDuration = 1000;

// The value sent with the purge of a filter whose range the play head has left.
constexpr int kFilterLeftRange = 1;

struct ServiceBase
{
    std::vector<mlt_service> producers; // null entries are empty slots
    mlt_service consumer = nullptr;     // not owned
    std::vector<mlt_filter> filters;    // one reference each
    std::atomic<int> filter_count{0};   // mirrors filters.size() for lock-free counting
    std::shared_mutex filter_lock;
    std::mutex lock;
};

ServiceBase *baseOf(mlt_service self)
{
    return self ? static_cast<ServiceBase *>(self->local) : nullptr;
}

mlt_service serviceOf(mlt_filter filter)
{
    // A filter record starts with its service.
    return reinterpret_cast<mlt_service>(filter);
}

mlt_properties bagOf(mlt_service self)
{
    return &self->parent;
}

void closeProfile(void *profile)
{
    mlt_profile_close(static_cast<mlt_profile>(profile));
}

void closeFrame(void *frame)
{
    mlt_frame_close(static_cast<mlt_frame>(frame));
}

// "property-changed" hands its listeners the name of the property.
void propertyChangedTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, const char *);
    reinterpret_cast<Listener>(listener)(owner, service, static_cast<const char *>(args[0]));
}

// Passes the changes of an attached filter on as changes of the service that owns it.
void onFilterServiceChanged(mlt_properties filter, mlt_service self)
{
    mlt_events_fire(bagOf(self), "service-changed", static_cast<void *>(nullptr));
}

void onFilterPropertyChanged(mlt_properties filter, mlt_service self, const char *name)
{
    mlt_events_fire(bagOf(self), "property-changed", const_cast<char *>(name), static_cast<void *>(nullptr));
}

void unlinkConsumer(mlt_service input, mlt_service self)
{
    if (ServiceBase *base = baseOf(input); base && base->consumer == self)
        base->consumer = nullptr;
}

void linkConsumer(mlt_service input, mlt_service self)
{
    if (ServiceBase *base = baseOf(input))
        base->consumer = self;
}

// Lets go of an input: its back link and the reference its slot held.
void releaseInput(mlt_service self, mlt_service input)
{
    if (!input)
        return;
    unlinkConsumer(input, self);
    mlt_service_close(input);
}

bool isConnected(const ServiceBase &base, mlt_service producer)
{
    return std::find(base.producers.begin(), base.producers.end(), producer) != base.producers.end();
}

bool isAttached(const ServiceBase &base, mlt_filter filter)
{
    return std::find(base.filters.begin(), base.filters.end(), filter) != base.filters.end();
}

// Where a filter goes under "filter_policy": right after the last filter of lower or equal
// priority, so filters of equal priority keep the order of attaching.
size_t priorityIndex(const ServiceBase &base, mlt_filter filter)
{
    int priority = mlt_properties_get_int(mlt_filter_properties(filter), "priority");
    for (size_t index = base.filters.size(); index > 0; --index) {
        mlt_filter other = base.filters[index - 1];
        if (other && mlt_properties_get_int(mlt_filter_properties(other), "priority") <= priority)
            return index;
    }
    return 0;
}

// Adds the filter at index under the caller's exclusive lock; 2 when memory runs out.
int insertFilterAt(mlt_service self, ServiceBase &base, mlt_filter filter, size_t index)
{
    try {
        base.filters.insert(base.filters.begin() + static_cast<std::ptrdiff_t>(index), filter);
    } catch (const std::bad_alloc &) {
        return 2;
    }
    base.filter_count.store(static_cast<int>(base.filters.size()));
    mlt_properties filterBag = mlt_filter_properties(filter);
    mlt_properties_inc_ref(filterBag);
    mlt_properties_set_data(filterBag, "service", self, 0, nullptr, nullptr);
    mlt_events_fire(bagOf(self), "service-changed", static_cast<void *>(nullptr));
    mlt_events_fire(filterBag, "service-changed", static_cast<void *>(nullptr));
    mlt_events_listen(filterBag, self, "service-changed", reinterpret_cast<mlt_listener>(onFilterServiceChanged));
    mlt_events_listen(filterBag, self, "property-changed", reinterpret_cast<mlt_listener>(onFilterPropertyChanged));
    return 0;
}

struct Window
{
    mlt_position in;
    mlt_position out;
};

Window windowOf(mlt_properties properties)
{
    return {mlt_properties_get_position(properties, "in"), mlt_properties_get_position(properties, "out")};
}

// A window of 0 and 0 covers everything; an "out" of 0 is open-ended.
bool covers(const Window &window, mlt_position position)
{
    if (window.in == 0 && window.out == 0)
        return true;
    return position >= window.in && (window.out == 0 || position <= window.out);
}

// The render-time step: brings the "_active" state of the service's filters in line with the
// position being rendered, purging a filter once the play head has left it, then renders on.
int activateFilters(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height,
                    int writable)
{
    auto self = static_cast<mlt_service>(mlt_frame_pop_service(frame));
    ServiceBase *base = baseOf(self);
    if (base && !mlt_properties_get_int(bagOf(self), "_filter_private")) {
        const mlt_position position = mlt_frame_get_position(frame);
        std::shared_lock list(base->filter_lock);
        for (mlt_filter filter : base->filters) {
            if (!filter)
                continue;
            mlt_properties properties = mlt_filter_properties(filter);
            const bool inRange = !mlt_properties_get_int(properties, "disable") &&
                                 covers(windowOf(properties), position);
            // Render threads may run this at once; the flip is decided under the filter's
            // lock so that one of them, and only one, sends the purge.
            mlt_properties_lock(properties);
            const int active = mlt_properties_get_int(properties, "_active");
            const bool purge = !inRange && active == 1;
            if (inRange && active == 0)
                mlt_properties_set_int(properties, "_active", 1);
            else if (purge)
                mlt_properties_set_int(properties, "_active", 0);
            mlt_properties_unlock(properties);
            if (purge) {
                int value = kFilterLeftRange;
                mlt_service_chain_notify(serviceOf(filter), mlt_service_purge_event, &value, nullptr);
            }
        }
    }
    return mlt_frame_get_image(frame, image, format, width, height, writable);
}

// Fetches a neighbouring frame of a producer without filters; null when it could not be made.
int fetchNeighbour(mlt_service self, mlt_position position, int index, mlt_frame *neighbour)
{
    mlt_producer_seek(reinterpret_cast<mlt_producer>(self), position);
    *neighbour = nullptr;
    int result = self->get_frame(self, neighbour, index);
    if (result != 0 && *neighbour) {
        mlt_frame_close(*neighbour);
        *neighbour = nullptr;
    }
    return result;
}

// Hangs the frames one frame duration before and after the delivered one onto it, leaving the
// producer where it was. Returns the result of the later request.
int attachNeighbours(mlt_service self, mlt_frame frame, mlt_position position, int index)
{
    auto producer = reinterpret_cast<mlt_producer>(self);
    mlt_profile profile = mlt_service_profile(self);
    const mlt_position step = profile ? profile->frame_rate_den : kDefaultFrameDuration;
    const mlt_position current = mlt_producer_position(producer);
    mlt_properties properties = mlt_frame_properties(frame);

    mlt_frame previous = nullptr;
    if (fetchNeighbour(self, position - step, index, &previous) == 0)
        mlt_properties_set_data(properties, "previous frame", previous, 0, closeFrame, nullptr);
    mlt_frame next = nullptr;
    int result = fetchNeighbour(self, position + step, index, &next);
    if (result == 0)
        mlt_properties_set_data(properties, "next frame", next, 0, closeFrame, nullptr);
    mlt_producer_seek(producer, current);
    return result;
}

// The service stage of a successful pull: window, filters, service stack, neighbours.
int finishFrame(mlt_service self, mlt_frame frame, const Window &window, mlt_position position, int index)
{
    mlt_properties properties = bagOf(self);
    mlt_properties frameBag = mlt_frame_properties(frame);
    mlt_properties_inc_ref(properties); // released by the frame's service stack
    if (window.in >= 0 && window.out > 0) {
        mlt_properties_set_position(frameBag, "in", window.in);
        mlt_properties_set_position(frameBag, "out", window.out);
    }
    mlt_service_apply_filters(self, frame, 1);
    mlt_deque_push_back(mlt_frame_service_stack(frame), self);
    if (mlt_service_identify(self) == mlt_service_producer_type &&
        mlt_properties_get_int(properties, "_need_previous_next"))
        return attachNeighbours(self, frame, position, index);
    return 0;
}

// Forwards the request to the input in slot index, or delivers an empty frame.
int defaultGetFrame(mlt_service self, mlt_frame *frame, int index)
{
    ServiceBase *base = baseOf(self);
    if (base && index >= 0 && static_cast<size_t>(index) < base->producers.size() && base->producers[index])
        return mlt_service_get_frame(base->producers[index], frame, index);
    *frame = mlt_frame_init(self);
    return 0;
}

void serviceDestroy(void *bag)
{
    auto self = static_cast<mlt_service>(bag);
    if (self->close)
        self->close(self);
    mlt_properties properties = bagOf(self);
    mlt_events_block(properties, self);
    ServiceBase *base = baseOf(self);
    if (!base)
        return;
    while (!base->filters.empty()) {
        mlt_filter front = base->filters.front();
        if (front) {
            mlt_service_detach(self, front);
        } else {
            base->filters.erase(base->filters.begin());
            base->filter_count.store(static_cast<int>(base->filters.size()));
        }
    }
    for (mlt_service input : base->producers)
        releaseInput(self, input);
    base->producers.clear();
    delete base;
    self->local = nullptr;
}

// The named cache under the global "caches" bag, made on first use; null without global
// properties or memory.
mlt_cache namedCache(const char *name)
{
    mlt_properties global = mlt_global_properties();
    if (!global || !name)
        return nullptr;
    mlt_properties_lock(global);
    auto caches = static_cast<mlt_properties>(mlt_properties_get_data(global, "caches", nullptr));
    if (!caches) {
        caches = mlt_properties_new();
        if (caches)
            mlt_properties_set_data(global, "caches", caches, 0,
                                    reinterpret_cast<mlt_destructor>(mlt_properties_close), nullptr);
    }
    mlt_cache cache = caches ? static_cast<mlt_cache>(mlt_properties_get_data(caches, name, nullptr)) : nullptr;
    if (caches && !cache) {
        cache = mlt_cache_init();
        if (cache)
            mlt_properties_set_data(caches, name, cache, 0, reinterpret_cast<mlt_destructor>(mlt_cache_close),
                                    nullptr);
    }
    mlt_properties_unlock(global);
    return cache;
}

} // namespace

extern "C" {

int mlt_service_init(mlt_service self, void *child)
{
    if (!self)
        return 1;
    std::memset(static_cast<void *>(self), 0, sizeof(struct mlt_service_s));
    self->child = child;
    self->local = new (std::nothrow) ServiceBase();
    if (!self->local)
        return 1;
    self->get_frame = defaultGetFrame;
    int error = mlt_properties_init(bagOf(self), self);
    if (error != 0) {
        delete baseOf(self);
        self->local = nullptr;
        return error;
    }
    self->parent.close = serviceDestroy;
    mlt_events_init(bagOf(self));
    mlt_events_register(bagOf(self), "service-changed", nullptr);
    mlt_events_register(bagOf(self), "property-changed", propertyChangedTransmitter);
    return 0;
}

void mlt_service_close(mlt_service self)
{
    if (self)
        mlt_properties_close(bagOf(self));
}

mlt_properties mlt_service_properties(mlt_service self)
{
    return self ? bagOf(self) : nullptr;
}

mlt_service_type mlt_service_identify(mlt_service self)
{
    if (!self)
        return mlt_service_invalid_type;
    mlt_properties properties = bagOf(self);
    const char *type = mlt_properties_get(properties, "mlt_type");
    if (!type)
        return mlt_service_unknown_type;
    if (const char *resource = mlt_properties_get(properties, "resource")) {
        if (std::strcmp(resource, "<tractor>") == 0)
            return mlt_service_tractor_type;
        if (std::strcmp(resource, "<playlist>") == 0)
            return mlt_service_playlist_type;
        if (std::strcmp(resource, "<multitrack>") == 0)
            return mlt_service_multitrack_type;
    }
    if (std::strcmp(type, "producer") == 0 || std::strcmp(type, "mlt_producer") == 0)
        return mlt_service_producer_type;
    if (std::strcmp(type, "filter") == 0)
        return mlt_service_filter_type;
    if (std::strcmp(type, "transition") == 0)
        return mlt_service_transition_type;
    if (std::strcmp(type, "consumer") == 0)
        return mlt_service_consumer_type;
    return mlt_service_unknown_type;
}

int mlt_service_connect_producer(mlt_service self, mlt_service producer, int index)
{
    ServiceBase *base = baseOf(self);
    if (!base || index < -1)
        return -1;
    if (producer && isConnected(*base, producer))
        return 3;
    const size_t slot = index == -1 ? 0 : static_cast<size_t>(index);
    if (slot >= base->producers.size()) {
        try {
            base->producers.resize(slot + 1, nullptr);
        } catch (const std::bad_alloc &) {
            return -1;
        }
    }
    if (producer) {
        mlt_properties_inc_ref(bagOf(producer));
        linkConsumer(producer, self);
    }
    mlt_service previous = base->producers[slot];
    base->producers[slot] = producer;
    releaseInput(self, previous);
    return 0;
}

int mlt_service_insert_producer(mlt_service self, mlt_service producer, int index)
{
    ServiceBase *base = baseOf(self);
    if (!base || index < -1)
        return -1;
    const size_t slot = index == -1 ? 0 : static_cast<size_t>(index);
    if (slot >= base->producers.size())
        return mlt_service_connect_producer(self, producer, index);
    if (producer && isConnected(*base, producer))
        return 3;
    try {
        base->producers.insert(base->producers.begin() + static_cast<std::ptrdiff_t>(slot), producer);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    if (producer) {
        mlt_properties_inc_ref(bagOf(producer));
        linkConsumer(producer, self);
    }
    return 0;
}

int mlt_service_disconnect_producer(mlt_service self, int index)
{
    ServiceBase *base = baseOf(self);
    if (!base || index < 0 || static_cast<size_t>(index) >= base->producers.size() || !base->producers[index])
        return -1;
    mlt_service input = base->producers[index];
    base->producers.erase(base->producers.begin() + index);
    releaseInput(self, input);
    return 0;
}

int mlt_service_disconnect_all_producer(mlt_service self)
{
    ServiceBase *base = baseOf(self);
    if (!base)
        return -1;
    std::vector<mlt_service> inputs;
    inputs.swap(base->producers);
    for (mlt_service input : inputs)
        releaseInput(self, input);
    return 0;
}

mlt_service mlt_service_consumer(mlt_service self)
{
    ServiceBase *base = baseOf(self);
    return base ? base->consumer : nullptr;
}

mlt_service mlt_service_producer(mlt_service self)
{
    ServiceBase *base = baseOf(self);
    return base && !base->producers.empty() ? base->producers.back() : nullptr;
}

mlt_service mlt_service_get_producer(mlt_service self)
{
    ServiceBase *base = baseOf(self);
    return base && !base->producers.empty() ? base->producers.front() : nullptr;
}

void mlt_service_lock(mlt_service self)
{
    if (ServiceBase *base = baseOf(self))
        base->lock.lock();
}

void mlt_service_unlock(mlt_service self)
{
    if (ServiceBase *base = baseOf(self))
        base->lock.unlock();
}

mlt_profile mlt_service_profile(mlt_service self)
{
    return self ? static_cast<mlt_profile>(mlt_properties_get_data(bagOf(self), "_profile", nullptr)) : nullptr;
}

void mlt_service_set_profile(mlt_service self, mlt_profile profile)
{
    if (!self)
        return;
    mlt_properties properties = bagOf(self);
    if (profile)
        mlt_properties_inc_ref(mlt_profile_properties(profile));
    mlt_properties_set_data(properties, "_profile", nullptr, 0, nullptr, nullptr);
    mlt_properties_set_data(properties, "_profile", profile, 0, profile ? closeProfile : nullptr, nullptr);
}

int mlt_service_get_frame(mlt_service self, mlt_frame *frame, int index)
{
    if (!frame)
        return 1;
    if (!self) {
        *frame = mlt_frame_init(nullptr);
        return 0;
    }
    mlt_service_lock(self);
    *frame = nullptr;
    int result = 0;
    if (self->get_frame) {
        mlt_properties properties = bagOf(self);
        const Window window = windowOf(properties);
        const mlt_position position = mlt_service_identify(self) == mlt_service_producer_type
                                          ? mlt_producer_position(reinterpret_cast<mlt_producer>(self))
                                          : -1;
        result = self->get_frame(self, frame, index);
        if (result == 0 && *frame)
            result = finishFrame(self, *frame, window, position, index);
    }
    if (!*frame)
        *frame = mlt_frame_init(self);
    if (self->postproc && *frame)
        self->postproc(self, *frame);
    // Pushed last so that the activation step runs first when the image is rendered.
    mlt_frame_push_service(*frame, self);
    mlt_frame_push_get_image(*frame, activateFilters);
    mlt_service_unlock(self);
    return result;
}

void mlt_service_apply_filters(mlt_service self, mlt_frame frame, int depth)
{
    ServiceBase *base = baseOf(self);
    if (!base || !frame)
        return;
    mlt_properties properties = bagOf(self);
    if (depth != 0 && mlt_properties_get_int(properties, "_filter_private"))
        return;
    const mlt_position position = mlt_frame_get_position(frame);
    const Window service = windowOf(properties);
    mlt_properties frameBag = mlt_frame_properties(frame);
    std::shared_lock list(base->filter_lock);
    for (mlt_filter filter : base->filters) {
        if (!filter)
            continue;
        mlt_properties filterBag = mlt_filter_properties(filter);
        const Window window = windowOf(filterBag);
        if (mlt_properties_get_int(filterBag, "disable") || !covers(window, position))
            continue;
        mlt_properties_set_position(frameBag, "in", window.in ? window.in : service.in);
        mlt_properties_set_position(frameBag, "out", window.out ? window.out : service.out);
        mlt_filter_process(filter, frame);
        mlt_service_apply_filters(serviceOf(filter), frame, depth + 1);
    }
}

void mlt_service_chain_notify(mlt_service self, mlt_service_event event, void *value, void *other)
{
    ServiceBase *base = baseOf(self);
    if (!base)
        return;
    if (self->chain_notify)
        self->chain_notify(self, event, value, other);
    std::unique_lock list(base->filter_lock);
    for (mlt_filter filter : base->filters) {
        if (filter)
            mlt_service_chain_notify(serviceOf(filter), event, value, other);
    }
}

int mlt_service_attach(mlt_service self, mlt_filter filter)
{
    ServiceBase *base = baseOf(self);
    if (!base || !filter)
        return 1;
    std::unique_lock list(base->filter_lock);
    if (isAttached(*base, filter))
        return 1;
    const bool byPriority = mlt_properties_get_int(bagOf(self), "filter_policy") != 0;
    return insertFilterAt(self, *base, filter, byPriority ? priorityIndex(*base, filter) : base->filters.size());
}

int mlt_service_insert_filter(mlt_service self, mlt_filter filter, int index)
{
    ServiceBase *base = baseOf(self);
    if (!base || !filter)
        return 1;
    std::unique_lock list(base->filter_lock);
    if (isAttached(*base, filter))
        return 1;
    if (mlt_properties_get_int(bagOf(self), "filter_policy"))
        return 3; // the order belongs to the priorities
    const size_t slot = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(base->filters.size())));
    return insertFilterAt(self, *base, filter, slot);
}

int mlt_service_detach(mlt_service self, mlt_filter filter)
{
    ServiceBase *base = baseOf(self);
    if (!base || !filter)
        return 1;
    std::unique_lock list(base->filter_lock);
    auto found = std::find(base->filters.begin(), base->filters.end(), filter);
    if (found == base->filters.end())
        return 0;
    base->filters.erase(found);
    base->filter_count.store(static_cast<int>(base->filters.size()));
    mlt_properties filterBag = mlt_filter_properties(filter);
    mlt_events_disconnect(filterBag, self);
    // A filter that outlives its detachment must not lead back to this service.
    if (mlt_properties_get_data(filterBag, "service", nullptr) == self)
        mlt_properties_set_data(filterBag, "service", nullptr, 0, nullptr, nullptr);
    mlt_filter_close(filter);
    mlt_events_fire(bagOf(self), "service-changed", static_cast<void *>(nullptr));
    return 0;
}

int mlt_service_move_filter(mlt_service self, int from, int to)
{
    ServiceBase *base = baseOf(self);
    if (!base)
        return -1;
    std::unique_lock list(base->filter_lock);
    const int count = static_cast<int>(base->filters.size());
    if (count < 2)
        return -1;
    from = std::clamp(from, 0, count - 1);
    to = std::clamp(to, 0, count - 1);
    if (from == to)
        return -1;
    auto first = base->filters.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    mlt_events_fire(bagOf(self), "service-changed", static_cast<void *>(nullptr));
    return 0;
}

int mlt_service_filter_count(mlt_service self)
{
    ServiceBase *base = baseOf(self);
    return base ? base->filter_count.load() : -1;
}

// The lookups below only read the list: they take it shared, so a filter may look up its
// siblings while the service applies or activates them.
mlt_filter mlt_service_filter(mlt_service self, int index)
{
    ServiceBase *base = baseOf(self);
    if (!base)
        return nullptr;
    std::shared_lock list(base->filter_lock);
    return index >= 0 && static_cast<size_t>(index) < base->filters.size() ? base->filters[index] : nullptr;
}

mlt_filter mlt_service_priority_filter(mlt_service self, int priority)
{
    ServiceBase *base = baseOf(self);
    if (!base)
        return nullptr;
    std::shared_lock list(base->filter_lock);
    for (mlt_filter filter : base->filters) {
        if (!filter)
            continue;
        const int own = mlt_properties_get_int(mlt_filter_properties(filter), "priority");
        if (own == priority)
            return filter;
        if (own > priority)
            break;
    }
    return nullptr;
}

mlt_filter mlt_service_deploy_filter(mlt_service self, int deploy)
{
    ServiceBase *base = baseOf(self);
    if (!base)
        return nullptr;
    std::shared_lock list(base->filter_lock);
    for (mlt_filter filter : base->filters) {
        if (filter && mlt_properties_get_int(mlt_filter_properties(filter), "deploy") == deploy)
            return filter;
    }
    return nullptr;
}

void mlt_service_cache_put(mlt_service self, const char *name, void *data, int size, mlt_destructor destructor)
{
    mlt_log(nullptr, MLT_LOG_DEBUG, "%s: name %s object %p data %p\n", __FUNCTION__, name,
            static_cast<void *>(self), data);
    mlt_cache_put(namedCache(name), self, data, size, destructor);
}

mlt_cache_item mlt_service_cache_get(mlt_service self, const char *name)
{
    mlt_log(nullptr, MLT_LOG_DEBUG, "%s: name %s object %p\n", __FUNCTION__, name, static_cast<void *>(self));
    return mlt_cache_get(namedCache(name), self);
}

void mlt_service_cache_set_size(mlt_service self, const char *name, int size)
{
    mlt_cache_set_size(namedCache(name), size);
}

int mlt_service_cache_get_size(mlt_service self, const char *name)
{
    return mlt_cache_get_size(namedCache(name));
}

void mlt_service_cache_purge(mlt_service self)
{
    mlt_properties global = mlt_global_properties();
    if (!global)
        return;
    mlt_properties_lock(global);
    auto caches = static_cast<mlt_properties>(mlt_properties_get_data(global, "caches", nullptr));
    for (int index = mlt_properties_count(caches) - 1; index >= 0; --index)
        mlt_cache_purge(static_cast<mlt_cache>(mlt_properties_get_data_at(caches, index, nullptr)), self);
    mlt_properties_unlock(global);
}

} // extern "C"
