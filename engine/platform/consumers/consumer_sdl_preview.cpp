#include "consumer_sdl_preview.h"

#include "ConsumerRecord.h"
#include "base/PlatformUtils.h"
#include "base/tarvo_log.h"
#include "consumer_gl_thread.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

using AppLock = void (*)();

constexpr auto kIdleWait = std::chrono::milliseconds(10);

const char *const kPlayProperties = "deinterlace_method,resize,rescale,width,height,aspect_ratio,display_ratio,"
                                    "preview_off,preview_format,window_background,top_field_first,volume,real_time,"
                                    "buffer,prefill,audio_off,frequency,channels,drop_max";
const char *const kStillProperties = "deinterlace_method,resize,rescale,width,height,aspect_ratio,display_ratio,"
                                     "preview_off,preview_format,window_background,top_field_first";
const char *const kHostData[] = {"transport_producer", "transport_callback", "app_lock", "app_unlock"};

struct SdlPreview
{
    mlt_consumer consumer = nullptr;
    mlt_filter glslManager = nullptr;
    mlt_consumer active = nullptr;
    mlt_consumer play = nullptr;
    mlt_consumer still = nullptr;
    std::thread thread;
    std::mutex control;  // start
    std::mutex wakeLock; // with wake
    std::condition_variable wake;
    std::atomic<int> joined{1};
    std::atomic<int> running{0};
    std::atomic<double> lastSpeed{1.0};
    std::atomic<mlt_position> lastPosition{0};
    std::atomic<bool> refresh{false};
};

SdlPreview *recordOf(mlt_consumer consumer)
{
    return static_cast<SdlPreview *>(consumer->child);
}

mlt_profile profileOf(mlt_consumer consumer)
{
    return mlt_service_profile(mlt_consumer_service(consumer));
}

void passOn(mlt_properties from, mlt_consumer to, const char *list, const char *prefix)
{
    if (!to)
        return;
    mlt_properties properties = mlt_consumer_properties(to);
    for (const char *name : kHostData)
        mlt_properties_set_data(properties, name, mlt_properties_get_data(from, name, nullptr), 0, nullptr, nullptr);
    const bool progressive =
        mlt_properties_get_int(from, "progressive") != 0 || mlt_properties_get_int(from, "deinterlace") != 0;
    mlt_properties_set_int(properties, "progressive", progressive ? 1 : 0);
    mlt_properties_pass_list(properties, from, list);
    mlt_properties_pass(properties, from, prefix);
    mlt_properties_set_int(properties, "put_mode", 1);
}

bool shouldMute(mlt_properties properties, mlt_profile profile, mlt_frame frame)
{
    return mlt_properties_get_int(properties, "mute") != 0 ||
           mlt_properties_get_position(properties, "seek_position") >= 0 ||
           (profile && mlt_profile_speed(profile) != mlt_properties_get_double(mlt_frame_properties(frame), "_speed"));
}

void consumer_thread(SdlPreview *self)
{
    mlt_properties properties = mlt_consumer_properties(self->consumer);
    mlt_profile profile = profileOf(self->consumer);
    bool reported = false;
    double putSpeed = 1.0;
    while (self->running.load()) {
        mlt_frame frame = mlt_consumer_rt_frame(self->consumer);
        if (!frame) {
            std::unique_lock<std::mutex> lock(self->wakeLock);
            self->wake.wait_for(lock, kIdleWait, [self] { return !self->running.load() || self->refresh.load(); });
            self->refresh = false;
            continue;
        }
        mlt_properties_set_int(mlt_frame_properties(frame), "mute", shouldMute(properties, profile, frame) ? 1 : 0);
        const double speed = mlt_properties_get_double(mlt_frame_properties(frame), "_speed");
        if (self->play) {
            mlt_consumer_put_frame(self->play, frame);
        } else {
            if (!reported)
                TARVO_LOGW(TARVO_LOG_MODULE_CONSUMER, "sdl_preview has no play consumer: frames are dropped\n");
            reported = true;
            mlt_frame_close(frame);
        }
        // The first still after playing: a host pausing the producer waits for this.
        if (speed == 0 && putSpeed != 0)
            mlt_events_fire(properties, "consumer-sdl-paused", nullptr);
        putSpeed = speed;
    }
    // A frame left in the play consumer's put slot would hold this consumer through the play
    // consumer this consumer owns: it goes with the playback that stopped.
    if (self->play) {
        mlt_consumer_stop(self->play);
        mlt_consumer_purge(self->play);
    }
    if (self->still)
        mlt_consumer_stop(self->still);
}

