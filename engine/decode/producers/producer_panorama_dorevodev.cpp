// The engine-facing shell of the asynchronous producer: creation from the service registry, the
// properties and events hosts use, the open (inline for local media, on a thread of its own for
// remote media) and the frame, image and audio hooks.

#include "producer_panorama_dorevodev.h"

#include "XplatProducer.h"

#include "MltPlatformUtils.h"
#include "Timeremapping.h"
#include "base/tarvo_log.h"
#include "demux/MltMediaFileInfo.h"
#include "input/IOContext.h"
#include "input/UrlOnlyIOContext.h"
#include "internal/MltUrl.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "platform_producer_utils.h"
#include "producer_loader.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr const char* kErrorDomain = "ZIRuvuraError";
constexpr int kRemoteOpened = 4;
constexpr int kRemoteFailed = 3;
constexpr auto kOpenWaitSlice = std::chrono::milliseconds(100);

struct producer_panorama_dorevodev_s
{
    mlt_producer parent = nullptr;
    std::shared_ptr<XplatProducer> xplatProducer;
    std::shared_ptr<MltMediaFileInfo> fileInfo;
    std::optional<MltUrl> originURL;
    std::optional<MltUrl> proxyURL;
    std::atomic<int32_t> yieldFlag{0};
    // Signalled once at the end of every open.
    std::mutex openLock;
    std::condition_variable openCondition;
    bool openDone = false;
    Timeremapping* timeremapping = nullptr;
    float imageTimeTotal = 0;
    int32_t imageCount = 0;
};

using Self = producer_panorama_dorevodev_s;

Self* recordOf(mlt_producer producer)
{
    return producer != nullptr ? static_cast<Self*>(producer->child) : nullptr;
}

bool present(const char* path)
{
    return path != nullptr && path[0] != '\0';
}

std::optional<MltUrl> urlOf(const char* path)
{
    if (!present(path))
        return std::nullopt;
    char* text = avasset_url(path);
    if (text == nullptr)
        return std::nullopt;
    std::optional<MltUrl> url = MltUrl::parse(text);
    std::free(text);
    return url;
}

bool isConcat(const MltUrl& url)
{
    return url.scheme() == "fileconcat";
}

bool opensInline(const MltUrl& url)
{
    return url.scheme() == "file" || isConcat(url);
}

// Remote URLs are read by FFmpeg's own protocols through a URL-only context.
std::shared_ptr<tarvo::IOContext> contextOf(const MltUrl& url)
{
    if (url.scheme() == "file")
        return tarvo::IOContext::CreateIOContext(url.path());
    if (isConcat(url))
        return tarvo::IOContext::CreateIOContext(MltUrl::percentDecoded(url.absoluteString()));
    return std::make_shared<tarvo::UrlOnlyIOContext>(url.absoluteString());
}

void finishOpen(Self* self, bool opened)
{
    dorevodev_remote_state state{kErrorDomain, opened ? kRemoteOpened : kRemoteFailed};
    mlt_events_fire(mlt_producer_properties(self->parent), "remote-state", static_cast<void*>(&state),
                    static_cast<void*>(nullptr));
    {
        std::lock_guard<std::mutex> lock(self->openLock);
        self->openDone = true;
    }
    self->openCondition.notify_all();
}

// Releases the reference taken for the open: the last act of the open, which may close the
// producer.
int internalOpen(Self* self)
{
    mlt_producer producer = self->parent;
    bool opened = false;
    std::shared_ptr<tarvo::IOContext> origin = contextOf(*self->originURL);
    if (!origin) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_internal_open] !originIOContext");
    } else {
        std::shared_ptr<tarvo::IOContext> proxy = self->proxyURL ? contextOf(*self->proxyURL) : nullptr;
        self->xplatProducer->set_mediainfo_callback(
            [self](std::shared_ptr<MltMediaFileInfo> info) { self->fileInfo = std::move(info); });
        self->xplatProducer->initDorevodevRemote(origin, proxy, 0);
        opened = self->fileInfo != nullptr;
        if (!opened)
            TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_internal_open] !self->fileInfo");
    }
    finishOpen(self, opened);
    mlt_producer_close(producer);
    return opened ? 0 : -1;
}

