#include "MltService.h"

#include "MltFilter.h"
#include "MltFrame.h"
#include "MltProfile.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_service.h"

namespace Mlt {

namespace {

Filter *filterOrNull(mlt_filter filter)
{
    return filter ? new Filter(filter) : nullptr;
}

} // namespace

Service::Service() : Properties(false), instance(nullptr)
{
}

Service::Service(Service &service) : Properties(false), instance(service.get_service())
{
    mlt_properties_inc_ref(mlt_service_properties(instance));
}

Service::Service(mlt_service service) : Properties(false), instance(service)
{
    mlt_properties_inc_ref(mlt_service_properties(instance));
}

Service::~Service()
{
    mlt_service_close(instance);
}

mlt_properties Service::get_properties()
{
    return mlt_service_properties(get_service());
}

mlt_service Service::get_service()
{
    return instance;
}

void Service::lock()
{
    mlt_service_lock(get_service());
}

void Service::unlock()
{
    mlt_service_unlock(get_service());
}

int Service::connect_producer(Service &producer, int index)
{
    return mlt_service_connect_producer(get_service(), producer.get_service(), index);
}

Service *Service::producer()
{
    return new Service(mlt_service_producer(get_service()));
}

Service *Service::consumer()
{
    return new Service(mlt_service_consumer(get_service()));
}

Profile *Service::profile()
{
    return new Profile(mlt_service_profile(get_service()));
}

mlt_profile Service::get_profile()
{
    return mlt_service_profile(get_service());
}

void Service::set_profile(Profile &profile)
{
    mlt_service_set_profile(get_service(), profile.get_profile());
}

Frame *Service::get_frame(int index)
{
    mlt_frame frame = nullptr;
    mlt_service_get_frame(get_service(), &frame, index);
    auto *result = new Frame(frame);
    mlt_frame_close(frame);
    return result;
}

mlt_service_type Service::type()
{
    return mlt_service_identify(get_service());
}

int Service::attach(Filter &filter)
{
    return mlt_service_attach(get_service(), filter.get_filter());
}

int Service::detach(Filter &filter)
{
    return mlt_service_detach(get_service(), filter.get_filter());
}

int Service::filter_count()
{
    return mlt_service_filter_count(get_service());
}

int Service::move_filter(int from, int to)
{
    return mlt_service_move_filter(get_service(), from, to);
}

Filter *Service::filter(int index)
{
    return filterOrNull(mlt_service_filter(get_service(), index));
}

Filter *Service::priority_filter(int priority)
{
    return filterOrNull(mlt_service_priority_filter(get_service(), priority));
}

Filter *Service::deploy_filter(int deploy)
{
    return filterOrNull(mlt_service_deploy_filter(get_service(), deploy));
}

} // namespace Mlt