int consumer_stop(mlt_consumer consumer)
{
    SdlPreview *self = recordOf(consumer);
    int expected = 0;
    if (!self->joined.compare_exchange_strong(expected, 1))
        return 0;
    self->running = 0;
    if (self->play)
        mlt_consumer_stop(self->play);
    mlt_properties properties = mlt_consumer_properties(consumer);
    const bool appLocked = mlt_properties_get_int(properties, "app_locked") != 0;
    auto lock = reinterpret_cast<AppLock>(mlt_properties_get_data(properties, "app_lock", nullptr));
    auto unlock = reinterpret_cast<AppLock>(mlt_properties_get_data(properties, "app_unlock", nullptr));
    if (appLocked && unlock)
        unlock();
    {
        std::lock_guard<std::mutex> wakeLock(self->wakeLock);
        self->wake.notify_all();
    }
    if (self->thread.joinable()) {
        if (self->thread.get_id() == std::this_thread::get_id())
            self->thread.detach();
        else
            self->thread.join();
    }
    if (appLocked && lock)
        lock();
    return 0;
}

int consumer_start(mlt_consumer consumer)
{
    SdlPreview *self = recordOf(consumer);
    std::lock_guard<std::mutex> control(self->control);
    mlt_output_file = 0;
    if (self->running.load())
        return 0;
    consumer_stop(consumer);
    self->joined = 0;
    self->running = 1;
    self->lastSpeed = 1.0;
    // Marked before the play consumer starts: its threads read the mark (atomically) as they render.
    if (mlt_profile profile = profileOf(consumer))
        std::atomic_ref<int>(profile->is_preview).store(1, std::memory_order_relaxed);
    mlt_properties properties = mlt_consumer_properties(consumer);
    passOn(properties, self->play, kPlayProperties, "play.");
    passOn(properties, self->still, kStillProperties, "still.");
    if (self->play) {
        mlt_properties_set_int(mlt_consumer_properties(self->play), "terminate_on_pause", 1);
        mlt_consumer_start(self->play);
    }
    self->active = self->play;
    for (mlt_consumer inner : {self->play, self->still})
        if (inner)
            mlt_properties_set_int(mlt_consumer_properties(inner), "sdl_started", 1);
    self->thread = std::thread([self] {
        char name[64];
        std::snprintf(name, sizeof name, "consumer_sdl_preview_%p_%p", static_cast<void *>(self),
                      reinterpret_cast<void *>(pthread_self()));
        tarvo::SetThreadName(name);
        consumer_thread(self);
    });
    return 0;
}

int consumer_is_stopped(mlt_consumer consumer)
{
    return !recordOf(consumer)->running.load();
}

int consumer_pause(mlt_consumer consumer)
{
    SdlPreview *self = recordOf(consumer);
    return self->play ? mlt_consumer_pause(self->play) : 0;
}

int consumer_resume(mlt_consumer consumer)
{
    SdlPreview *self = recordOf(consumer);
    return self->play ? mlt_consumer_resume(self->play) : 0;
}

void consumer_purge(mlt_consumer consumer)
{
    SdlPreview *self = recordOf(consumer);
    if (self->running.load() && self->play)
        mlt_consumer_purge(self->play);
}

void consumer_close(mlt_consumer consumer)
{
    mlt_consumer_stop(consumer);
    SdlPreview *self = recordOf(consumer);
    mlt_consumer_close(self->play);
    mlt_consumer_close(self->still);
    mlt_filter_close(self->glslManager);
    delete self;
    consumer->child = nullptr;
}

// An inner consumer showed a frame: the wrapper shows it.
void inner_frame_show(mlt_properties, mlt_consumer consumer, mlt_frame frame)
{
    SdlPreview *self = recordOf(consumer);
    if (!self || !frame)
        return;
    self->lastSpeed = mlt_properties_get_double(mlt_frame_properties(frame), "_speed");
    self->lastPosition = mlt_frame_get_position(frame);
    mlt_events_fire(mlt_consumer_properties(consumer), "consumer-frame-show", frame, nullptr);
}

