/*
 * mlt_profile.cpp -- profiles: creation, loading from files and text, and the conversions
 * between positions, frames and seconds.
 */
#include "mlt_profile.h"

#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_time.h"

#include <cmath>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The tick rate: with frame_rate_num at this value, frame_rate_den counts ticks per frame.
constexpr int kTickRate = 30000;
constexpr int kDefaultFrameLength = 1000;
// The largest picture side a profile may give: a picture of that size in four 8-bit channels
// still has a byte count that fits an int, which the image code computes in.
constexpr int64_t kMaxPictureSide = 16384;

const char *const kDefaultDescription = "PAL 16:9 DV or DVD";

void close_profile(void *bag)
{
    mlt_profile profile = static_cast<mlt_profile>(bag);
    free(profile->description);
    profile->description = nullptr;
}

void close_bag(void *bag)
{
    mlt_properties_close(static_cast<mlt_properties>(bag));
}

// Listeners of "producer-frame-ready" take the first two arguments of the fire.
void producer_frame_ready_transmitter(mlt_listener listener, mlt_properties owner, mlt_service service,
                                      void **args)
{
    using frame_ready_listener = void (*)(mlt_properties, mlt_service, void *, void *);
    void *first = args ? args[0] : nullptr;
    void *second = first ? args[1] : nullptr;
    reinterpret_cast<frame_ready_listener>(listener)(owner, service, first, second);
}

void register_events(mlt_profile profile)
{
    mlt_properties bag = &profile->parent;
    mlt_events_init(bag);
    mlt_events_register(bag, "producer-frame-ready", producer_frame_ready_transmitter);
    mlt_events_register(bag, "render-context-created", nullptr);
    mlt_events_register(bag, "render-context-will-destroyed", nullptr);
    mlt_events_register(bag, "android-consumer-stopped", nullptr);
    mlt_events_register(bag, "profile-changed", nullptr);
}

void set_defaults(mlt_profile profile)
{
    profile->is_explicit = 0;
    profile->width = 1280;
    profile->height = 720;
    profile->frame_rate_num = kTickRate;
    profile->frame_rate_den = kDefaultFrameLength;
    profile->frame_explicit = 0;
    profile->progressive = 1;
    profile->sample_aspect_num = 16;
    profile->sample_aspect_den = 16;
    profile->display_aspect_num = 4;
    profile->display_aspect_den = 3;
    profile->colorspace = MLT_COLORSPACE_BT709;
    profile->color_depth = 8;
    profile->audio_format = 1; /* s16 */
    profile->frequency = 48000;
    profile->channels = 2;
    profile->is_preview = 0;
    profile->fill_level = 0;
}

// Replaces the owned description; keeps the old one when the copy cannot be made.
void set_description(mlt_profile profile, const char *description)
{
    char *copy = strdup(description);
    if (!copy)
        return;
    free(profile->description);
    profile->description = copy;
}

