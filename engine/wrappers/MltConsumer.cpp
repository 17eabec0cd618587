#include "MltConsumer.h"

#include "MltEvent.h"
#include "MltProfile.h"
#include "MltServiceId.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"

namespace Mlt {

namespace {

mlt_consumer createConsumer(Profile &profile, const char *id, const char *argument)
{
    const internal::ServiceId service(id, argument);
    return mlt_factory_consumer(profile.get_profile(), service.id(), service.argument());
}

} // namespace

Consumer::Consumer() : instance(mlt_factory_consumer(nullptr, nullptr, nullptr))
{
}

Consumer::Consumer(Profile &profile) : instance(mlt_factory_consumer(profile.get_profile(), nullptr, nullptr))
{
}

Consumer::Consumer(Profile &profile, const char *id, const char *argument)
    : instance(createConsumer(profile, id, argument))
{
}

Consumer::Consumer(Service &consumer)
    : instance(consumer.type() == mlt_service_consumer_type ? reinterpret_cast<mlt_consumer>(consumer.get_service())
                                                            : nullptr)
{
    mlt_properties_inc_ref(mlt_consumer_properties(instance));
}

Consumer::Consumer(Consumer &consumer) : Service(consumer), instance(consumer.get_consumer())
{
    mlt_properties_inc_ref(mlt_consumer_properties(instance));
}

Consumer::Consumer(mlt_consumer consumer) : instance(consumer)
{
    mlt_properties_inc_ref(mlt_consumer_properties(instance));
}

Consumer::~Consumer()
{
    mlt_consumer_close(instance);
}

mlt_service Consumer::get_service()
{
    return mlt_consumer_service(get_consumer());
}

mlt_consumer Consumer::get_consumer()
{
    return instance;
}

int Consumer::connect(Service &service)
{
    return connect_producer(service, 0);
}

int Consumer::start()
{
    return mlt_consumer_start(get_consumer());
}

int Consumer::stop()
{
    return mlt_consumer_stop(get_consumer());
}

int Consumer::pause()
{
    return mlt_consumer_pause(get_consumer());
}

int Consumer::resume()
{
    return mlt_consumer_resume(get_consumer());
}

int Consumer::refresh()
{
    return mlt_consumer_refresh(get_consumer());
}

void Consumer::purge()
{
    mlt_consumer_purge(get_consumer());
}

int Consumer::seek(mlt_position position, int mode)
{
    return mlt_consumer_seek(get_consumer(), position, mode);
}

int Consumer::force_seek(mlt_position position)
{
    return mlt_consumer_force_seek(get_consumer(), position);
}

bool Consumer::is_stopped()
{
    return mlt_consumer_is_stopped(get_consumer()) != 0;
}

mlt_position Consumer::position()
{
    return mlt_consumer_position(get_consumer());
}

int Consumer::run()
{
    // Set up before the start, so a consumer that stops at once cannot slip its event past us.
    Event *stopped = setup_wait_for("consumer-stopped");
    const int result = start();
    // A consumer whose start failed never runs, so it would never announce its stop.
    if (result == 0 && !is_stopped())
        wait_for(stopped, false);
    mlt_events_close_wait_for(get_properties(), stopped->get_event());
    delete stopped;
    return result;
}

} // namespace Mlt