// Frames requested before a queued open ended wait for it, unless the chain asks to yield.
void waitForOpen(Self* self)
{
    std::unique_lock<std::mutex> lock(self->openLock);
    while (!self->openDone && self->yieldFlag.load() == 0)
        self->openCondition.wait_for(lock, kOpenWaitSlice);
}

int producer_get_image(mlt_frame frame, uint8_t** buffer, mlt_image_format* format, int* width, int* height,
                       int writable)
{
    const auto started = std::chrono::steady_clock::now();
    auto producer = static_cast<mlt_producer>(mlt_frame_pop_service(frame));
    Self* self = recordOf(producer);
    mlt_properties frameProperties = mlt_frame_properties(frame);
    if (self == nullptr)
        return -1;
    if (self->yieldFlag.load() != 0) {
        mlt_properties_set_int(frameProperties, "flag", 1);
        return 0;
    }
    const mlt_position original = mlt_frame_original_position(frame);
    mlt_profile profile = mlt_service_profile(mlt_producer_service(producer));
    const int64_t frameTicks = std::max<int64_t>(std::llround(mlt_profile_speed(profile)), 1);
    const int64_t boundary = original / frameTicks * frameTicks;
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER,
               "[dorevodev]--->get_image_internal frame_position %lld, original %lld, position %lld(%f), writable "
               "0x%08X, preview %d, filled %d, seek %d",
               static_cast<long long>(mlt_frame_get_position(frame)), static_cast<long long>(original),
               static_cast<long long>(boundary), static_cast<double>(boundary) / 30000.0, writable,
               (writable & 16) != 0, profile != nullptr ? profile->is_preview : 0, (writable & 64) != 0);
    const int result = self->xplatProducer->get_image(frame, buffer, format, width, height, writable);
    if (result != 0)
        return result;
    mlt_properties_set_double(frameProperties, "aspect_ratio",
                              mlt_properties_get_double(mlt_producer_properties(producer), "aspect_ratio"));
    mlt_properties_set_int(frameProperties, "meta.media.width", *width);
    mlt_properties_set_int(frameProperties, "width", *width);
    mlt_properties_set_int(frameProperties, "meta.media.height", *height);
    mlt_properties_set_int(frameProperties, "height", *height);
    const float elapsed =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
    self->imageCount += 1;
    self->imageTimeTotal += elapsed;
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "[dorevodev]<---get_image %p frame_position %lld, seek %d, timeCost %f, avg %f",
               static_cast<void*>(frame), static_cast<long long>(mlt_frame_get_position(frame)),
               (writable & 64) != 0, static_cast<double>(elapsed),
               static_cast<double>(self->imageTimeTotal / static_cast<float>(self->imageCount)));
    return 0;
}

int producer_get_audio(mlt_frame frame, void** buffer, mlt_audio_format* format, int* frequency, int* channels,
                       int* samples)
{
    auto producer = static_cast<mlt_producer>(mlt_frame_pop_audio(frame));
    Self* self = recordOf(producer);
    if (self == nullptr)
        return -1;
    mlt_properties properties = mlt_producer_properties(producer);
    if (mlt_properties_get(properties, "mix_ratio") != nullptr) {
        const double ratio = mlt_properties_get_double(properties, "mix_ratio");
        mlt_properties frameProperties = mlt_frame_properties(frame);
        mlt_properties_set_double(frameProperties, "audio.mix", ratio);
        mlt_properties_set_double(frameProperties, "audio.previous_mix", ratio);
    }
    return self->xplatProducer->get_audio(frame, buffer, format, frequency, channels, samples);
}

int producer_get_frame(mlt_producer producer, mlt_frame* frame, int index)
{
    Self* self = recordOf(producer);
    waitForOpen(self);
    const int result = self->xplatProducer->get_frame(frame, index, producer, producer_get_image,
                                                      reinterpret_cast<void*>(producer_get_audio));
    if (result != 0)
        return result;
    if (*frame != nullptr)
        pass_frame_producer_properites(producer, *frame);
    return 0;
}

