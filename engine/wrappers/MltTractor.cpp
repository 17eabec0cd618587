#include "MltTractor.h"

#include "MltField.h"
#include "MltFilter.h"
#include "MltProfile.h"
#include "MltTransition.h"
#include "mlt_factory.h"
#include "mlt_tractor.h"

namespace Mlt {

namespace {

mlt_tractor tractorWithProfile(Profile &profile)
{
    mlt_tractor tractor = mlt_tractor_new();
    if (tractor)
        set_common_properties(mlt_tractor_properties(tractor), profile.get_profile(), "producer", "tractor");
    return tractor;
}

// The producer itself when it is a tractor (with a reference of its own), else a new tractor
// playing it on track 0.
mlt_tractor tractorFor(Producer &producer)
{
    if (!producer.is_valid())
        return nullptr;
    if (producer.type() == mlt_service_tractor_type) {
        auto tractor = reinterpret_cast<mlt_tractor>(producer.get_producer());
        mlt_properties_inc_ref(mlt_tractor_properties(tractor));
        return tractor;
    }
    mlt_tractor tractor = mlt_tractor_new();
    mlt_tractor_set_track(tractor, producer.get_producer(), 0);
    return tractor;
}

mlt_tractor tractorFor(Profile &profile, const char *id, const char *resource)
{
    Producer producer(profile, id, resource);
    return tractorFor(producer);
}

} // namespace

Tractor::Tractor() : instance(mlt_tractor_new())
{
}

Tractor::Tractor(Profile &profile) : instance(tractorWithProfile(profile))
{
}

Tractor::Tractor(Service &tractor)
    : instance(tractor.type() == mlt_service_tractor_type ? reinterpret_cast<mlt_tractor>(tractor.get_service())
                                                          : nullptr)
{
    mlt_properties_inc_ref(mlt_tractor_properties(instance));
}

Tractor::Tractor(mlt_tractor tractor) : instance(tractor)
{
    mlt_properties_inc_ref(mlt_tractor_properties(instance));
}

Tractor::Tractor(Tractor &tractor) : Producer(tractor), instance(tractor.get_tractor())
{
    mlt_properties_inc_ref(mlt_tractor_properties(instance));
}

Tractor::Tractor(Profile &profile, const char *id, const char *resource)
    : instance(tractorFor(profile, id, resource))
{
}

Tractor::~Tractor()
{
    mlt_tractor_close(instance);
    instance = nullptr;
}

mlt_producer Tractor::get_producer()
{
    return mlt_tractor_producer(get_tractor());
}

mlt_tractor Tractor::get_tractor()
{
    return instance;
}

Field *Tractor::field()
{
    return new Field(mlt_tractor_field(get_tractor()));
}

void Tractor::refresh()
{
    mlt_tractor_refresh(get_tractor());
}

Producer *Tractor::track(int index)
{
    mlt_producer producer = mlt_tractor_get_track(get_tractor(), index);
    return producer ? new Producer(producer) : nullptr;
}

int Tractor::count()
{
    return mlt_multitrack_count(mlt_tractor_multitrack(get_tractor()));
}

int Tractor::set_track(Producer &producer, int index)
{
    return mlt_tractor_set_track(get_tractor(), producer.get_producer(), index);
}

int Tractor::connect(Producer &producer)
{
    return mlt_tractor_connect(get_tractor(), producer.get_service());
}

int Tractor::plant_transition(Transition &transition, int a_track, int b_track)
{
    return mlt_field_plant_transition(mlt_tractor_field(get_tractor()), transition.get_transition(), a_track,
                                      b_track);
}

int Tractor::plant_transition(Transition *transition, int a_track, int b_track)
{
    return transition ? plant_transition(*transition, a_track, b_track) : -1;
}

int Tractor::plant_filter(Filter &filter, int track)
{
    return mlt_field_plant_filter(mlt_tractor_field(get_tractor()), filter.get_filter(), track);
}

int Tractor::plant_filter(Filter *filter, int track)
{
    return filter && filter->is_valid() ? plant_filter(*filter, track) : -1;
}

} // namespace Mlt
