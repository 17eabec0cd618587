#include "MltField.h"

#include "MltFilter.h"
#include "MltTransition.h"
#include "mlt_field.h"
#include "mlt_tractor.h"

namespace Mlt {

Field::Field(mlt_field field) : instance(field)
{
    mlt_properties_inc_ref(mlt_field_properties(instance));
}

Field::Field(Field &field) : Service(field), instance(field.get_field())
{
    mlt_properties_inc_ref(mlt_field_properties(instance));
}

Field::~Field()
{
    // mlt_field_close frees the record its tractor owns; the reference taken is the tractor's.
    mlt_tractor_close(mlt_field_tractor(instance));
}

mlt_service Field::get_service()
{
    return mlt_field_service(get_field());
}

mlt_field Field::get_field()
{
    return instance;
}

int Field::plant_filter(Filter &filter, int track)
{
    return mlt_field_plant_filter(get_field(), filter.get_filter(), track);
}

int Field::plant_transition(Transition &transition, int a_track, int b_track)
{
    return mlt_field_plant_transition(get_field(), transition.get_transition(), a_track, b_track);
}

int Field::disconnect_service(Service &service)
{
    return mlt_field_disconnect_service(get_field(), service.get_service());
}

} // namespace Mlt
