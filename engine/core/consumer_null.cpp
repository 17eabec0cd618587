/*
 * consumer_null.cpp -- the "null" consumer: a thread that takes every frame the consumer base
 * delivers, announces it as shown and throws it away.
 */
#include "consumer_null.h"

#include "base/PlatformUtils.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_properties.h"

#include <pthread.h>

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Serialises the start and stop hooks: "running", "joined" and "thread" change together, so
// concurrent stops join the thread once.
struct NullConsumer
{
    std::mutex control;
};

NullConsumer *recordOf(mlt_consumer consumer)
{
    return static_cast<NullConsumer *>(consumer->child);
}

bool endsPlayback(mlt_frame frame)
{
    // Played to the end of the window: the producer paused itself there (speed 0), or the
    // read-ahead thread marked the window's last frame and paused the consumer.
    mlt_properties properties = mlt_frame_properties(frame);
    return mlt_properties_get_double(properties, "_speed") == 0 || mlt_properties_get_int(properties, "eof");
}

void *nullThread(void *argument)
{
    tarvo::SetThreadName("consumer-null");
    auto consumer = static_cast<mlt_consumer>(argument);
    mlt_properties properties = mlt_consumer_properties(consumer);
    const bool terminateOnPause = mlt_properties_get_int(properties, "terminate_on_pause") != 0;
    while (mlt_properties_get_int(properties, "running")) {
        mlt_frame frame = mlt_consumer_rt_frame(consumer);
        if (!frame)
            continue;
        mlt_events_fire(properties, "consumer-frame-show", frame, nullptr);
        const bool ended = terminateOnPause && endsPlayback(frame);
        mlt_frame_close(frame);
        if (ended)
            break;
    }
    mlt_properties_set_int(properties, "running", 0);
    mlt_consumer_stopped(consumer);
    mlt_consumer_close(consumer); // the reference taken when the thread was started
    return nullptr;
}

// Joins the thread, or lets it go when the thread itself runs the stop (it dropped the last
// reference to the consumer).
void joinThread(pthread_t thread)
{
    if (pthread_equal(thread, pthread_self()))
        pthread_detach(thread);
    else
        pthread_join(thread, nullptr);
}

int nullStart(mlt_consumer consumer)
{
    std::lock_guard<std::mutex> control(recordOf(consumer)->control);
    mlt_properties properties = mlt_consumer_properties(consumer);
    if (mlt_properties_get_int(properties, "running"))
        return 0;
    // A thread that ended by itself has not been joined yet.
    auto previous = static_cast<pthread_t *>(mlt_properties_get_data(properties, "thread", nullptr));
    if (previous && !mlt_properties_get_int(properties, "joined"))
        joinThread(*previous);

    auto thread = static_cast<pthread_t *>(std::calloc(1, sizeof(pthread_t)));
    if (!thread)
        return 1;
    mlt_properties_set_int(properties, "running", 1);
    mlt_properties_set_int(properties, "joined", 0);
    mlt_properties_inc_ref(properties); // released by the thread when it ends
    if (pthread_create(thread, nullptr, nullThread, consumer) != 0) {
        mlt_log(properties, MLT_LOG_ERROR, "cannot start the null consumer thread\n");
        mlt_properties_dec_ref(properties);
        mlt_properties_set_int(properties, "running", 0);
        mlt_properties_set_int(properties, "joined", 1);
        std::free(thread);
        return 1;
    }
    mlt_properties_set_data(properties, "thread", thread, sizeof(pthread_t), std::free, nullptr);
    return 0;
}

int nullStop(mlt_consumer consumer)
{
    std::lock_guard<std::mutex> control(recordOf(consumer)->control);
    mlt_properties properties = mlt_consumer_properties(consumer);
    if (mlt_properties_get_int(properties, "joined"))
        return 0;
    mlt_properties_set_int(properties, "running", 0);
    mlt_properties_set_int(properties, "joined", 1);
    if (auto thread = static_cast<pthread_t *>(mlt_properties_get_data(properties, "thread", nullptr)))
        joinThread(*thread);
    return 0;
}

int nullIsStopped(mlt_consumer consumer)
{
    return !mlt_properties_get_int(mlt_consumer_properties(consumer), "running");
}

void nullClose(mlt_consumer consumer)
{
    mlt_consumer_stop(consumer);
    delete recordOf(consumer);
    consumer->child = nullptr;
}

} // namespace

extern "C" {

void *consumer_null_init(mlt_profile profile, mlt_service_type type, const char *id, const void *argument)
{
    auto *record = new (std::nothrow) NullConsumer();
    if (!record)
        return nullptr;
    mlt_consumer consumer = mlt_consumer_new(profile);
    if (!consumer) {
        delete record;
        return nullptr;
    }
    consumer->child = record;
    consumer->start = nullStart;
    consumer->stop = nullStop;
    consumer->is_stopped = nullIsStopped;
    consumer->close = nullClose;
    return consumer;
}

} // extern "C"
