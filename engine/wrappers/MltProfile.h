// Mlt::Profile -- the wrapper of a profile: picture, frame rate and colour of a composition and
// the conversions between ticks, frames and seconds.
#ifndef MLT_WRAPPERS_PROFILE_H
#define MLT_WRAPPERS_PROFILE_H

#include "mlt_types.h"

namespace Mlt {

class Properties;
class Producer;

class Profile
{
public:
    Profile();
    Profile(const char *name);
    Profile(Properties &properties);
    // Null allowed.
    Profile(mlt_profile profile);
    Profile(Profile &profile);
    Profile &operator=(const Profile &) = delete;
    ~Profile();

    mlt_profile get_profile() const;

    // Fields; 0 (or null) for a wrapper that holds nothing.
    char *description() const;
    int frame_rate_num() const;
    int frame_rate_den() const;
    double fps() const;
    int width() const;
    int height() const;
    bool progressive() const;
    int sample_aspect_num() const;
    int sample_aspect_den() const;
    double sar() const;
    int display_aspect_num() const;
    int display_aspect_den() const;
    double dar() const;
    int is_explicit() const;
    int colorspace() const;
    int color_depth() const;
    double speed() const;
    int pano_video_recommend_decode_size() const;
    void set_pano_video_recommend_decode_size(int size);

    // A new wrapper owning the list of known profiles; the caller deletes it.
    static Properties *list();
    void from_producer(Producer &producer);

    // Field writes; a wrapper that holds nothing ignores them.
    void set_width(int width);
    void set_height(int height);
    void set_sample_aspect(int numerator, int denominator);
    void set_progressive(int progressive);
    void set_colorspace(int colorspace);
    void set_color_depth(int color_depth);
    void set_audio_format(int audio_format);
    void set_frequency(int frequency);
    void set_channels(int channels);
    void set_explicit(int boolean);
    void set_frame_rate(double fps);
    void set_frame_rate(int numerator, int denominator);

    double time_for_position(mlt_position position) const;
    double frame_for_position(mlt_position position) const;
    mlt_position position_for_frame(double frame) const;
    mlt_position position_for_time(double seconds) const;
    mlt_position frame_position_for_time(double seconds) const;

private:
    mlt_profile instance;
};

} // namespace Mlt

#endif
