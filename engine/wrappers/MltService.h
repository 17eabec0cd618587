// Mlt::Service -- the wrapper of a service: connection, attached filters, frames and profile.
#ifndef MLT_WRAPPERS_SERVICE_H
#define MLT_WRAPPERS_SERVICE_H

#include "MltProperties.h"

namespace Mlt {

class Filter;
class Frame;
class Profile;

class Service : public Properties
{
public:
    // Holds nothing.
    Service();
    Service(Service &service);
    Service(mlt_service service);
    Service &operator=(const Service &) = delete;
    ~Service() override;

    mlt_properties get_properties() override;
    virtual mlt_service get_service();

    void lock();
    void unlock();
    int connect_producer(Service &producer, int index);
    // New wrappers (possibly holding nothing); the caller deletes them.
    Service *producer();
    Service *consumer();
    Profile *profile();
    mlt_profile get_profile();
    void set_profile(Profile &profile);
    // A new wrapper owning the frame; the caller deletes it.
    Frame *get_frame(int index);
    mlt_service_type type();

    int attach(Filter &filter);
    int detach(Filter &filter);
    int filter_count();
    int move_filter(int from, int to);
    // New wrappers, or null when there is no such filter; the caller deletes them.
    Filter *filter(int index);
    Filter *priority_filter(int priority);
    Filter *deploy_filter(int deploy);

private:
    mlt_service instance;
};

} // namespace Mlt

#endif
