/*
 * mlt_factory.cpp -- the engine's process-wide state and the creation of services by id.
 *
 * Start-up and shut-down are not run concurrently with each other or with service creation;
 * creation itself may run on any thread.
 */
#include "mlt_factory.h"

#include "internal/Repository.h"
#include "mlt_events.h"
#include "mlt_log.h"
#include "mlt_pool.h"
#include "mlt_profile.h"

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Used only when neither the caller nor "MLT_REPOSITORY" names a modules folder. It belongs to
// another platform's application layout and does not exist here; it is never scanned.
const char *const kDefaultModulesFolder = "/data/local/tmp/ZKMediaEditor/modules";

mlt_properties g_global_properties = nullptr;
mlt_directory g_global_directory = nullptr;
mlt_properties g_event_object = nullptr;
mlt_repository g_repository = nullptr;
std::optional<std::string> g_modules_folder;
// Services created at the same moment on different threads still get different ids.
std::atomic<int> g_unique_id{0};

struct environment_default
{
    const char *name;
    const char *fallback; // null: left unset when the process environment lacks it
};

const environment_default kEnvironmentValues[] = {
    {"MLT_NORMALISATION", "PAL"}, {"MLT_PRODUCER", "loader"}, {"MLT_CONSUMER", "sdl"},
    {"MLT_TEST_CARD", nullptr},   {"MLT_PROFILE", "dv_pal"},  {"MLT_DATA", "/share/mlt"},
};

// Written on every initialisation so that a later call picks up a changed process environment.
void write_environment_values()
{
    for (const environment_default &entry : kEnvironmentValues) {
        const char *value = getenv(entry.name);
        if (!value)
            value = entry.fallback;
        if (value || mlt_properties_get(g_global_properties, entry.name))
            mlt_properties_set(g_global_properties, entry.name, value);
    }
}

// The folder the caller or the process environment names for module libraries, or null.
const char *configured_modules_folder(const char *requested)
{
    if (requested && *requested)
        return requested;
    const char *configured = getenv("MLT_REPOSITORY");
    return configured && *configured ? configured : nullptr;
}

struct service_kind
{
    mlt_service_type number;
    const char *type;
    const char *request_event;
    const char *done_event;
};

const service_kind kProducer = {mlt_service_producer_type, "producer", "producer-create-request",
                                "producer-create-done"};
const service_kind kFilter = {mlt_service_filter_type, "filter", "filter-create-request", "filter-create-done"};
const service_kind kTransition = {mlt_service_transition_type, "transition", "transition-create-request",
                                  "transition-create-done"};
const service_kind kConsumer = {mlt_service_consumer_type, "consumer", "consumer-create-request",
                                "consumer-create-done"};
const service_kind *const kKinds[] = {&kProducer, &kFilter, &kTransition, &kConsumer};

// The arguments of one creation event travel as a single record: the event list stops at the
// first null argument, and both the id and the input may be null.
struct creation_event
{
    const char *id;
    const void *input;
    void **result;  // request events: the slot a listener may fill
    void *created;  // done events: what the repository made, or null
};

using request_listener = void (*)(mlt_properties, mlt_service, const char *, const void *, void **);
using done_listener = void (*)(mlt_properties, mlt_service, const char *, const void *, void *);

void transmit_request(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    auto event = static_cast<creation_event *>(args[0]);
    if (listener && event)
        reinterpret_cast<request_listener>(listener)(owner, service, event->id, event->input, event->result);
}

void transmit_done(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    auto event = static_cast<creation_event *>(args[0]);
    if (listener && event)
        reinterpret_cast<done_listener>(listener)(owner, service, event->id, event->input, event->created);
}

mlt_properties new_event_object()
{
    mlt_properties events = mlt_properties_new();
    mlt_events_init(events);
    for (const service_kind *kind : kKinds) {
        mlt_events_register(events, kind->request_event, transmit_request);
        mlt_events_register(events, kind->done_event, transmit_done);
    }
    return events;
}

void close_profile(void *profile)
{
    mlt_profile_close(static_cast<mlt_profile>(profile));
}

// The creation steps shared by the four kinds; see mlt_factory.h.
void *create_service(const service_kind &kind, mlt_profile profile, const char *id, const void *input)
{
    void *object = nullptr;
    creation_event request = {id, input, &object, nullptr};
    mlt_events_fire(g_event_object, kind.request_event, &request, nullptr);
    if (object && kind.number == mlt_service_producer_type)
        return object;
    if (!object) {
        object = mlt_repository_create(g_repository, profile, kind.number, id, input);
        creation_event done = {id, input, nullptr, object};
        mlt_events_fire(g_event_object, kind.done_event, &done, nullptr);
        if (!object)
            return nullptr;
    }
    set_common_properties(static_cast<mlt_properties>(object), profile, kind.type, id);
    return object;
}

} // namespace

