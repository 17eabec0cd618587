#include "consumer_test_support.h"

#include "mlt_audio.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_image.h"
#include "mlt_pool.h"
#include "mlt_repository.h"

#include <cstdio>
#include <cstring>

namespace consumer_test {

namespace {

// Pictures and sound carry a recognisable byte.
constexpr int kFill = 0x5a;

int sourceImage(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int writable)
{
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "requested_format", *format);
    mlt_properties_set_int(properties, "hints", writable);
    mlt_properties_set_int(properties, "image_calls", mlt_properties_get_int(properties, "image_calls") + 1);
    int size = mlt_image_format_size(*format, *width, *height, nullptr);
    if (size <= 0)
        size = 16;
    auto buffer = static_cast<uint8_t *>(mlt_pool_alloc(size));
    std::memset(buffer, kFill, static_cast<size_t>(size));
    mlt_frame_set_image(frame, buffer, size, mlt_pool_release);
    *image = buffer;
    return 0;
}

int sourceAudio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                int *samples)
{
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "requested_audio_format", *format);
    mlt_properties_set_int(properties, "requested_samples", *samples);
    if (*format == mlt_audio_none)
        *format = mlt_audio_s16;
    const int size = mlt_audio_format_size(*format, *samples, *channels);
    *buffer = nullptr;
    if (size > 0) {
        *buffer = mlt_pool_alloc(size);
        std::memset(*buffer, kFill, static_cast<size_t>(size));
        mlt_frame_set_audio(frame, *buffer, *format, size, mlt_pool_release);
    }
    return 0;
}

int sourceGetFrame(mlt_producer self, mlt_frame *frame, int)
{
    Source *source = sourceOf(self);
    const mlt_position position = mlt_producer_frame(self);
    int index = 0;
    {
        std::lock_guard<std::mutex> hold(source->lock);
        index = static_cast<int>(source->produced.size());
    }
    source->passGate(index);
    *frame = mlt_frame_init(mlt_producer_service(self));
    mlt_frame_set_position(*frame, position);
    mlt_frame_push_get_image(*frame, sourceImage);
    mlt_frame_push_audio(*frame, reinterpret_cast<void *>(sourceAudio));
    mlt_producer_prepare_next(self);
    {
        std::lock_guard<std::mutex> hold(source->lock);
        source->produced.push_back(position);
    }
    source->changed.notify_all();
    return 0;
}

void sourceChainNotify(mlt_producer self, mlt_service_event event, void *value, void *)
{
    Source *source = sourceOf(self);
    std::lock_guard<std::mutex> hold(source->lock);
    source->notifications.emplace_back(event, value ? *static_cast<int *>(value) : -1);
}

void sourceClose(mlt_producer self)
{
    // The record was made with new; the bag frees the block, so only the members go.
    sourceOf(self)->~Source();
}

void *createSource(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    int width = 0, height = 0, den = 0;
    const auto *resource = static_cast<const char *>(argument);
    if (!resource || std::sscanf(resource, "%dx%d@%d", &width, &height, &den) != 3)
        return nullptr;
    mlt_producer producer = newSource(profile, 100, 0);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_int(properties, "meta.media.width", width);
    mlt_properties_set_int(properties, "meta.media.height", height);
    mlt_properties_set_int(properties, "meta.media.progressive", 1);
    mlt_properties_set_int(properties, "meta.media.frame_rate_num", 30000);
    mlt_properties_set_int(properties, "meta.media.frame_rate_den", den);
    mlt_properties_set_int(properties, "meta.media.sample_aspect_num", 1);
    mlt_properties_set_int(properties, "meta.media.sample_aspect_den", 1);
    return producer;
}

int drivenStart(mlt_consumer consumer)
{
    Driven *driven = drivenOf(consumer);
    driven->running.store(1);
    driven->starts.fetch_add(1);
    return 0;
}

int drivenStop(mlt_consumer consumer)
{
    Driven *driven = drivenOf(consumer);
    driven->running.store(0);
    if (driven->on_stop)
        driven->on_stop();
    return 0;
}

int drivenIsStopped(mlt_consumer consumer)
{
    return !drivenOf(consumer)->running.load();
}

void drivenClose(mlt_consumer consumer)
{
    drivenOf(consumer)->~Driven();
}

} // namespace

mlt_profile makeProfile(int width, int height, int den)
{
    mlt_profile profile = mlt_profile_new();
    profile->width = width;
    profile->height = height;
    profile->frame_rate_num = 30000;
    profile->frame_rate_den = den;
    profile->sample_aspect_num = 1;
    profile->sample_aspect_den = 1;
    return profile;
}

void Source::waitProduced(size_t count)
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return produced.size() >= count; });
}

size_t Source::producedCount()
{
    std::lock_guard<std::mutex> hold(lock);
    return produced.size();
}

