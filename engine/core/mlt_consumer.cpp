/*
 * mlt_consumer.cpp -- the consumer base: record and hooks, properties and the profile mirror,
 * fetching and decorating frames, the put slot and the play controls.
 *
 * How frames reach the concrete consumer (synchronously, through the read-ahead thread or
 * through worker threads) lives in internal/ConsumerDelivery.
 */
#include "mlt_consumer.h"

#include "base/PlatformUtils.h"
#include "internal/ConsumerDelivery.h"
#include "internal/ConsumerPrivate.h"
#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

using mlt::internal::applyPauseProperties;
using mlt::internal::ConsumerPrivate;
using mlt::internal::consumerPrivate;
using mlt::internal::MutexHolder;

namespace {

constexpr int kPutWaitSeconds = 1;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// The value of the yield notification around stopping: before and after the threads stop.
constexpr int kYieldStopping = 1;
constexpr int kYieldStopped = 0;

mlt_properties bagOf(mlt_consumer self)
{
    return &self->parent.parent;
}

mlt_consumer consumerOf(mlt_service service)
{
    // A consumer record starts with its service.
    return reinterpret_cast<mlt_consumer>(service);
}

// Listeners of the frame and event notifications take the first argument of the fire.
void firstArgumentTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, void *);
    reinterpret_cast<Listener>(listener)(owner, service, args ? args[0] : nullptr);
}

void registerEvents(mlt_properties properties)
{
    static const char *const kWithArgument[] = {"consumer-event", "consumer-frame-show", "consumer-frame-render",
                                                "consumer-frame-rendered"};
    static const char *const kPlain[] = {"consumer-thread-started", "consumer-thread-stopped", "consumer-stopped"};
    for (const char *name : kWithArgument)
        mlt_events_register(properties, name, firstArgumentTransmitter);
    for (const char *name : kPlain)
        mlt_events_register(properties, name, nullptr);
}

// Runs write with this consumer's profile listener blocked, so the write does not come back
// into the profile.
template <typename Write>
void withProfileListenerBlocked(ConsumerPrivate *state, Write &&write)
{
    mlt_event_block(state->profile_listener);
    write();
    mlt_event_unblock(state->profile_listener);
}

void mirrorProfile(mlt_consumer self)
{
    mlt_profile profile = mlt_service_profile(mlt_consumer_service(self));
    ConsumerPrivate *state = consumerPrivate(self);
    if (!profile || !state)
        return;
    mlt_properties properties = bagOf(self);
    withProfileListenerBlocked(state, [&] {
        mlt_properties_set_double(properties, "fps", mlt_profile_fps(profile));
        mlt_properties_set_int(properties, "frame_rate_num", profile->frame_rate_num);
        mlt_properties_set_int(properties, "frame_rate_den", profile->frame_rate_den);
        mlt_properties_set_int(properties, "width", profile->width);
        mlt_properties_set_int(properties, "height", profile->height);
        mlt_properties_set_int(properties, "progressive", profile->progressive);
        mlt_properties_set_double(properties, "aspect_ratio", mlt_profile_sar(profile));
        mlt_properties_set_int(properties, "sample_aspect_num", profile->sample_aspect_num);
        mlt_properties_set_int(properties, "sample_aspect_den", profile->sample_aspect_den);
        mlt_properties_set_double(properties, "display_ratio", mlt_profile_dar(profile));
        mlt_properties_set_int(properties, "display_aspect_num", profile->display_aspect_num);
        mlt_properties_set_int(properties, "display_aspect_den", profile->display_aspect_den);
        mlt_properties_set_int(properties, "colorspace", profile->colorspace);
    });
}

// A mirrored property that writes one profile field; derived names the property that
// follows from it.
struct MirroredField
{
    const char *name;
    int mlt_profile_s::*field;
    const char *derived;
};

