#include "MltProducer.h"

#include "MltConsumer.h"
#include "MltEvent.h"
#include "MltProfile.h"
#include "effects/effect_utils.h"
#include "mlt_events.h"
#include "mlt_factory.h"

#include <algorithm>
#include <cfloat>
#include <ctime>

namespace Mlt {

namespace {

// "sdl_preview" announces the pause ("consumer-sdl-paused") once the first still reaches its
// play consumer, a frame or two later; the wait is bounded all the same, since a consumer that
// registered the event but stopped playing would never announce it.
constexpr long kPausedWaitMilliseconds = 200;

bool wrapsAsProducer(mlt_service_type type)
{
    return type == mlt_service_producer_type || type == mlt_service_tractor_type ||
           type == mlt_service_playlist_type || type == mlt_service_multitrack_type;
}

mlt_producer createProducer(Profile &profile, const char *id, const char *resource)
{
    if (id && resource)
        return mlt_factory_producer(profile.get_profile(), id, resource);
    return mlt_factory_producer(profile.get_profile(), nullptr, id ? id : resource);
}

timespec deadlineAfter(long milliseconds)
{
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    const long nanoseconds = deadline.tv_nsec + milliseconds * 1000000L;
    deadline.tv_sec += nanoseconds / 1000000000L;
    deadline.tv_nsec = nanoseconds % 1000000000L;
    return deadline;
}

bool isControlCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// A single quote closes the quoted path, is written escaped and the quote opens again.
std::string quotedForConcatList(const std::string &path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

Producer::Producer() : instance(nullptr), parent_(nullptr)
{
}

Producer::Producer(Profile &profile, const char *id, const char *resource)
    : instance(createProducer(profile, id, resource)), parent_(nullptr)
{
}

Producer::Producer(Service &service)
    : instance(wrapsAsProducer(service.type()) ? reinterpret_cast<mlt_producer>(service.get_service()) : nullptr),
      parent_(nullptr)
{
    mlt_properties_inc_ref(mlt_producer_properties(instance));
}

Producer::Producer(mlt_producer producer) : instance(producer), parent_(nullptr)
{
    mlt_properties_inc_ref(mlt_producer_properties(instance));
}

Producer::Producer(Producer &producer) : Service(producer), instance(producer.get_producer()), parent_(nullptr)
{
    mlt_properties_inc_ref(mlt_producer_properties(instance));
}

Producer::Producer(Producer *producer) : instance(producer ? producer->get_producer() : nullptr), parent_(nullptr)
{
    mlt_properties_inc_ref(mlt_producer_properties(instance));
}

Producer::~Producer()
{
    delete parent_;
    parent_ = nullptr;
    mlt_producer_close(instance);
    instance = nullptr;
}

mlt_service Producer::get_service()
{
    return mlt_producer_service(get_producer());
}

mlt_producer Producer::get_producer()
{
    return instance;
}

mlt_producer Producer::get_parent()
{
    mlt_producer producer = get_producer();
    return is_cut() && mlt_producer_cut_parent(producer) ? mlt_producer_cut_parent(producer) : producer;
}

Producer &Producer::parent()
{
    if (is_cut() && !parent_)
        parent_ = new Producer(get_parent());
    return parent_ ? *parent_ : *this;
}

bool Producer::is_cut()
{
    return mlt_producer_is_cut(get_producer()) != 0;
}

bool Producer::is_blank()
{
    return mlt_producer_is_blank(get_producer()) != 0;
}

mlt_producer_subtype Producer::get_subtype()
{
    return mlt_producer_get_subtype(get_producer());
}

int Producer::push_video(void *data, int size, int64_t pts, int64_t dts, int renderable)
{
    return mlt_producer_push_video(get_producer(), data, size, pts, dts, renderable);
}

int Producer::push_audio(void *data, int size, int64_t pts, int64_t dts)
{
    return mlt_producer_push_audio(get_producer(), data, size, pts, dts);
}

int Producer::seek(mlt_position position)
{
    return mlt_producer_seek(get_producer(), position);
}

mlt_position Producer::position()
{
    return mlt_producer_position(get_producer());
}

mlt_position Producer::frame()
{
    return mlt_producer_frame(get_producer());
}

char *Producer::frame_time(mlt_time_format format)
{
    return mlt_producer_frame_time(get_producer(), format);
}

int Producer::set_speed(double speed)
{
    return mlt_producer_set_speed(get_producer(), speed);
}

double Producer::get_speed()
{
    return mlt_producer_get_speed(get_producer());
}

int Producer::pause()
{
    if (get_speed() == 0)
        return 0;
    Service connected(mlt_service_consumer(get_service()));
    Consumer consumer(connected);
    // Holds nothing when the consumer has not registered the event: then there is nothing to
    // wait for.
    Event *paused = consumer.setup_wait_for("consumer-sdl-paused");
    const int result = set_speed(0);
    if (paused->is_valid()) {
        if (result == 0 && !consumer.is_stopped()) {
            const timespec deadline = deadlineAfter(kPausedWaitMilliseconds);
            mlt_events_timedwait_for(consumer.get_properties(), paused->get_event(), &deadline);
        }
        mlt_events_close_wait_for(consumer.get_properties(), paused->get_event());
    }
    delete paused;
    return result;
}

void Producer::purge()
{
    mlt_producer_purge(get_producer());
}

double Producer::get_fps()
{
    return mlt_producer_get_fps(get_producer());
}

double Producer::get_content_mode_scale()
{
    return mlt_producer_get_content_mode_scale(get_producer());
}

int Producer::get_output_rect(mlt_position position, mlt_rect *rect1, mlt_rect *rect2, mlt_rect *rect3,
                              mlt_rect *rect4)
{
    return mlt_propducer_anim_get_output_rect(get_producer(), position, rect1, rect2, rect3, rect4);
}

void *Producer::set_in_and_out(mlt_position in, mlt_position out)
{
    return mlt_producer_set_in_and_out(get_producer(), in, out);
}

void *Producer::set_clip_in_and_out(mlt_position in, mlt_position out)
{
    return mlt_producer_set_clip_in_and_out(get_producer(), in, out);
}

mlt_position Producer::get_in()
{
    return mlt_producer_get_in(get_producer());
}

mlt_position Producer::get_out()
{
    return mlt_producer_get_out(get_producer());
}

mlt_position Producer::get_length()
{
    return mlt_producer_get_length(get_producer());
}

char *Producer::get_length_time(mlt_time_format format)
{
    return mlt_producer_get_length_time(get_producer(), format);
}

mlt_position Producer::get_playtime()
{
    return mlt_producer_get_playtime(get_producer());
}

mlt_position Producer::get_clip_in()
{
    return mlt_producer_get_clip_in(get_producer());
}

mlt_position Producer::get_clip_out()
{
    return mlt_producer_get_clip_out(get_producer());
}

mlt_position Producer::get_clip_playtime()
{
    return mlt_producer_get_clip_playtime(get_producer());
}

Producer *Producer::cut(mlt_position in, mlt_position out)
{
    mlt_producer made = mlt_producer_cut(get_producer(), in, out);
    auto *result = new Producer(made);
    mlt_producer_close(made);
    return result;
}

bool Producer::same_clip(Producer &that)
{
    mlt_producer mine = get_parent();
    return mine && mine == that.get_parent();
}

bool Producer::runs_into(Producer &that)
{
    return same_clip(that) && that.get_in() == get_out() + 1;
}

int Producer::optimise()
{
    return mlt_producer_optimise(get_producer());
}

int Producer::clear()
{
    return mlt_producer_clear(get_producer());
}

mlt_rect Producer::get_text_rect()
{
    mlt_rect rect = {DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN};
    fire_event("producer-text-rect", &rect);
    return rect;
}

std::string Producer::concatProducerPath(const std::vector<std::string> &paths)
{
    const bool unsafe = std::any_of(paths.begin(), paths.end(), [](const std::string &path) {
        return std::any_of(path.begin(), path.end(), isControlCharacter);
    });
    if (unsafe)
        return std::string();
    std::string resource = "fileConcat:ffconcat version 1.0\n";
    for (const std::string &path : paths)
        resource += "file " + quotedForConcatList(path) + "\n";
    return resource;
}

} // namespace Mlt