void producer_chain_notify(mlt_producer producer, mlt_service_event event, void* argument, void* other)
{
    Self* self = recordOf(producer);
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER,
               "-->producer_panorama_dorevodev producer_chain_notify producer %p, event %p, arg0 %p, arg1 %p",
               static_cast<void*>(producer), event, argument, other);
    if (event == mlt_service_yield_event && argument != nullptr) {
        auto* flag = static_cast<int*>(argument);
        *flag = self->yieldFlag.exchange(*flag);
        self->openCondition.notify_all();
    } else if (event == mlt_service_purge_event) {
        TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "enter producer_panorama_dorevodev on_producer_next, self(%p)",
                   static_cast<void*>(self));
        self->xplatProducer->purge();
        TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "exit block of producer_panorama_dorevodev on_producer_next");
    } else if (event == mlt_service_prepare_event) {
        self->xplatProducer->onPrepareEvent();
    } else if (event == mlt_service_reset_event) {
        self->xplatProducer->onResetEvent();
    }
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER,
               "<--producer_panorama_dorevodev producer_chain_notify producer %p, event %p, arg0 %p, arg1 %p",
               static_cast<void*>(producer), event, argument, other);
}

void producer_destroy(mlt_producer producer)
{
    Self* self = recordOf(producer);
    if (self == nullptr)
        return;
    self->fileInfo.reset();
    self->xplatProducer.reset();
    delete self;
    producer->child = nullptr;
}

// ---- Events ----------------------------------------------------------------------------------

void producer_curvespeed_event(mlt_listener listener, mlt_properties owner, mlt_service service, void** args)
{
    if (listener != nullptr)
        reinterpret_cast<void (*)(mlt_properties, mlt_service, void**)>(listener)(owner, service, args);
}

void producer_position_info_event(mlt_listener listener, mlt_properties owner, mlt_service service, void** args)
{
    if (listener != nullptr)
        reinterpret_cast<void (*)(mlt_properties, mlt_service, void*)>(listener)(owner, service, args[0]);
}

void producer_remote_state_transmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void** args)
{
    if (listener != nullptr)
        reinterpret_cast<void (*)(mlt_properties, mlt_service, void*, void*)>(listener)(owner, service, args[0],
                                                                                        args[1]);
}

// Hosts' writes of the speed curve must not come back as property changes.
class MltEventsLock
{
public:
    explicit MltEventsLock(mlt_producer producer) : producer_(producer)
    {
        mlt_events_block(mlt_producer_properties(producer_), producer_);
    }
    ~MltEventsLock() { mlt_events_unblock(mlt_producer_properties(producer_), producer_); }
    MltEventsLock(const MltEventsLock&) = delete;
    MltEventsLock& operator=(const MltEventsLock&) = delete;

private:
    mlt_producer producer_;
};

// The speed map is reached through the producer's time remapping: without time segments its
// positions are the speed map's own.
void on_producer_curvespeed_position(mlt_properties owner, mlt_producer producer, void** args)
{
    Self* self = recordOf(producer);
    if (self == nullptr || args[0] == nullptr || args[1] == nullptr || args[2] == nullptr)
        return;
    Timeremapping& map = *self->timeremapping;
    std::lock_guard<Timeremapping> lock(map);
    const int64_t a = *static_cast<int64_t*>(args[0]);
    const int32_t type = *static_cast<int32_t*>(args[1]);
    const int64_t in = mlt_properties_get_position(owner, "in");
    const int64_t inOriginal = map.get_original_position(in);
    auto* position = static_cast<int64_t*>(args[2]);
    auto* speed = static_cast<double*>(args[2]);
    switch (type) {
    case 0: *position = map.get_original_position(in + a); break;
    case 1: *position = map.get_remapping_position(a + inOriginal); break;
    case 2: *speed = map.get_speed_at_remapping_position(in + a); break;
    case 3: *speed = map.get_speed_at_original_position(a + inOriginal); break;
    case 4: *position = map.get_original_position(in + a) - inOriginal; break;
    case 5: *position = map.get_remapping_position(a + inOriginal) - in; break;
    case 6: *position = map.get_original_position(a); break;
    case 7: *position = map.get_remapping_position(a); break;
    default: TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "error - unknown info type..."); break;
    }
}

