#include "MltEvent.h"

#include "mlt_events.h"

namespace Mlt {

Event::Event(mlt_event event) : instance(event)
{
    mlt_event_inc_ref(instance);
}

Event::Event(Event &event) : instance(event.get_event())
{
    mlt_event_inc_ref(instance);
}

Event::~Event()
{
    // When the listener list holds the only other reference, this disconnects the listener.
    mlt_event_close(instance);
}

mlt_event Event::get_event()
{
    return instance;
}

bool Event::is_valid()
{
    return instance != nullptr;
}

void Event::block()
{
    mlt_event_block(instance);
}

void Event::unblock()
{
    mlt_event_unblock(instance);
}

} // namespace Mlt