extern "C" {

mlt_repository mlt_factory_init(const char *modules_folder)
{
    setlocale(LC_ALL, "");
    if (!g_global_properties)
        g_global_properties = mlt_properties_new();
    if (!g_global_directory)
        g_global_directory = mlt_directory_new();
    if (!g_global_properties)
        return nullptr;
    write_environment_values();
    if (g_modules_folder)
        return g_repository;

    const char *configured = configured_modules_folder(modules_folder);
    const char *folder = configured ? configured : kDefaultModulesFolder;
    mlt_log(nullptr, MLT_LOG_INFO, "REPOSITORY dir: %s", folder);
    g_modules_folder = folder;
    mlt_pool_init();
    g_event_object = new_event_object();
    g_repository = configured ? mlt_repository_init(configured) : mlt::internal::newRepository();
    return g_repository;
}

mlt_producer mlt_factory_producer(mlt_profile profile, const char *id, const void *input)
{
    if (!id)
        id = mlt_environment("MLT_PRODUCER");
    return static_cast<mlt_producer>(create_service(kProducer, profile, id, input));
}

mlt_filter mlt_factory_filter(mlt_profile profile, const char *id, const void *input)
{
    return static_cast<mlt_filter>(create_service(kFilter, profile, id, input));
}

mlt_transition mlt_factory_transition(mlt_profile profile, const char *id, const void *input)
{
    return static_cast<mlt_transition>(create_service(kTransition, profile, id, input));
}

mlt_consumer mlt_factory_consumer(mlt_profile profile, const char *id, const void *input)
{
    if (!id)
        id = mlt_environment("MLT_CONSUMER");
    return static_cast<mlt_consumer>(create_service(kConsumer, profile, id, input));
}

void set_common_properties(mlt_properties properties, mlt_profile profile, const char *type, const char *id)
{
    if (!properties)
        return;
    mlt_properties_set_int(properties, "_unique_id", g_unique_id.fetch_add(1) + 1);
    mlt_properties_set(properties, "mlt_type", type);
    if (mlt_properties_get_int(properties, "_mlt_service_hidden") == 0)
        mlt_properties_set(properties, "mlt_service", id);
    if (profile) {
        // The new reference is taken before the old one goes, and the old item is cleared
        // first: handing a cell the item it holds would keep the item without releasing it.
        mlt_properties_inc_ref(mlt_profile_properties(profile));
        mlt_properties_set_data(properties, "_profile", nullptr, 0, nullptr, nullptr);
        mlt_properties_set_data(properties, "_profile", profile, 0, close_profile, nullptr);
    }
}

mlt_properties mlt_factory_event_object(void)
{
    return g_event_object;
}

const char *mlt_factory_directory(void)
{
    return g_modules_folder ? g_modules_folder->c_str() : nullptr;
}

mlt_properties mlt_global_properties(void)
{
    return g_global_properties;
}

mlt_directory mlt_global_directory(void)
{
    return g_global_directory;
}

char *mlt_environment(const char *name)
{
    return g_global_properties ? mlt_properties_get(g_global_properties, name) : nullptr;
}

int mlt_environment_set(const char *name, const char *value)
{
    return g_global_properties ? mlt_properties_set(g_global_properties, name, value) : -1;
}

void mlt_factory_register_for_clean_up(void *object, mlt_destructor destructor)
{
    if (!g_global_properties)
        return;
    // Counting and storing are one step: two registrations must not share a key, or the second
    // would destroy the first object at once.
    mlt_properties_lock(g_global_properties);
    char key[16];
    std::snprintf(key, sizeof key, "%08d", mlt_properties_count(g_global_properties));
    mlt_properties_set_data(g_global_properties, key, object, 0, destructor, nullptr);
    mlt_properties_unlock(g_global_properties);
}

void mlt_factory_load_library(mlt_deque paths)
{
    mlt_repository_load_library(g_repository, paths);
}

void mlt_factory_close(void)
{
    if (!g_modules_folder)
        return;
    mlt_properties_close(g_event_object);
    g_event_object = nullptr;
    mlt_properties_close(g_global_properties);
    g_global_properties = nullptr;
    mlt_directory_close(g_global_directory);
    g_global_directory = nullptr;
    mlt_repository_close(g_repository);
    g_repository = nullptr;
    g_modules_folder.reset();
    mlt_pool_close();
}

} // extern "C"
