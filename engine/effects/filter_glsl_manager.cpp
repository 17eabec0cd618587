/*
 * filter_glsl_manager.cpp -- the "glsl.manager" filter.
 *
 * The listeners look the pool up when an event fires instead of keeping a pointer: the global
 * properties own the pool, and a host that closes the factory takes it away with them.
 */
#include "filter_glsl_manager.h"

#include "GlslManager.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_properties.h"

namespace {

constexpr const char *kInitEvent = "init glsl";
constexpr const char *kPurgeEvent = "purge glsl";

void onInitGlsl(mlt_properties, void *)
{
    if (GlslManager *manager = GlslManager::get_instance())
        manager->onInit();
}

void onPurgeGlsl(mlt_properties, void *)
{
    if (GlslManager *manager = GlslManager::get_instance())
        manager->onPurge();
}

// The process has one pool: a second filter shares the first one's rather than replacing it
// under the textures it has lent out.
bool ensurePool()
{
    if (!mlt_global_properties())
        return false;
    if (!GlslManager::get_instance())
        new GlslManager(); // owned by the global properties
    return GlslManager::get_instance() != nullptr;
}

void listen(mlt_properties properties, mlt_filter filter, const char *event, void (*listener)(mlt_properties, void *))
{
    mlt_events_register(properties, event, nullptr);
    mlt_events_listen(properties, filter, event, reinterpret_cast<mlt_listener>(listener));
}

} // namespace

extern "C" {

void *filter_glsl_manager_init(mlt_profile, mlt_service_type, const char *, const void *)
{
    if (!ensurePool())
        return nullptr;
    mlt_filter filter = mlt_filter_new();
    if (!filter)
        return nullptr;
    mlt_properties properties = mlt_filter_properties(filter);
    listen(properties, filter, kInitEvent, onInitGlsl);
    listen(properties, filter, kPurgeEvent, onPurgeGlsl);
    return filter;
}

} // extern "C"