const MirroredField kMirroredFields[] = {
    {"frame_rate_num", &mlt_profile_s::frame_rate_num, "fps"},
    {"frame_rate_den", &mlt_profile_s::frame_rate_den, "fps"},
    {"width", &mlt_profile_s::width, nullptr},
    {"height", &mlt_profile_s::height, nullptr},
    {"progressive", &mlt_profile_s::progressive, nullptr},
    {"sample_aspect_num", &mlt_profile_s::sample_aspect_num, "aspect_ratio"},
    {"sample_aspect_den", &mlt_profile_s::sample_aspect_den, "aspect_ratio"},
    {"display_aspect_num", &mlt_profile_s::display_aspect_num, "display_ratio"},
    {"display_aspect_den", &mlt_profile_s::display_aspect_den, "display_ratio"},
    {"colorspace", &mlt_profile_s::colorspace, nullptr},
};

void refreshDerived(mlt_properties properties, mlt_profile profile, const char *derived)
{
    if (std::strcmp(derived, "fps") == 0)
        mlt_properties_set_double(properties, derived, mlt_profile_fps(profile));
    else if (std::strcmp(derived, "aspect_ratio") == 0)
        mlt_properties_set_double(properties, derived, mlt_profile_sar(profile));
    else
        mlt_properties_set_double(properties, derived, mlt_profile_dar(profile));
}

// Copies every value of source into target, which keeps its identity, its own bag and the
// run-time state that consumers write into it (the preview flag and the fill level).
void copyProfileValues(mlt_profile target, mlt_profile source)
{
    if (source->description) {
        if (char *description = strdup(source->description)) {
            std::free(target->description);
            target->description = description;
        }
    }
    const int isPreview = target->is_preview;
    const int fillLevel = target->fill_level;
    const size_t first = offsetof(struct mlt_profile_s, is_explicit);
    std::memcpy(reinterpret_cast<char *>(target) + first, reinterpret_cast<const char *>(source) + first,
                sizeof(struct mlt_profile_s) - first);
    target->is_preview = isPreview;
    target->fill_level = fillLevel;
}

void loadNamedProfile(mlt_consumer self, mlt_profile profile, const char *name)
{
    if (!name)
        return; // clearing the name keeps the profile
    mlt_profile loaded = mlt_profile_init(name);
    if (!loaded)
        return;
    copyProfileValues(profile, loaded);
    mlt_profile_close(loaded);
    mirrorProfile(self);
}

void writeFpsIntoProfile(mlt_consumer self, mlt_profile profile)
{
    mlt_profile_set_fps(profile, mlt_properties_get_double(bagOf(self), "fps"));
    mirrorProfile(self);
}

void onPropertyChanged(mlt_properties owner, mlt_consumer self, const char *name)
{
    mlt_profile profile = mlt_service_profile(mlt_consumer_service(self));
    ConsumerPrivate *state = consumerPrivate(self);
    if (!name || !profile || !state)
        return;
    if (std::strcmp(name, "mlt_profile") == 0) {
        loadNamedProfile(self, profile, mlt_properties_get(owner, name));
        return;
    }
    if (std::strcmp(name, "fps") == 0) {
        writeFpsIntoProfile(self, profile);
        return;
    }
    for (const MirroredField &entry : kMirroredFields) {
        if (std::strcmp(name, entry.name) != 0)
            continue;
        profile->*entry.field = mlt_properties_get_int(owner, name);
        if (entry.derived)
            withProfileListenerBlocked(state, [&] { refreshDerived(owner, profile, entry.derived); });
        return;
    }
}

void onFrameShow(mlt_properties, mlt_consumer self, mlt_frame frame)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (state && frame)
        state->shown_position.store(mlt_frame_get_position(frame));
}

void setDefaults(mlt_properties properties)
{
    mlt_properties_set(properties, "rescale", "bilinear-neon");
    mlt_properties_set_int(properties, "buffer", 1);
    mlt_properties_set_int(properties, "drop_max", 5);
    mlt_properties_set_int(properties, "frequency", 48000);
    mlt_properties_set_int(properties, "channels", 2);
    mlt_properties_set_int(properties, "real_time", 1);
    mlt_properties_set_position(properties, "seek_position", -1);
    mlt_properties_set(properties, "test_card", mlt_environment("MLT_TEST_CARD"));
    mlt_properties_set(properties, "mlt_image_format", "yuv420p");
    mlt_properties_set(properties, "mlt_audio_format", "s16");
}