void on_producer_timeremapping_position(mlt_properties, mlt_producer producer, void** args)
{
    Self* self = recordOf(producer);
    if (self == nullptr || args[0] == nullptr || args[1] == nullptr || args[2] == nullptr)
        return;
    Timeremapping& map = *self->timeremapping;
    std::lock_guard<Timeremapping> lock(map);
    const int error = map.get_error();
    const int64_t a = *static_cast<int64_t*>(args[0]);
    const int32_t type = *static_cast<int32_t*>(args[1]);
    auto* position = static_cast<int64_t*>(args[2]);
    auto* speed = static_cast<double*>(args[2]);
    auto* index = static_cast<int32_t*>(args[2]);
    switch (type) {
    case 0: *position = error != 0 ? -1 : map.get_remapping_position(a); break;
    case 1: *position = error != 0 ? -1 : map.get_original_position(a); break;
    case 2: *speed = map.get_speed_at_original_position(a); break;
    case 3: *speed = map.get_speed_at_remapping_position(a); break;
    case 4: *index = map.get_segment_index_at_original_position(a); break;
    case 5: *index = map.get_segment_index_at_remapping_position(a); break;
    default: TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "error - unknown info type..."); break;
    }
}

void on_producer_curvespeed_set(mlt_properties owner, mlt_producer producer, void** args)
{
    Self* self = recordOf(producer);
    if (self == nullptr || args[0] == nullptr)
        return;
    {
        MltEventsLock lock(producer);
        mlt_properties_set_int(owner, "is_curve_speed", *static_cast<int32_t*>(args[0]));
        mlt_properties_set(owner, "speed", static_cast<const char*>(args[1]));
    }
    self->xplatProducer->property_change("speed");
}

void on_producer_segments_set(mlt_properties owner, mlt_producer producer, void** args)
{
    Self* self = recordOf(producer);
    if (self == nullptr)
        return;
    {
        MltEventsLock lock(producer);
        mlt_properties_set(owner, "segments", static_cast<const char*>(args[0]));
    }
    if (self->xplatProducer->property_change("segments") != 0) {
        MltEventsLock lock(producer);
        mlt_properties_set(owner, "segments", "");
    }
}

void on_producer_position_info(mlt_properties, mlt_producer producer, void* position)
{
    Self* self = recordOf(producer);
    if (self != nullptr && position != nullptr)
        self->xplatProducer->get_position_info(*static_cast<int64_t*>(position));
}

void on_producer_property_changed(mlt_properties owner, mlt_producer producer, const char* name)
{
    Self* self = recordOf(producer);
    if (self == nullptr || name == nullptr)
        return;
    if (std::string(name) == "dorevodev.request_mode")
        self->xplatProducer->setWorkingMode(
            static_cast<XplatProducerSpecMode>(mlt_properties_get_int(owner, "dorevodev.request_mode")));
    else
        self->xplatProducer->property_change(name);
}

void registerEvents(mlt_producer producer)
{
    mlt_properties properties = mlt_producer_properties(producer);
    struct Entry
    {
        const char* name;
        mlt_transmitter transmitter;
        mlt_listener listener;
    };
    const Entry entries[] = {
        {"producer-curvespeed-info", producer_curvespeed_event,
         reinterpret_cast<mlt_listener>(on_producer_curvespeed_position)},
        {"producer-curvespeed-set", producer_curvespeed_event, reinterpret_cast<mlt_listener>(on_producer_curvespeed_set)},
        {"producer-timeremapping-info", producer_curvespeed_event,
         reinterpret_cast<mlt_listener>(on_producer_timeremapping_position)},
        {"producer-segments-set", producer_curvespeed_event, reinterpret_cast<mlt_listener>(on_producer_segments_set)},
        {"producer-position-info", producer_position_info_event,
         reinterpret_cast<mlt_listener>(on_producer_position_info)},
        {"remote-state", producer_remote_state_transmitter, nullptr},
    };
    for (const Entry& entry : entries) {
        mlt_events_register(properties, entry.name, entry.transmitter);
        if (entry.listener != nullptr)
            mlt_events_listen(properties, producer, entry.name, entry.listener);
    }
    mlt_events_listen(properties, producer, "property-changed",
                      reinterpret_cast<mlt_listener>(on_producer_property_changed));
}

