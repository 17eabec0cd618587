#include "MltTransition.h"

#include "MltFrame.h"
#include "MltProducer.h"
#include "MltProfile.h"
#include "MltServiceId.h"
#include "mlt_factory.h"
#include "mlt_transition.h"

namespace Mlt {

namespace {

mlt_transition createTransition(Profile &profile, const char *id, const char *argument)
{
    // A null id would otherwise pass through to the factory as "no id".
    if (!id)
        return nullptr;
    const internal::ServiceId service(id, argument);
    return mlt_factory_transition(profile.get_profile(), service.id(), service.argument());
}

} // namespace

Transition::Transition(Profile &profile, const char *id, const char *argument)
    : instance(createTransition(profile, id, argument))
{
}

Transition::Transition(Service &transition)
    : instance(transition.type() == mlt_service_transition_type
                   ? reinterpret_cast<mlt_transition>(transition.get_service())
                   : nullptr)
{
    mlt_properties_inc_ref(mlt_transition_properties(instance));
}

Transition::Transition(Transition &transition) : Service(transition), instance(transition.get_transition())
{
    mlt_properties_inc_ref(mlt_transition_properties(instance));
}

Transition::Transition(mlt_transition transition) : instance(transition)
{
    mlt_properties_inc_ref(mlt_transition_properties(instance));
}

Transition::~Transition()
{
    mlt_transition_close(instance);
}

mlt_service Transition::get_service()
{
    return mlt_transition_service(get_transition());
}

mlt_transition Transition::get_transition()
{
    return instance;
}

void Transition::set_in_and_out(mlt_position in, mlt_position out)
{
    mlt_transition_set_in_and_out(get_transition(), in, out);
}

int Transition::connect(Producer &producer, int a_track, int b_track)
{
    return mlt_transition_connect(get_transition(), producer.get_service(), a_track, b_track);
}

int Transition::get_a_track()
{
    return mlt_transition_get_a_track(get_transition());
}

int Transition::get_b_track()
{
    return mlt_transition_get_b_track(get_transition());
}

mlt_position Transition::get_in()
{
    return mlt_transition_get_in(get_transition());
}

mlt_position Transition::get_out()
{
    return mlt_transition_get_out(get_transition());
}

mlt_position Transition::get_length()
{
    return mlt_transition_get_length(get_transition());
}

mlt_position Transition::get_position(Frame &frame)
{
    return mlt_transition_get_position(get_transition(), frame.get_frame());
}

double Transition::get_progress(Frame &frame)
{
    return mlt_transition_get_progress(get_transition(), frame.get_frame());
}

double Transition::get_progress_delta(Frame &frame)
{
    return mlt_transition_get_progress_delta(get_transition(), frame.get_frame());
}

} // namespace Mlt