// Hands the consumer a profile: the given one (a new reference) or the default one (the only
// reference).
void takeProfile(mlt_consumer self, mlt_profile profile)
{
    mlt_service service = mlt_consumer_service(self);
    if (profile) {
        mlt_service_set_profile(service, profile);
        return;
    }
    mlt_profile made = mlt_profile_init(nullptr);
    mlt_service_set_profile(service, made);
    mlt_profile_close(made);
}

void consumerChainNotify(mlt_service service, mlt_service_event event, void *value, void *other)
{
    mlt_consumer self = consumerOf(service);
    mlt_service_chain_notify(mlt_service_producer(service), event, value, other);
    if (self->chain_notify)
        self->chain_notify(self, event, value, other);
}

void consumerDestroy(mlt_service service)
{
    mlt_consumer self = consumerOf(service);
    if (self->close)
        self->close(self);
    delete consumerPrivate(self);
    self->local = nullptr;
}

void blockProfileListener(ConsumerPrivate *state)
{
    if (!state->listener_blocked.exchange(true))
        mlt_event_block(state->profile_listener);
}

void unblockProfileListener(ConsumerPrivate *state)
{
    if (state->listener_blocked.exchange(false))
        mlt_event_unblock(state->profile_listener);
}

void openPutSlot(ConsumerPrivate *state)
{
    MutexHolder hold(state->put_lock);
    mlt_frame_close(state->put);
    state->put = nullptr;
    state->put_active = true;
}

void closePutSlot(ConsumerPrivate *state)
{
    MutexHolder hold(state->put_lock);
    state->put_active = false;
    pthread_cond_broadcast(&state->put_cond);
}

void emptyPutSlot(ConsumerPrivate *state)
{
    MutexHolder hold(state->put_lock);
    mlt_frame_close(state->put);
    state->put = nullptr;
    pthread_cond_broadcast(&state->put_cond);
}

void prepareTestCard(mlt_consumer self)
{
    mlt_properties properties = bagOf(self);
    const char *card = mlt_properties_get(properties, "test_card");
    if (!card) {
        mlt_properties_set_data(properties, "test_card_producer", nullptr, 0, nullptr, nullptr);
        return;
    }
    if (mlt_properties_get_data(properties, "test_card_producer", nullptr))
        return;
    mlt_profile profile = mlt_service_profile(mlt_consumer_service(self));
    mlt_producer producer = mlt_factory_producer(profile, nullptr, card);
    if (!producer)
        return; // frames then render generated test images
    mlt_properties_set_int(mlt_producer_properties(producer), "eof", 1);
    mlt_properties_set_data(properties, "test_card_producer", producer, 0,
                            reinterpret_cast<mlt_destructor>(mlt_producer_close), nullptr);
}

// 1000000 * den / num microseconds in 64 bits, so a rate such as 30000/1000 gives 33333 and
// not the 33000 of dividing first; 0 for a rate without a positive numerator.
int frameDurationMicroseconds(int num, int den)
{
    if (num <= 0 || den < 0)
        return 0;
    const int64_t duration = kMicrosecondsPerSecond * den / num;
    return duration > INT_MAX ? INT_MAX : static_cast<int>(duration);
}

mlt_image_format imageFormatNamed(const char *name)
{
    struct Entry
    {
        const char *name;
        mlt_image_format format;
    };
    static const Entry kFormats[] = {
        {"rgb24", mlt_image_rgb24}, {"rgb24a", mlt_image_rgb24a}, {"yuv420p", mlt_image_yuv420p},
        {"none", mlt_image_none},   {"glsl", mlt_image_glsl_texture},
    };
    for (const Entry &entry : kFormats) {
        if (name && std::strcmp(name, entry.name) == 0)
            return entry.format;
    }
    return mlt_image_yuv422;
}

void takeRealTimeMode(mlt_consumer self, ConsumerPrivate *state)
{
    mlt_properties properties = bagOf(self);
    const int mode = mlt_properties_get_int(properties, "real_time");
    const int threads = std::abs(mode);
    if (threads > 1 && mlt_properties_get_int(properties, "buffer") <= threads)
        mlt_properties_set_int(properties, "_buffer", threads + 1);
    state->real_time.store(mode);
}

