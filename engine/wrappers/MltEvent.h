// Mlt::Event -- a listener connection of an engine object, held by one reference.
#ifndef MLT_WRAPPERS_EVENT_H
#define MLT_WRAPPERS_EVENT_H

#include "mlt_types.h"

namespace Mlt {

class Event
{
public:
    explicit Event(mlt_event event);
    Event(Event &event);
    Event &operator=(const Event &) = delete;
    ~Event();

    mlt_event get_event();
    bool is_valid();
    void block();
    void unblock();

private:
    mlt_event instance;
};

} // namespace Mlt

#endif
