// Mlt::Tractor -- the wrapper of a tractor: its tracks and the field planted over them.
#ifndef MLT_WRAPPERS_TRACTOR_H
#define MLT_WRAPPERS_TRACTOR_H

#include "MltProducer.h"

namespace Mlt {

class Field;
class Filter;
class Profile;
class Transition;

class Tractor : public Producer
{
public:
    // A new tractor.
    Tractor();
    // A new tractor with the factory's common properties and the profile.
    Tractor(Profile &profile);
    // Wraps a tractor; holds nothing for other services.
    Tractor(Service &tractor);
    Tractor(mlt_tractor tractor);
    Tractor(Tractor &tractor);
    // The producer made by Producer(profile, id, resource): wrapped when it is a tractor, else
    // put on track 0 of a new tractor; nothing when none was made.
    Tractor(Profile &profile, const char *id, const char *resource = nullptr);
    Tractor &operator=(const Tractor &) = delete;
    ~Tractor() override;

    mlt_producer get_producer() override;
    virtual mlt_tractor get_tractor();

    // A new wrapper; the caller deletes it.
    Field *field();
    void refresh();
    // A new wrapper, or null when there is no such track; the caller deletes it.
    Producer *track(int index);
    int count();
    int set_track(Producer &producer, int index);
    int connect(Producer &producer);
    int plant_transition(Transition &transition, int a_track, int b_track);
    // A null transition is ignored (-1).
    int plant_transition(Transition *transition, int a_track, int b_track);
    int plant_filter(Filter &filter, int track);
    // A null or invalid filter is ignored (-1).
    int plant_filter(Filter *filter, int track);

private:
    mlt_tractor instance;
};

} // namespace Mlt

#endif
