// Mlt::Consumer -- the wrapper of a consumer: connection to its producer, play controls and a
// blocking run.
#ifndef MLT_WRAPPERS_CONSUMER_H
#define MLT_WRAPPERS_CONSUMER_H

#include "MltService.h"

namespace Mlt {

class Profile;

class Consumer : public Service
{
public:
    // The default consumer, without a profile.
    Consumer();
    // The default consumer with the profile.
    Consumer(Profile &profile);
    // A null id or a given argument are passed as they are; otherwise an id "id:argument" is
    // split at its first colon.
    Consumer(Profile &profile, const char *id, const char *argument = nullptr);
    // Wraps a consumer; holds nothing for other services.
    Consumer(Service &consumer);
    Consumer(Consumer &consumer);
    Consumer(mlt_consumer consumer);
    Consumer &operator=(const Consumer &) = delete;
    ~Consumer() override;

    mlt_service get_service() override;
    virtual mlt_consumer get_consumer();
    virtual int connect(Service &service);

    int start();
    int stop();
    int pause();
    int resume();
    int refresh();
    void purge();
    int seek(mlt_position position, int mode);
    int force_seek(mlt_position position);
    bool is_stopped();
    mlt_position position();
    // Starts the consumer and blocks until it reports "consumer-stopped"; the start's result.
    int run();

private:
    mlt_consumer instance;
};

} // namespace Mlt

#endif