void playConnectedProducer(mlt_consumer self, ConsumerPrivate *state)
{
    mlt_service service = mlt_consumer_service(self);
    mlt_profile profile = mlt_service_profile(service);
    auto producer = reinterpret_cast<mlt_producer>(mlt_service_get_producer(service));
    if (profile && producer && !state->paused.load())
        mlt_producer_set_speed(producer, mlt_profile_speed(profile));
}

// Waits for a frame in the put slot; null when the slot stops accepting frames.
mlt_frame takePutFrame(ConsumerPrivate *state)
{
    MutexHolder hold(state->put_lock);
    while (state->put_active && !state->put) {
        const timespec wait = {kPutWaitSeconds, 0};
        timespec deadline;
        pthread_cond_timedwait(&state->put_cond, &state->put_lock, pthread_getabstime(&deadline, &wait));
    }
    mlt_frame frame = state->put;
    state->put = nullptr;
    pthread_cond_broadcast(&state->put_cond);
    return frame;
}

void decorateFrame(mlt_consumer self, mlt_frame frame)
{
    mlt_properties properties = bagOf(self);
    mlt_properties frameBag = mlt_frame_properties(frame);
    mlt_properties_set_data(frameBag, "test_card_producer",
                            mlt_properties_get_data(properties, "test_card_producer", nullptr), 0, nullptr, nullptr);
    mlt_properties_set(frameBag, "rescale.interp", mlt_properties_get(properties, "rescale"));
    mlt_properties_set_int(frameBag, "consumer_deinterlace",
                           mlt_properties_get_int(properties, "progressive") ||
                               mlt_properties_get_int(properties, "deinterlace"));
    mlt_properties_set(frameBag, "deinterlace_method", mlt_properties_get(properties, "deinterlace_method"));
    mlt_properties_set_int(frameBag, "consumer_tff", mlt_properties_get_int(properties, "top_field_first"));
}

int queueCount(ConsumerPrivate *state)
{
    MutexHolder hold(state->queue_lock);
    return mlt_deque_count(state->queue);
}

} // namespace

extern "C" {

int mlt_output_file = 0;

int mlt_consumer_init(mlt_consumer self, void *child, mlt_profile profile)
{
    if (!self)
        return 1;
    std::memset(static_cast<void *>(self), 0, sizeof(struct mlt_consumer_s));
    self->child = child;
    auto *state = new (std::nothrow) ConsumerPrivate();
    if (!state)
        return 1;
    mlt_service service = mlt_consumer_service(self);
    const int error = mlt_service_init(service, self);
    if (error != 0) {
        delete state;
        return error;
    }
    self->local = state;
    service->chain_notify = consumerChainNotify;
    service->close = consumerDestroy;
    takeProfile(self, profile);
    mlt_properties properties = bagOf(self);
    mirrorProfile(self);
    setDefaults(properties);
    registerEvents(properties);
    mlt_events_listen(properties, self, "consumer-frame-show", reinterpret_cast<mlt_listener>(onFrameShow));
    state->profile_listener =
        mlt_events_listen(properties, self, "property-changed", reinterpret_cast<mlt_listener>(onPropertyChanged));
    return 0;
}

mlt_consumer mlt_consumer_new(mlt_profile profile)
{
    auto self = static_cast<mlt_consumer>(mlt_zero_alloc(sizeof(struct mlt_consumer_s)));
    if (!self)
        return nullptr;
    if (mlt_consumer_init(self, nullptr, profile) != 0) {
        std::free(self); // a failed init leaves no bag behind to own the block
        return nullptr;
    }
    return self;
}

mlt_service mlt_consumer_service(mlt_consumer self)
{
    return self ? &self->parent : nullptr;
}

mlt_properties mlt_consumer_properties(mlt_consumer self)
{
    return self ? bagOf(self) : nullptr;
}

int mlt_consumer_connect(mlt_consumer self, mlt_service producer)
{
    return self ? mlt_service_connect_producer(mlt_consumer_service(self), producer, 0) : -1;
}

void mlt_consumer_close(mlt_consumer self)
{
    if (self)
        mlt_service_close(mlt_consumer_service(self));
}

int mlt_consumer_start(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state || !self->is_stopped || !self->is_stopped(self))
        return 0;
    mlt_properties properties = bagOf(self);
    blockProfileListener(state);
    openPutSlot(state);
    state->resume_position.store(-1);
    state->stopping.store(0);
    prepareTestCard(self);
    mirrorProfile(self);
    playConnectedProducer(self, state);
    mlt_properties_set_int(properties, "frame_duration",
                           frameDurationMicroseconds(mlt_properties_get_int(properties, "frame_rate_num"),
                                                     mlt_properties_get_int(properties, "frame_rate_den")));
    takeRealTimeMode(self, state);
    state->image_format.store(imageFormatNamed(mlt_properties_get(properties, "mlt_image_format")));
    const int result = self->start ? self->start(self) : 0;
    if (result != 0)
        unblockProfileListener(state); // nothing runs that would report the end
    return result;
}

