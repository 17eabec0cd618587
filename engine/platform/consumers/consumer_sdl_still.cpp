#include "consumer_sdl_still.h"

#include "ConsumerRecord.h"
#include "ConsumerWorkerThread.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

namespace {

using AppLock = void (*)();

struct SdlStill
{
    mlt_consumer consumer = nullptr;
    mlt_properties properties = nullptr;
    int width = 0;
    int height = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    ConsumerWorkerThread worker;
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
    while (self->worker.running()) {
        mlt_frame frame = mlt_consumer_rt_frame(self->consumer);
        if (!frame || !self->worker.running()) {
            mlt_frame_close(frame);
            self->worker.end();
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

int consumer_start(mlt_consumer consumer)
{
    SdlStill *self = recordOf(consumer);
    self->worker.start(
        [self] {
            self->lastPosition = -1;
            self->lastProducer = nullptr;
            readSize(*self);
        },
        [self] { consumer_thread(self); });
    return 0;
}

} // namespace

extern "C" {

void *consumer_sdl_still_init(mlt_profile profile, mlt_service_type, const char *, const void *size)
{
    auto *self = new (std::nothrow) SdlStill;
    mlt_consumer consumer = attachNewConsumer(profile, self);
    if (!consumer)
        return nullptr;
    self->consumer = consumer;
    self->properties = mlt_consumer_properties(consumer);
    mlt_properties_set(self->properties, "rescale", "nearest");
    mlt_properties_set(self->properties, "real_time", "0");
    if (size && std::sscanf(static_cast<const char *>(size), "%dx%d", &self->width, &self->height) != 2)
        self->width = self->height = 0;
    consumer->start = consumer_start;
    installWorkerHooks<SdlStill>(consumer);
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
