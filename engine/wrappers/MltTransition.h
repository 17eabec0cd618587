// Mlt::Transition -- the wrapper of a transition: its tracks, window and progress.
#ifndef MLT_WRAPPERS_TRANSITION_H
#define MLT_WRAPPERS_TRANSITION_H

#include "MltService.h"

namespace Mlt {

class Frame;
class Producer;
class Profile;

class Transition : public Service
{
public:
    // With an argument, creates id with it; otherwise an id "id:argument" is split at its first
    // colon. id must not be null.
    Transition(Profile &profile, const char *id, const char *argument = nullptr);
    // Wraps a transition; holds nothing for other services.
    Transition(Service &transition);
    Transition(Transition &transition);
    Transition(mlt_transition transition);
    Transition &operator=(const Transition &) = delete;
    ~Transition() override;

    mlt_service get_service() override;
    virtual mlt_transition get_transition();

    void set_in_and_out(mlt_position in, mlt_position out);
    int connect(Producer &producer, int a_track, int b_track);
    int get_a_track();
    int get_b_track();
    mlt_position get_in();
    mlt_position get_out();
    mlt_position get_length();
    mlt_position get_position(Frame &frame);
    double get_progress(Frame &frame);
    double get_progress_delta(Frame &frame);

private:
    mlt_transition instance;
};

} // namespace Mlt

#endif