void setCreationProperties(mlt_producer producer, const char* origin, const char* proxy)
{
    mlt_properties properties = mlt_producer_properties(producer);
    if (present(origin))
        mlt_properties_set(properties, "resource", origin);
    if (present(proxy))
        mlt_properties_set(properties, "proxy.resource", proxy);
    mlt_properties_set_int(properties, "filter_policy", 1);
    mlt_properties_set_int(properties, "audio_off", 0);
    mlt_properties_set_int(properties, "video_off", 0);
    mlt_properties_set_double(properties, "volume", 1.0);
    apply_opengl_common_properties(producer);
}

} // namespace

extern "C" {

void* producer_panorama_dorevodev_init(mlt_profile profile, mlt_service_type, const char*, const void* arg)
{
    const auto* paths = static_cast<const dorevodev_paths*>(arg);
    const char* origin = paths != nullptr ? paths->origin : nullptr;
    const char* proxy = paths != nullptr ? paths->proxy : nullptr;
    if (!present(origin) && !present(proxy)) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_open] 创建 (NULL NULL)");
        return nullptr;
    }
    TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_init] 创建 (%s %s)",
               origin != nullptr ? origin : "null", proxy != nullptr ? proxy : "null");
    if (!present(origin)) {
        origin = proxy;
        proxy = nullptr;
    }

    auto* self = new (std::nothrow) Self();
    if (self == nullptr)
        return nullptr;
    mlt_producer producer = mlt_producer_new(profile);
    if (producer == nullptr) {
        delete self;
        return nullptr;
    }
    self->parent = producer;
    producer->child = self;
    producer->close = producer_destroy;
    self->xplatProducer = std::make_shared<XplatProducer>(profile, producer);
    self->timeremapping = self->xplatProducer->timeRemappingObject();
    setCreationProperties(producer, origin, proxy);
    registerEvents(producer);
    producer->get_frame = producer_get_frame;
    producer->chain_notify = producer_chain_notify;

    self->originURL = urlOf(origin);
    self->proxyURL = urlOf(proxy);
    if (!self->originURL && self->proxyURL) {
        self->originURL = std::move(self->proxyURL);
        self->proxyURL.reset();
    }
    if (!self->originURL) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_open] !self->originURL");
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_open] ret (%d)", -1);
        mlt_producer_close(producer);
        return nullptr;
    }
    // Released by the open when it ends: a queued open keeps the producer alive.
    mlt_properties_inc_ref(mlt_producer_properties(producer));
    if (opensInline(*self->originURL)) {
        const int result = internalOpen(self);
        if (result != 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "[producer_panorama_dorevodev_open] ret (%d)", result);
            mlt_producer_close(producer);
            return nullptr;
        }
        return producer;
    }
    std::thread([self] { internalOpen(self); }).detach();
    return producer;
}

void* producer_panorama_dorevodev_init_proxy(mlt_profile profile, mlt_service_type type, const char* id,
                                             const void* arg)
{
    const dorevodev_paths paths{static_cast<const char*>(arg), nullptr};
    return producer_panorama_dorevodev_init(profile, type, id, &paths);
}

void* producer_panorama_dorevodev_init_wrapper(mlt_profile profile, mlt_service_type type, const char* id,
                                               const void* arg)
{
    const auto* paths = static_cast<const dorevodev_paths*>(arg);
    const bool hasOrigin = paths != nullptr && present(paths->origin);
    const bool hasProxy = paths != nullptr && present(paths->proxy);
    if (hasOrigin && hasProxy)
        return producer_panorama_dorevodev_init(profile, type, id, arg);
    if (hasOrigin || hasProxy)
        return producer_loader_init(profile, type, id, hasOrigin ? paths->origin : paths->proxy);
    TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "producer_panorama_dorevodev_init arg NULL");
    return nullptr;
}

} // extern "C"
