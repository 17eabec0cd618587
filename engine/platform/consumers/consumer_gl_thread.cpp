#include "consumer_gl_thread.h"

#include "MTWeakReferenceWrapper.h"
#include "MltContext.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <memory>

namespace {

void fireOnManager(mlt_profile profile, const char *event)
{
    if (mlt_filter manager = mlt_factory_filter(profile, "glsl.manager", nullptr)) {
        mlt_events_fire(mlt_filter_properties(manager), event, nullptr);
        mlt_filter_close(manager);
    }
}

mlt_profile profileOf(mlt_consumer consumer)
{
    return mlt_service_profile(mlt_consumer_service(consumer));
}

void threadStarted(mlt_properties properties, mlt_consumer)
{
    consumer_gl_thread_attach(properties);
}

void threadStartedWithGlsl(mlt_properties properties, mlt_consumer consumer)
{
    consumer_gl_thread_attach(properties);
    consumer_gl_thread_init_glsl(profileOf(consumer));
}

// Whether the consumer's context is the one current on this thread, made at its start.
bool holdsThreadContext(mlt_properties properties)
{
    auto *held = static_cast<std::shared_ptr<MltContext> *>(mlt_properties_get_data(properties, "_context", nullptr));
    return held && *held && (*held)->isCurrentContext();
}

// The context a thread made goes when that thread stops, before the consumer reports that it
// stopped: the consumer's last reference may be dropped later on a thread of its own, after the
// host saw it stop and the process began to exit, when the GL library is no longer there.
void threadStopped(mlt_properties properties, mlt_consumer consumer)
{
    const bool own = holdsThreadContext(properties);
    consumer_gl_thread_detach(profileOf(consumer));
    if (own) {
        mlt_properties_set_data(properties, "_weakContextWrapper", nullptr, 0, nullptr, nullptr);
        mlt_properties_set_data(properties, "_context", nullptr, 0, nullptr, nullptr);
    }
}

} // namespace

extern "C" {

void consumer_gl_thread_attach(mlt_properties properties)
{
    auto context = std::make_shared<MltContext>();
    context->useSharegroup(MltContext::sharedMltContext()->context());
    context->useAsCurrentContext();
    auto *wrapper = new MTWeakReferenceWrapper(MTWeakReferenceWrapper::wrapNonretainedObject(context));
    mlt_properties_set_data(properties, "_weakContextWrapper", wrapper, 0,
                            [](void *p) { delete static_cast<MTWeakReferenceWrapper *>(p); }, nullptr);
    mlt_properties_set_data(properties, "_context", new std::shared_ptr<MltContext>(std::move(context)), 0,
                            [](void *p) { delete static_cast<std::shared_ptr<MltContext> *>(p); }, nullptr);
}

void consumer_gl_thread_init_glsl(mlt_profile profile)
{
    fireOnManager(profile, "init glsl");
}

void consumer_gl_thread_detach(mlt_profile profile)
{
    fireOnManager(profile, "purge glsl");
    MltContext::clearCurrentContext();
}

void consumer_gl_thread_listen(mlt_consumer consumer, int init_glsl)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    auto started = init_glsl ? threadStartedWithGlsl : threadStarted;
    mlt_events_listen(properties, consumer, "consumer-thread-started", reinterpret_cast<mlt_listener>(started));
    mlt_events_listen(properties, consumer, "consumer-thread-stopped", reinterpret_cast<mlt_listener>(threadStopped));
}

} // extern "C"
