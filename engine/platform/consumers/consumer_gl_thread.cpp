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

void threadStopped(mlt_properties, mlt_consumer consumer)
{
    consumer_gl_thread_detach(profileOf(consumer));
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
