// Mlt::Producer -- the wrapper of a producer: play window, position and speed, cuts and their
// parents, and the concatenation resource of several files.
#ifndef MLT_WRAPPERS_PRODUCER_H
#define MLT_WRAPPERS_PRODUCER_H

#include "MltService.h"
#include "mlt_producer.h"

#include <string>
#include <vector>

namespace Mlt {

class Profile;

class Producer : public Service
{
public:
    // Holds nothing.
    Producer();
    // With both id and resource: id with resource. Otherwise the default producer with whichever
    // of the two is given as its resource.
    Producer(Profile &profile, const char *id, const char *resource = nullptr);
    // Wraps a producer, tractor, playlist or multitrack; holds nothing for other services.
    Producer(Service &service);
    Producer(mlt_producer producer);
    Producer(Producer &producer);
    // Null allowed.
    Producer(Producer *producer);
    Producer &operator=(const Producer &) = delete;
    ~Producer() override;

    mlt_service get_service() override;
    virtual mlt_producer get_producer();

    // The cut's parent for a cut with one, else this producer.
    mlt_producer get_parent();
    // A wrapper of get_parent(): for a cut, one made on the first call and owned by this wrapper;
    // otherwise this wrapper.
    Producer &parent();
    bool is_cut();
    bool is_blank();
    mlt_producer_subtype get_subtype();

    int push_video(void *data, int size, int64_t pts, int64_t dts, int renderable);
    int push_audio(void *data, int size, int64_t pts, int64_t dts);

    int seek(mlt_position position);
    mlt_position position();
    mlt_position frame();
    char *frame_time(mlt_time_format format);
    int set_speed(double speed);
    double get_speed();
    // Sets the speed to 0; blocks while a connected consumer that announces its pause
    // ("consumer-sdl-paused") is running, for at most a short bound. 0 at once when already paused.
    int pause();
    void purge();
    double get_fps();
    double get_content_mode_scale();

    void *set_in_and_out(mlt_position in, mlt_position out);
    void *set_clip_in_and_out(mlt_position in, mlt_position out);
    mlt_position get_in();
    mlt_position get_out();
    mlt_position get_length();
    char *get_length_time(mlt_time_format format);
    mlt_position get_playtime();
    mlt_position get_clip_in();
    mlt_position get_clip_out();
    mlt_position get_clip_playtime();

    // A new wrapper owning the cut; the caller deletes it.
    Producer *cut(mlt_position in, mlt_position out);
    bool same_clip(Producer &that);
    bool runs_into(Producer &that);
    int optimise();
    int clear();

    // The text rectangle a listener of "producer-text-rect" fills in; unset when none does.
    mlt_rect get_text_rect();

    // The "fileConcat:" resource that plays the files in order; empty when a path holds a line
    // break or another control character, which would break the list apart.
    static std::string concatProducerPath(const std::vector<std::string> &paths);

private:
    mlt_producer instance;
    Producer *parent_;
};

} // namespace Mlt

#endif