mlt_position Source::lastProduced()
{
    std::lock_guard<std::mutex> hold(lock);
    return produced.empty() ? -1 : produced.back();
}

void Source::open()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        gate_open = true;
    }
    changed.notify_all();
}

void Source::waitAtGate()
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return gate_reached; });
}

void Source::passGate(int index)
{
    std::unique_lock<std::mutex> hold(lock);
    if (index != gate_at)
        return;
    gate_reached = true;
    changed.notify_all();
    changed.wait(hold, [&] { return gate_open; });
}

mlt_producer newSource(mlt_profile profile, int frames, int eof)
{
    auto memory = mlt_zero_alloc(sizeof(Source));
    auto *source = new (memory) Source();
    mlt_producer producer = &source->producer;
    EXPECT_EQ(mlt_producer_init(producer, source), 0);
    producer->get_frame = sourceGetFrame;
    producer->chain_notify = sourceChainNotify;
    producer->close = sourceClose;
    mlt_service_set_profile(mlt_producer_service(producer), profile);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_position(properties, "length", frames * kStep);
    mlt_properties_set_position(properties, "out", (frames - 1) * kStep);
    mlt_properties_set_int(properties, "eof", eof);
    mlt_producer_set_speed(producer, static_cast<double>(kStep));
    return producer;
}

Source *sourceOf(mlt_producer producer)
{
    return static_cast<Source *>(producer->child);
}

void registerSource(const char *id)
{
    mlt_repository_register(mlt_factory_init(nullptr), mlt_service_producer_type, id, createSource);
}

mlt_consumer newDriven(mlt_profile profile)
{
    auto memory = mlt_zero_alloc(sizeof(Driven));
    auto *driven = new (memory) Driven();
    mlt_consumer consumer = &driven->consumer;
    EXPECT_EQ(mlt_consumer_init(consumer, driven, profile), 0);
    consumer->start = drivenStart;
    consumer->stop = drivenStop;
    consumer->is_stopped = drivenIsStopped;
    consumer->close = drivenClose;
    return consumer;
}

Driven *drivenOf(mlt_consumer consumer)
{
    return static_cast<Driven *>(consumer->child);
}

struct EventCounter::Entry
{
    EventCounter *counter;
    std::string name;
};

EventCounter::EventCounter(mlt_properties owner, const std::vector<std::string> &names) : owner_(owner)
{
    for (const std::string &name : names) {
        entries_.push_back(std::make_unique<Entry>(Entry{this, name}));
        mlt_events_listen(owner, entries_.back().get(), name.c_str(), reinterpret_cast<mlt_listener>(onEvent));
    }
}

EventCounter::~EventCounter()
{
    for (const auto &entry : entries_)
        mlt_events_disconnect(owner_, entry.get());
}

void EventCounter::onEvent(mlt_properties, Entry *entry, void *argument)
{
    EventCounter *self = entry->counter;
    // Notified under the lock: a waiter that returns may destroy the counter at once.
    std::lock_guard<std::mutex> hold(self->lock_);
    ++self->counts_[entry->name];
    if (argument)
        self->positions_[entry->name].push_back(mlt_frame_get_position(static_cast<mlt_frame>(argument)));
    self->changed_.notify_all();
}

int EventCounter::count(const std::string &name)
{
    std::lock_guard<std::mutex> hold(lock_);
    return counts_[name];
}

std::vector<mlt_position> EventCounter::positions(const std::string &name)
{
    std::lock_guard<std::mutex> hold(lock_);
    return positions_[name];
}

void EventCounter::waitFor(const std::string &name, int times)
{
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return counts_[name] >= times; });
}

PropertyWaiter::PropertyWaiter(mlt_properties owner, const char *name, int value)
    : owner_(owner), name_(name), value_(value)
{
    mlt_events_listen(owner, this, "property-changed", reinterpret_cast<mlt_listener>(onChanged));
    if (mlt_properties_get_int(owner, name) == value) {
        std::lock_guard<std::mutex> hold(lock_);
        reached_ = true;
    }
}

PropertyWaiter::~PropertyWaiter()
{
    mlt_events_disconnect(owner_, this);
}

void PropertyWaiter::onChanged(mlt_properties owner, PropertyWaiter *self, const char *name)
{
    if (!name || self->name_ != name || mlt_properties_get_int(owner, name) != self->value_)
        return;
    std::lock_guard<std::mutex> hold(self->lock_);
    self->reached_ = true;
    self->changed_.notify_all();
}

void PropertyWaiter::wait()
{
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return reached_; });
}

void EngineTest::SetUp()
{
    mlt_factory_init(nullptr);
}

void EngineTest::TearDown()
{
    mlt_factory_close();
}

} // namespace consumer_test