std::string with_slash(const char *folder)
{
    std::string result = folder ? folder : "";
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

// "MLT_PROFILES_PATH" when set, else the engine's data folder's profiles/.
std::string profiles_folder()
{
    if (const char *path = getenv("MLT_PROFILES_PATH"))
        return with_slash(path);
    return with_slash(mlt_environment("MLT_DATA")) + "profiles/";
}

const char *base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void update_normalisation(const char *name)
{
    if (!name)
        return;
    static const char *const ntsc[] = {"_ntsc", "_60", "_5994", "_2997", "_30"};
    static const char *const pal[] = {"_pal", "_50", "_25"};
    for (const char *marker : ntsc) {
        if (strstr(name, marker)) {
            mlt_environment_set("MLT_NORMALISATION", "NTSC");
            return;
        }
    }
    for (const char *marker : pal) {
        if (strstr(name, marker)) {
            mlt_environment_set("MLT_NORMALISATION", "PAL");
            return;
        }
    }
}

bool has_width(mlt_properties properties)
{
    return properties && mlt_properties_get_int(properties, "width") != 0;
}

// Builds the profile of an already loaded profile file; takes ownership of properties. A
// refused file leaves the engine's profile name alone.
mlt_profile profile_from_loaded_file(mlt_properties properties, const char *path)
{
    mlt_profile profile = has_width(properties) ? mlt_profile_load_properties(properties) : nullptr;
    if (profile) {
        const char *name = base_name(path);
        mlt_environment_set("MLT_PROFILE", name);
        update_normalisation(name);
    }
    mlt_properties_close(properties);
    update_normalisation(mlt_environment("MLT_PROFILE"));
    return profile;
}

// A zero denominator has no ratio; it reads as the fallback instead of dividing by zero.
double ratio(int num, int den, int fallback_den)
{
    return static_cast<double>(num) / (den == 0 ? fallback_den : den);
}

// Truncates toward zero to a position, saturating where the double is out of range.
mlt_position truncate_to_position(double value)
{
    // An integral number of seconds at timescale 1 is converted exactly, with saturation.
    return mlt_time_make_with_seconds(std::trunc(value), 1).value;
}

// The producer's frame at position 0 (a stand-in when the producer fails); sets ok on success.
mlt_frame frame_at_start(mlt_producer producer, bool &ok)
{
    mlt_frame frame = nullptr;
    mlt_producer_seek(producer, 0);
    ok = mlt_service_get_frame(mlt_producer_service(producer), &frame, 0) == 0 && frame;
    return frame;
}

// The first frame, asked again once its image rendered: decoders often publish the media
// facts only after they decoded a picture.
mlt_frame frame_with_media_facts(mlt_profile profile, mlt_producer producer)
{
    bool ok = false;
    mlt_frame frame = frame_at_start(producer, ok);
    if (!ok)
        return frame;
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_yuv422;
    int width = profile->width;
    int height = profile->height;
    if (mlt_frame_get_image(frame, &image, &format, &width, &height, 0) == 0) {
        mlt_frame_close(frame);
        frame = frame_at_start(producer, ok);
    }
    return frame;
}

void take_media_facts(mlt_profile profile, mlt_properties facts)
{
    profile->width = mlt_properties_get_int(facts, "meta.media.width");
    profile->height = mlt_properties_get_int(facts, "meta.media.height");
    profile->progressive = mlt_properties_get_int(facts, "meta.media.progressive");
    profile->frame_rate_num = mlt_properties_get_int(facts, "meta.media.frame_rate_num");
    profile->frame_rate_den = mlt_properties_get_int(facts, "meta.media.frame_rate_den");
    profile->frame_explicit = mlt_properties_get_int(facts, "meta.media.frame_explicit");
    // Interlaced media report their field rate; the profile counts frames.
    const int rate = profile->frame_rate_num / profile->frame_rate_den;
    if (!profile->progressive && (rate == 59 || rate == 50))
        profile->frame_rate_num /= 2;
    profile->sample_aspect_num = mlt_properties_get_int(facts, "meta.media.sample_aspect_num");
    profile->sample_aspect_den = mlt_properties_get_int(facts, "meta.media.sample_aspect_den");
    profile->colorspace = mlt_properties_get_int(facts, "meta.media.colorspace");
    profile->color_depth = mlt_properties_get_int(facts, "meta.media.color_depth");
    profile->display_aspect_num = static_cast<int>(
        std::lrint(profile->width * static_cast<double>(profile->sample_aspect_num) / profile->sample_aspect_den));
    profile->display_aspect_den = profile->height;
    set_description(profile, "automatic");
    profile->is_explicit = 0;
}

struct profile_field
{
    const char *key;
    int mlt_profile_s::*member;
};

const profile_field kProfileFields[] = {
    {"frame_rate_num", &mlt_profile_s::frame_rate_num},
    {"frame_rate_den", &mlt_profile_s::frame_rate_den},
    {"frame_explicit", &mlt_profile_s::frame_explicit},
    {"width", &mlt_profile_s::width},
    {"height", &mlt_profile_s::height},
    {"progressive", &mlt_profile_s::progressive},
    {"sample_aspect_num", &mlt_profile_s::sample_aspect_num},
    {"sample_aspect_den", &mlt_profile_s::sample_aspect_den},
    {"display_aspect_num", &mlt_profile_s::display_aspect_num},
    {"display_aspect_den", &mlt_profile_s::display_aspect_den},
    {"colorspace", &mlt_profile_s::colorspace},
    {"color_depth", &mlt_profile_s::color_depth},
};

// Profiles come from files anyone may hand over: a number that an int cannot hold would turn
// into another one, and a picture must have a size the image code can allocate.
bool profile_values_usable(mlt_properties properties)
{
    for (const profile_field &field : kProfileFields) {
        const int64_t value = mlt_properties_get_int64(properties, field.key);
        if (value < INT_MIN || value > INT_MAX) {
            mlt_log(nullptr, MLT_LOG_ERROR, "profile value %s out of range\n", field.key);
            return false;
        }
    }
    // The width is checked non-zero by the callers; a missing height reads as 0, as any missing
    // key does, and gives a picture of no rows.
    for (const char *side : {"width", "height"}) {
        const int64_t value = mlt_properties_get_int64(properties, side);
        const int64_t lowest = std::strcmp(side, "height") == 0 ? 1 : 0;
        if (value < lowest || value > kMaxPictureSide) {
            mlt_log(nullptr, MLT_LOG_ERROR, "profile %s %lld not between %lld and %lld\n", side,
                    static_cast<long long>(value), static_cast<long long>(lowest),
                    static_cast<long long>(kMaxPictureSide));
            return false;
        }
    }
    // The denominator is the length of a frame in ticks: 0 would make every frame last no time
    // and every frame count divide by zero, a negative rate would run time backwards.
    const int64_t num = mlt_properties_get_int64(properties, "frame_rate_num");
    const int64_t den = mlt_properties_get_int64(properties, "frame_rate_den");
    if (num < 0 || den <= 0) {
        mlt_log(nullptr, MLT_LOG_ERROR, "profile frame rate %lld/%lld is not a rate\n", static_cast<long long>(num),
                static_cast<long long>(den));
        return false;
    }
    return true;
}

} // namespace