int mlt_consumer_is_stopped(mlt_consumer self)
{
    return self && self->is_stopped ? self->is_stopped(self) : 0;
}

mlt_frame mlt_consumer_get_frame(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return nullptr;
    mlt_service service = mlt_consumer_service(self);
    mlt_properties properties = bagOf(self);
    mlt_frame frame = nullptr;
    if (!mlt_service_get_producer(service) && mlt_properties_get_int(properties, "put_mode")) {
        frame = takePutFrame(state);
        mlt_service_apply_filters(service, frame, 0);
    } else if (mlt_service_get_producer(service)) {
        mlt_service_get_frame(service, &frame, 0);
    } else {
        frame = mlt_frame_init(service);
    }
    if (frame)
        decorateFrame(self, frame);
    return frame;
}

int mlt_consumer_put_frame(mlt_consumer self, mlt_frame frame)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state || mlt_service_get_producer(mlt_consumer_service(self))) {
        mlt_frame_close(frame);
        return 1;
    }
    MutexHolder hold(state->put_lock);
    if (state->put_active && state->paused.load() && state->put) {
        // A paused consumer shows the newest frame.
        mlt_frame_close(state->put);
        state->put = nullptr;
    }
    while (state->put_active && state->put) {
        const timespec wait = {kPutWaitSeconds, 0};
        timespec deadline;
        pthread_cond_timedwait(&state->put_cond, &state->put_lock, pthread_getabstime(&deadline, &wait));
    }
    if (state->put_active) {
        state->put = frame;
        pthread_cond_broadcast(&state->put_cond);
    } else {
        mlt_frame_close(frame);
    }
    return 1;
}

void mlt_consumer_purge(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return;
    mlt_frame put = nullptr;
    {
        MutexHolder hold(state->put_lock);
        put = state->put;
    }
    mlt_log(bagOf(self), MLT_LOG_DEBUG, "mlt_consumer_purge self(%p), priv->put(%p)\n", static_cast<void *>(self),
            static_cast<void *>(put));
    emptyPutSlot(state);
    // Only the threaded modes start threads, so started implies a real-time mode.
    const bool started = state->started.load() != 0;
    if (started)
        pthread_mutex_lock(&state->queue_lock);
    if (self->purge)
        self->purge(self);
    if (started) {
        state->closeQueuedFrames();
        state->purge_pending = 1;
        pthread_cond_broadcast(&state->queue_cond);
        pthread_mutex_unlock(&state->queue_lock);
        if (std::abs(state->real_time.load()) > 1)
            state->wakeDone();
    }
    emptyPutSlot(state);
}

int mlt_consumer_stop(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return 1;
    mlt_properties properties = bagOf(self);
    mlt_service service = mlt_consumer_service(self);
    mlt_log(properties, MLT_LOG_DEBUG, "stopping put waiting\n");
    closePutSlot(state);

    mlt_log(properties, MLT_LOG_DEBUG, "stopping consumer\n");
    mlt::internal::beginStopping(self);
    int value = kYieldStopping;
    mlt_service_chain_notify(service, mlt_service_yield_event, &value, nullptr);
    if (state->started.load()) {
        // A caller blocked in mlt_consumer_rt_frame returns.
        state->wakeQueue();
        state->wakeDone();
    }

    if (self->stop)
        self->stop(self);
    mlt_log(properties, MLT_LOG_DEBUG, "stopping read_ahead\n");
    mlt::internal::stopDelivery(self);

    value = kYieldStopped;
    mlt_service_chain_notify(service, mlt_service_yield_event, &value, nullptr);
    mlt_properties_set_data(properties, "test_card_producer", nullptr, 0, nullptr, nullptr);
    mlt_log(properties, MLT_LOG_DEBUG, "stopped\n");
    {
        MutexHolder hold(state->queue_lock);
        state->stopping.store(0);
        pthread_cond_broadcast(&state->queue_cond);
    }
    return 0;
}

