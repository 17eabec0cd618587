#include "MltProfile.h"

#include "MltProducer.h"
#include "MltProperties.h"
#include "mlt_profile.h"

namespace Mlt {

namespace {

constexpr const char *kRecommendDecodeSize = "pano_video_recommend_decode_size";

// A field of the profile, or the type's zero for a wrapper that holds nothing.
template <typename Field>
Field fieldOf(mlt_profile profile, Field mlt_profile_s::*field)
{
    return profile ? profile->*field : Field{};
}

template <typename Field>
void setField(mlt_profile profile, Field mlt_profile_s::*field, Field value)
{
    if (profile)
        profile->*field = value;
}

} // namespace

Profile::Profile() : instance(mlt_profile_init(nullptr))
{
}

Profile::Profile(const char *name) : instance(mlt_profile_init(name))
{
}

Profile::Profile(Properties &properties) : instance(mlt_profile_load_properties(properties.get_properties()))
{
}

Profile::Profile(mlt_profile profile) : instance(profile)
{
    if (instance)
        mlt_properties_inc_ref(mlt_profile_properties(instance));
}

Profile::Profile(Profile &profile) : Profile(profile.get_profile())
{
}

Profile::~Profile()
{
    mlt_profile_close(instance);
}

mlt_profile Profile::get_profile() const
{
    return instance;
}

char *Profile::description() const
{
    return fieldOf(instance, &mlt_profile_s::description);
}

int Profile::frame_rate_num() const
{
    return fieldOf(instance, &mlt_profile_s::frame_rate_num);
}

int Profile::frame_rate_den() const
{
    return fieldOf(instance, &mlt_profile_s::frame_rate_den);
}

double Profile::fps() const
{
    return mlt_profile_fps(instance);
}

int Profile::width() const
{
    return fieldOf(instance, &mlt_profile_s::width);
}

int Profile::height() const
{
    return fieldOf(instance, &mlt_profile_s::height);
}

bool Profile::progressive() const
{
    return fieldOf(instance, &mlt_profile_s::progressive) != 0;
}

int Profile::sample_aspect_num() const
{
    return fieldOf(instance, &mlt_profile_s::sample_aspect_num);
}

int Profile::sample_aspect_den() const
{
    return fieldOf(instance, &mlt_profile_s::sample_aspect_den);
}

double Profile::sar() const
{
    return mlt_profile_sar(instance);
}

int Profile::display_aspect_num() const
{
    return fieldOf(instance, &mlt_profile_s::display_aspect_num);
}

int Profile::display_aspect_den() const
{
    return fieldOf(instance, &mlt_profile_s::display_aspect_den);
}

double Profile::dar() const
{
    return mlt_profile_dar(instance);
}

int Profile::is_explicit() const
{
    return fieldOf(instance, &mlt_profile_s::is_explicit);
}

int Profile::colorspace() const
{
    return fieldOf(instance, &mlt_profile_s::colorspace);
}

int Profile::color_depth() const
{
    return fieldOf(instance, &mlt_profile_s::color_depth);
}

double Profile::speed() const
{
    return mlt_profile_speed(instance);
}

int Profile::pano_video_recommend_decode_size() const
{
    return mlt_properties_get_int(mlt_profile_properties(instance), kRecommendDecodeSize);
}

void Profile::set_pano_video_recommend_decode_size(int size)
{
    mlt_properties_set_int(mlt_profile_properties(instance), kRecommendDecodeSize, size);
}

Properties *Profile::list()
{
    mlt_properties profiles = mlt_profile_list();
    if (!profiles)
        return nullptr;
    auto *result = new Properties(profiles);
    mlt_properties_close(profiles);
    return result;
}

void Profile::from_producer(Producer &producer)
{
    mlt_profile_from_producer(instance, producer.get_producer());
}

void Profile::set_width(int width)
{
    setField(instance, &mlt_profile_s::width, width);
}

void Profile::set_height(int height)
{
    setField(instance, &mlt_profile_s::height, height);
}

void Profile::set_sample_aspect(int numerator, int denominator)
{
    setField(instance, &mlt_profile_s::sample_aspect_num, numerator);
    setField(instance, &mlt_profile_s::sample_aspect_den, denominator);
}

void Profile::set_progressive(int progressive)
{
    setField(instance, &mlt_profile_s::progressive, progressive);
}

void Profile::set_colorspace(int colorspace)
{
    setField(instance, &mlt_profile_s::colorspace, colorspace);
}

void Profile::set_color_depth(int color_depth)
{
    setField(instance, &mlt_profile_s::color_depth, color_depth);
}

void Profile::set_audio_format(int audio_format)
{
    setField(instance, &mlt_profile_s::audio_format, audio_format);
}

void Profile::set_frequency(int frequency)
{
    setField(instance, &mlt_profile_s::frequency, frequency);
}

void Profile::set_channels(int channels)
{
    setField(instance, &mlt_profile_s::channels, channels);
}

void Profile::set_explicit(int boolean)
{
    setField(instance, &mlt_profile_s::is_explicit, boolean);
}

void Profile::set_frame_rate(double fps)
{
    mlt_profile_set_fps(instance, fps);
}

void Profile::set_frame_rate(int numerator, int denominator)
{
    mlt_profile_set_frame_rate(instance, numerator, denominator);
}

double Profile::time_for_position(mlt_position position) const
{
    return mlt_profile_time_for_position(instance, position);
}

double Profile::frame_for_position(mlt_position position) const
{
    return mlt_profile_frame_for_position(instance, position);
}

mlt_position Profile::position_for_frame(double frame) const
{
    return mlt_profile_position_for_frame(instance, frame);
}

mlt_position Profile::position_for_time(double seconds) const
{
    return mlt_profile_position_for_time(instance, seconds);
}

mlt_position Profile::frame_position_for_time(double seconds) const
{
    return mlt_profile_frame_position_for_time(instance, seconds);
}

} // namespace Mlt