void inner_render_cost(mlt_properties, mlt_consumer consumer, void *cost)
{
    mlt_events_fire(mlt_consumer_properties(consumer), "consumer-frame-render-cost", cost, nullptr);
}

void forward_record(mlt_properties, mlt_consumer consumer, void *argument, const char *event)
{
    SdlPreview *self = recordOf(consumer);
    if (self && self->play)
        mlt_events_fire(mlt_consumer_properties(self->play), event, argument, nullptr);
}

void start_record(mlt_properties owner, mlt_consumer consumer, void *argument)
{
    forward_record(owner, consumer, argument, "consumer-start-record");
}

void stop_record(mlt_properties owner, mlt_consumer consumer, void *argument)
{
    forward_record(owner, consumer, argument, "consumer-stop-record");
}

void property_changed(mlt_properties, mlt_consumer consumer, const char *name)
{
    SdlPreview *self = recordOf(consumer);
    if (!self || !name || std::strcmp(name, "refresh") != 0)
        return;
    std::lock_guard<std::mutex> lock(self->wakeLock);
    self->refresh = true;
    self->wake.notify_all();
}

void one_argument_transmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, void *);
    reinterpret_cast<Listener>(listener)(owner, service, args ? args[0] : nullptr);
}

void listenToInner(mlt_consumer inner, mlt_consumer wrapper)
{
    if (!inner)
        return;
    mlt_properties properties = mlt_consumer_properties(inner);
    mlt_events_listen(properties, wrapper, "consumer-frame-show", reinterpret_cast<mlt_listener>(inner_frame_show));
    mlt_events_listen(properties, wrapper, "consumer-frame-render-cost",
                      reinterpret_cast<mlt_listener>(inner_render_cost));
}

} // namespace

extern "C" void *consumer_sdl_preview_init(mlt_profile profile, mlt_service_type, const char *, const void *size)
{
    auto *self = new (std::nothrow) SdlPreview;
    mlt_consumer consumer = attachNewConsumer(profile, self);
    if (!consumer)
        return nullptr;
    self->consumer = consumer;
    mlt_properties properties = mlt_consumer_properties(consumer);
    setSizeFromArgument(properties, size);
    self->play = mlt_factory_consumer(profile, "sdl", size);
    self->still = mlt_factory_consumer(profile, "sdl_still", size);
    mlt_properties_set(properties, "rescale", "nearest");
    mlt_properties_set(properties, "deinterlace_method", "onefield");
    mlt_properties_set_int(properties, "top_field_first", -1);
    mlt_properties_set(properties, "mlt_image_format", "glsl");
    mlt_properties_set_int(properties, "buffer", 8);
    mlt_properties_set_int(properties, "prefill", 1);
    mlt_properties_set_int(properties, "real_time", -1);
    consumer->start = consumer_start;
    consumer->stop = consumer_stop;
    consumer->is_stopped = consumer_is_stopped;
    consumer->pause = consumer_pause;
    consumer->resume = consumer_resume;
    consumer->purge = consumer_purge;
    consumer->close = consumer_close;
    self->glslManager = mlt_factory_filter(profile, "glsl.manager", nullptr);

    consumer_gl_thread_listen(consumer, 1);
    listenToInner(self->play, consumer);
    listenToInner(self->still, consumer);
    mlt_events_register(properties, "consumer-start-record", one_argument_transmitter);
    mlt_events_register(properties, "consumer-stop-record", one_argument_transmitter);
    mlt_events_register(properties, "consumer-frame-render-cost", one_argument_transmitter);
    mlt_events_register(properties, "consumer-sdl-paused", one_argument_transmitter);
    mlt_events_listen(properties, consumer, "consumer-start-record", reinterpret_cast<mlt_listener>(start_record));
    mlt_events_listen(properties, consumer, "consumer-stop-record", reinterpret_cast<mlt_listener>(stop_record));
    mlt_events_listen(properties, consumer, "property-changed", reinterpret_cast<mlt_listener>(property_changed));
    return consumer;
}