extern "C" {

mlt_profile mlt_profile_new(void)
{
    mlt_profile profile = static_cast<mlt_profile>(calloc(1, sizeof(struct mlt_profile_s)));
    if (!profile)
        return nullptr;
    if (mlt_properties_init(&profile->parent, profile) != 0) {
        free(profile);
        return nullptr;
    }
    profile->parent.close = close_profile;
    profile->description = strdup(kDefaultDescription);
    if (!profile->description) {
        mlt_properties_close(&profile->parent);
        return nullptr;
    }
    set_defaults(profile);
    register_events(profile);
    mlt_environment_set("MLT_PROFILE", "dv_pal");
    return profile;
}

mlt_profile mlt_profile_init(const char *name)
{
    mlt_profile profile = name ? mlt_profile_select(name) : nullptr;
    if (!profile) {
        const char *fallback = getenv("MLT_PROFILE");
        if (!fallback) {
            const char *normalisation = getenv("MLT_NORMALISATION");
            fallback = normalisation && strcmp(normalisation, "PAL") != 0 ? "dv_ntsc" : "dv_pal";
        }
        profile = mlt_profile_select(fallback);
    }
    return profile ? profile : mlt_profile_new();
}

mlt_profile mlt_profile_select(const char *name)
{
    if (!name)
        return nullptr;
    mlt_properties direct = mlt_properties_load(name);
    if (has_width(direct))
        return profile_from_loaded_file(direct, name);
    mlt_properties_close(direct);
    const std::string path = profiles_folder() + name;
    return mlt_profile_load_file(path.c_str());
}

mlt_profile mlt_profile_load_file(const char *file)
{
    if (!file)
        return nullptr;
    return profile_from_loaded_file(mlt_properties_load(file), file);
}

mlt_profile mlt_profile_load_properties(mlt_properties properties)
{
    if (!properties || !profile_values_usable(properties))
        return nullptr;
    mlt_profile profile = mlt_profile_new();
    if (!profile)
        return nullptr;
    if (const char *name = mlt_properties_get(properties, "name"))
        mlt_environment_set("MLT_PROFILE", name);
    if (const char *description = mlt_properties_get(properties, "description"))
        set_description(profile, description);

    for (const profile_field &field : kProfileFields)
        profile->*field.member = mlt_properties_get_int(properties, field.key);
    return profile;
}

mlt_profile mlt_profile_load_string(const char *string)
{
    if (!string)
        return nullptr;
    mlt_properties properties = mlt_properties_new();
    if (!properties)
        return nullptr;
    const char *line = string;
    while (*line) {
        const char *end = strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
        if (length > 0 && line[0] != '#')
            mlt_properties_parse(properties, std::string(line, length).c_str());
        line += end ? length + 1 : length;
    }
    mlt_profile profile = has_width(properties) ? mlt_profile_load_properties(properties) : nullptr;
    mlt_properties_close(properties);
    return profile;
}

mlt_properties mlt_profile_list(void)
{
    mlt_properties list = mlt_properties_new();
    mlt_properties entries = mlt_properties_new();
    if (!list || !entries) {
        mlt_properties_close(entries);
        mlt_properties_close(list);
        return nullptr;
    }
    const std::string folder = profiles_folder();
    mlt_properties_dir_list(entries, folder.c_str(), nullptr, 0);
    const int count = mlt_properties_count(entries);
    for (int i = 0; i < count; i++) {
        const char *path = mlt_properties_get_value(entries, i);
        if (!path)
            continue;
        const char *name = base_name(path);
        const size_t length = strlen(name);
        if (name[0] == '.' || length == 0 || name[length - 1] == '~' || strcmp(name, "Makefile") == 0)
            continue;
        mlt_properties profile = mlt_properties_load(path);
        if (profile)
            mlt_properties_set_data(list, name, profile, 0, close_bag, nullptr);
    }
    mlt_properties_close(entries);
    return list;
}

mlt_profile mlt_profile_clone(mlt_profile profile)
{
    if (!profile)
        return nullptr;
    mlt_profile clone = mlt_profile_new();
    if (!clone)
        return nullptr;
    set_description(clone, profile->description ? profile->description : "");
    // Every field after the description is a plain int.
    const size_t first = offsetof(struct mlt_profile_s, is_explicit);
    memcpy(reinterpret_cast<char *>(clone) + first, reinterpret_cast<const char *>(profile) + first,
           sizeof(struct mlt_profile_s) - first);
    clone->is_preview = 0;
    return clone;
}

void mlt_profile_from_producer(mlt_profile profile, mlt_producer producer)
{
    if (!profile || !producer)
        return;
    mlt_frame frame = frame_with_media_facts(profile, producer);
    mlt_properties facts = mlt_frame_properties(frame);
    if (mlt_properties_get_int(facts, "meta.media.frame_rate_den") &&
        mlt_properties_get_int(facts, "meta.media.sample_aspect_den"))
        take_media_facts(profile, facts);
    mlt_frame_close(frame);
    mlt_producer_seek(producer, 0);
}

mlt_properties mlt_profile_properties(mlt_profile profile)
{
    return profile ? &profile->parent : nullptr;
}

void mlt_profile_close(mlt_profile profile)
{
    if (profile)
        mlt_properties_close(&profile->parent);
}

double mlt_profile_fps(mlt_profile profile)
{
    if (!profile)
        return 0.0;
    return ratio(profile->frame_rate_num, profile->frame_rate_den, kDefaultFrameLength);
}

double mlt_profile_speed(mlt_profile profile)
{
    if (!profile)
        return kDefaultFrameLength;
    if (profile->frame_explicit)
        return profile->frame_rate_den;
    return static_cast<double>(profile->frame_rate_den) * kTickRate
           / (profile->frame_rate_num == 0 ? kTickRate : profile->frame_rate_num);
}

double mlt_profile_sar(mlt_profile profile)
{
    return profile ? ratio(profile->sample_aspect_num, profile->sample_aspect_den, 1) : 0.0;
}

double mlt_profile_dar(mlt_profile profile)
{
    return profile ? ratio(profile->display_aspect_num, profile->display_aspect_den, 1) : 0.0;
}

void mlt_profile_set_frame_rate(mlt_profile profile, int num, int den)
{
    if (!profile)
        return;
    profile->frame_rate_num = num;
    profile->frame_rate_den = den;
    profile->frame_explicit = 1;
}

void mlt_profile_set_fps(mlt_profile profile, double fps)
{
    if (!profile || !(fps > 0))
        return;
    // A frame must last at least one tick and its length must fit the field.
    const double length = std::trunc(kTickRate / fps);
    if (!(length >= 1 && length <= INT_MAX))
        return;
    profile->frame_rate_num = kTickRate;
    profile->frame_rate_den = static_cast<int>(length);
}

double mlt_profile_time_for_position(mlt_profile profile, mlt_position position)
{
    if (!profile || profile->frame_rate_num <= 0)
        return static_cast<double>(position);
    return static_cast<double>(position) / profile->frame_rate_num;
}

double mlt_profile_frame_for_position(mlt_profile profile, mlt_position position)
{
    if (!profile || profile->frame_rate_den <= 0)
        return static_cast<double>(position);
    return static_cast<double>(position) / profile->frame_rate_den;
}

mlt_position mlt_profile_position_for_frame(mlt_profile profile, double frame)
{
    if (!profile || profile->frame_rate_den <= 0)
        return truncate_to_position(frame);
    return truncate_to_position(frame * profile->frame_rate_den);
}

mlt_position mlt_profile_position_for_time(mlt_profile profile, double seconds)
{
    if (!profile || profile->frame_rate_den <= 0)
        return truncate_to_position(seconds);
    return mlt_time_make_with_seconds(seconds, profile->frame_rate_num).value;
}

mlt_position mlt_profile_frame_position_for_time(mlt_profile profile, double seconds)
{
    if (!profile || profile->frame_rate_den <= 0)
        return 0;
    const mlt_position position = mlt_profile_position_for_time(profile, seconds);
    return position - position % profile->frame_rate_den;
}

} // extern "C"
