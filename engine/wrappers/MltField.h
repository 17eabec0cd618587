// Mlt::Field -- the wrapper of a tractor's field, the stack of planted filters and transitions.
#ifndef MLT_WRAPPERS_FIELD_H
#define MLT_WRAPPERS_FIELD_H

#include "MltService.h"

namespace Mlt {

class Filter;
class Transition;

// The field is a record of its tractor, not an object of its own: the wrapper's reference is one
// on the tractor, which keeps the field alive.
class Field : public Service
{
public:
    Field(mlt_field field);
    Field(Field &field);
    Field &operator=(const Field &) = delete;
    ~Field() override;

    mlt_service get_service() override;
    mlt_field get_field();

    int plant_filter(Filter &filter, int track);
    int plant_transition(Transition &transition, int a_track, int b_track);
    int disconnect_service(Service &service);

private:
    mlt_field instance;
};

} // namespace Mlt

#endif