void mlt_consumer_stopped(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return;
    mlt_properties_set_int(bagOf(self), "running", 0);
    // Unblocked before the event, so that its listeners find an idle consumer.
    unblockProfileListener(state);
    mlt_events_fire(bagOf(self), "consumer-stopped", static_cast<void *>(nullptr));
}

mlt_position mlt_consumer_position(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return 0;
    return self->position ? self->position(self, 0) : state->shown_position.load();
}

int mlt_consumer_pause(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return 1;
    mlt_properties properties = bagOf(self);
    mlt_log(properties, MLT_LOG_DEBUG, "====> mlt_consumer_pause, consumer(%p), mlt_consumer_position(%lld)\n",
            static_cast<void *>(self), static_cast<long long>(mlt_consumer_position(self)));
    if (self->seek && self->pause)
        return self->pause(self);
    applyPauseProperties(self, 1);
    mlt_consumer_purge(self);
    if (self->pause)
        self->pause(self);
    state->resume_position.store(mlt_consumer_position(self));
    {
        MutexHolder hold(state->queue_lock);
        state->purge_pending = 0;
    }
    mlt_log(properties, MLT_LOG_DEBUG, "<==== mlt_consumer_pause, %p, mlt_consumer_position(%lld), mlt_deque_count(%d)\n",
            static_cast<void *>(self), static_cast<long long>(mlt_consumer_position(self)), queueCount(state));
    return 0;
}

int mlt_consumer_resume(mlt_consumer self)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return 1;
    if (self->seek && self->resume)
        return self->resume(self);
    mlt_properties properties = bagOf(self);
    if (self->resume)
        self->resume(self);
    mlt_properties_set_int(properties, "eof_reached", 0);
    applyPauseProperties(self, 0);
    const mlt_position resume = state->resume_position.load();
    if (resume >= 0)
        mlt_consumer_seek(self, resume, 1);
    mlt_log(properties, MLT_LOG_DEBUG, "mlt_consumer_resume %p, mlt_consumer_position:(%lld), mlt_deque_count(%d)\n",
            static_cast<void *>(self), static_cast<long long>(mlt_consumer_position(self)), queueCount(state));
    state->wakeQueue();
    return 0;
}

int mlt_consumer_seek(mlt_consumer self, mlt_position position, int flags)
{
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return 1;
    if (self->seek)
        return self->seek(self, position, flags);
    if (!state->running.load() || !state->started.load())
        return mlt_consumer_force_seek(self, position);
    mlt_properties properties = bagOf(self);
    mlt_properties_set_int(properties, "eof_reached", 0);
    MutexHolder hold(state->queue_lock);
    state->resume_position.store(-1);
    mlt_properties_set_position(properties, "seek_position", position);
    pthread_cond_broadcast(&state->queue_cond);
    return 0;
}

int mlt_consumer_refresh(mlt_consumer self)
{
    if (!self)
        return 1;
    if (self->seek && self->refresh)
        return self->refresh(self);
    mlt_properties_set_int(bagOf(self), "refresh", 1);
    mlt_consumer_seek(self, mlt_consumer_position(self), 1);
    return self->refresh ? self->refresh(self) : 0;
}

int mlt_consumer_force_seek(mlt_consumer self, mlt_position position)
{
    if (!self)
        return 1;
    mlt_log(bagOf(self), MLT_LOG_DEBUG, "force_seek to (%lld)\n", static_cast<long long>(position));
    auto producer = reinterpret_cast<mlt_producer>(mlt_service_get_producer(mlt_consumer_service(self)));
    if (producer)
        mlt_producer_seek(producer, position);
    return 0;
}

} // extern "C"
