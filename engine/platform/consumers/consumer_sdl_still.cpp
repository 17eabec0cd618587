#include "consumer_sdl_still.h"

#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>

namespace {

using AppLock = void (*)();

struct SdlStill
{
    mlt_consumer consumer = nullptr;
    mlt_properties properties = nullptr;
    std::atomic<int> joined{1};
    std::atomic<int> running{0};
    int width = 0;
    int height = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    std::thread thread;
    std::mutex control; // start and stop
    mlt_position lastPosition = -1;
    mlt_producer lastProducer = nullptr;
};

SdlStill *recordOf(mlt_consumer consumer)
{
    return static_cast<SdlStill *>(consumer->child);
}

void callHost(mlt_properties properties, const char *name)
{
    if (auto function = reinterpret_cast<AppLock>(mlt_properties_get_data(properties, name, nullptr)))
        function();
}

void sdl_event_transmitter(mlt_listener, mlt_properties, mlt_service, void **) {}

void render_cost_transmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, void *);
    reinterpret_cast<Listener>(listener)(owner, service, args ? args[0] : nullptr);
}

// Whether the frame shows something other than the last frame reported.
bool changed(SdlStill &self, mlt_frame frame)
{
    const mlt_position position = mlt_frame_get_position(frame);
    mlt_producer producer = mlt_frame_get_original_producer(frame);
    if (position == self.lastPosition && producer == self.lastProducer &&
        !mlt_properties_get_int(mlt_frame_properties(frame), "refresh"))
        return false;
    self.lastPosition = position;
    self.lastProducer = producer;
    return true;
}

void consumer_thread(SdlStill *self)
{
    while (self->running.load()) {
        mlt_frame frame = mlt_consumer_rt_frame(self->consumer);
        if (!frame || !self->running.load()) {
            mlt_frame_close(frame);
            self->running = 0;
            break;
        }
        callHost(self->properties, "app_lock");
        mlt_properties_set_int(mlt_frame_properties(frame), "test_audio", 1);
        if (changed(*self, frame)) {
            callHost(self->properties, "app_unlock");
            mlt_events_fire(self->properties, "consumer-frame-show", frame, nullptr);
        } else {
            callHost(self->properties, "app_unlock");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        mlt_frame_close(frame);
    }
}

void readSize(SdlStill &self)
{
    mlt_properties properties = self.properties;
    if (self.width <= 0 || self.height <= 0) {
        self.width = mlt_properties_get_int(properties, "width");
        self.height = mlt_properties_get_int(properties, "height");
    }
    self.displayHeight = self.height;
    self.displayWidth = int(self.height * mlt_properties_get_double(properties, "display_ratio") + 0.5);
}

void joinThread(SdlStill &self)
{
    if (self.thread.joinable() && self.thread.get_id() != std::this_thread::get_id())
        self.thread.join();
    else if (self.thread.joinable())
        self.thread.detach(); // stopped from its own thread: it ends by itself
}

int consumer_stop(mlt_consumer consumer)
{
    SdlStill *self = recordOf(consumer);
    std::lock_guard<std::mutex> lock(self->control);
    if (!self->joined.load()) {
        self->running = 0;
        joinThread(*self);
        self->joined = 1;
    }
    return 0;
}

int consumer_start(mlt_consumer consumer)
{
    SdlStill *self = recordOf(consumer);
    std::lock_guard<std::mutex> lock(self->control);
    if (self->running.load())
        return 0;
    if (!self->joined.load()) {
        // A thread that ended by itself (no more frames) is still to be joined.
        joinThread(*self);
    }
    self->lastPosition = -1;
    self->lastProducer = nullptr;
    self->joined = 0;
    self->running = 1;
    readSize(*self);
    self->thread = std::thread(consumer_thread, self);
    return 0;
}

int consumer_is_stopped(mlt_consumer consumer)
{
    return !recordOf(consumer)->running.load();
}

void consumer_close(mlt_consumer consumer)
{
    mlt_consumer_stop(consumer);
    delete recordOf(consumer);
    consumer->child = nullptr;
}

} // namespace

extern "C" {

void *consumer_sdl_still_init(mlt_profile profile, mlt_service_type, const char *, const void *size)
{
    auto *self = new (std::nothrow) SdlStill;
    if (!self)
        return nullptr;
    mlt_consumer consumer = mlt_consumer_new(profile);
    if (!consumer) {
        delete self;
        return nullptr;
    }
    consumer->child = self;
    self->consumer = consumer;
    self->properties = mlt_consumer_properties(consumer);
    mlt_properties_set(self->properties, "rescale", "nearest");
    mlt_properties_set(self->properties, "real_time", "0");
    if (size && std::sscanf(static_cast<const char *>(size), "%dx%d", &self->width, &self->height) != 2)
        self->width = self->height = 0;
    consumer->start = consumer_start;
    consumer->stop = consumer_stop;
    consumer->is_stopped = consumer_is_stopped;
    consumer->close = consumer_close;
    mlt_events_register(self->properties, "consumer-sdl-event", sdl_event_transmitter);
    mlt_events_register(self->properties, "consumer-frame-render-cost", render_cost_transmitter);
    return consumer;
}

void consumer_preview_frame_render_cost_cb_sdl(mlt_consumer consumer, double cost)
{
    if (consumer)
        mlt_events_fire(mlt_consumer_properties(consumer), "consumer-frame-render-cost", &cost, nullptr);
}

} // extern "C"
