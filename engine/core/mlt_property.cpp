/*
 * mlt_property.cpp -- the value cell behind every named value of the engine.
 */
#include "mlt_property.h"
#include "internal/Ticks.h"

#include "mlt_animation.h"
#include "mlt_profile.h"

#include <pthread.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Which forms of the value are currently valid.
enum TypeBit : int {
    type_int = 1,
    type_string = 2,
    type_position = 4,
    type_double = 8,
    type_data = 16,
    type_int64 = 32,
    type_rect = 64,
};

constexpr int numeric_types = type_int | type_position | type_double | type_int64;

constexpr int number_buffer_size = 32;
constexpr int rect_buffer_size = 100;
constexpr int time_buffer_size = 64;
constexpr double fallback_time_fps = 30.0;
constexpr double drop_frame_fps = 30000.0 / 1001.0;
constexpr int64_t drop_frame_step = 1800;
constexpr int64_t drop_frame_kept_step = 18000;

} // namespace

struct mlt_property_s
{
    int types;
    int prop_int;
    mlt_position prop_position;
    double prop_double;
    int64_t prop_int64;
    char *prop_string;
    void *data;
    int length;
    mlt_destructor destructor;
    mlt_serialiser serialiser;
    pthread_mutex_t mutex;
    mlt_animation animation;
    // Text of the last animated text read; kept apart from prop_string so that reading an
    // animated value as text does not overwrite the keyframe string it came from.
    char *anim_string;
};

namespace {

class CellLock
{
public:
    explicit CellLock(mlt_property cell) : cell_(cell) { pthread_mutex_lock(&cell_->mutex); }
    ~CellLock() { pthread_mutex_unlock(&cell_->mutex); }
    CellLock(const CellLock &) = delete;
    CellLock &operator=(const CellLock &) = delete;

private:
    mlt_property cell_;
};

// ---- Safe numeric conversions ----------------------------------------------------------------

// Low 32 bits of a 64-bit value, read as a signed integer.
int low_32_bits(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Truncates toward zero, saturating at the ends of the 32-bit range; NaN reads as 0.
int truncate_to_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int64_t round_to_int64(double value)
{
    return mlt::internal::truncTicks(std::round(value));
}

double profile_fps(mlt_profile profile)
{
    if (!profile || profile->frame_rate_den == 0)
        return 0.0;
    return static_cast<double>(profile->frame_rate_num) / profile->frame_rate_den;
}

char *duplicate(const char *text)
{
    return text ? strdup(text) : nullptr;
}

// ---- Text to numbers ---------------------------------------------------------------------------

bool starts_with_hex_prefix(const char *text)
{
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// "#RRGGBB" gains a full alpha; "#AARRGGBB" moves its alpha to the end: the result is RRGGBBAA.
int64_t parse_colour(const char *text)
{
    const uint32_t digits = static_cast<uint32_t>(strtoull(text + 1, nullptr, 16));
    const uint32_t rgba = strlen(text) >= 8 ? (digits << 8) | (digits >> 24) : (digits << 8) | 0xffu;
    return static_cast<int32_t>(rgba);
}

// HH:MM:SS.mmm or MM:SS.mmm (the seconds may have a fraction).
int64_t clock_to_frames(const char *text, double fps)
{
    const char *last_colon = strrchr(text, ':');
    const double seconds = strtod(last_colon + 1, nullptr);
    double hours = 0.0, minutes = 0.0;
    const char *middle_colon = nullptr;
    for (const char *c = text; c < last_colon; ++c)
        if (*c == ':')
            middle_colon = c;
    if (middle_colon) {
        hours = static_cast<double>(strtoll(text, nullptr, 10));
        minutes = static_cast<double>(strtoll(middle_colon + 1, nullptr, 10));
    } else {
        minutes = static_cast<double>(strtoll(text, nullptr, 10));
    }
    return round_to_int64((hours * 3600.0 + minutes * 60.0 + seconds) * fps);
}

// HH:MM:SS:FF or HH:MM:SS;FF; missing leading parts count 0. Drop-frame text is read as is.
int64_t timecode_to_frames(const char *text, double fps)
{
    const char *frame_separator = strrchr(text, ';');
    if (!frame_separator)
        frame_separator = strrchr(text, ':');
    if (!frame_separator)
        return strtoll(text, nullptr, 10);

    const double frames = static_cast<double>(strtoll(frame_separator + 1, nullptr, 10));
    // Seconds, minutes and hours, read from the right.
    double parts[3] = {0.0, 0.0, 0.0};
    const char *end = frame_separator;
    for (int index = 0; index < 3 && end > text; ++index) {
        const char *start = end;
        while (start > text && start[-1] != ':')
            --start;
        parts[index] = static_cast<double>(strtoll(start, nullptr, 10));
        end = start > text ? start - 1 : text;
    }
    return round_to_int64(fps * (parts[2] * 3600.0 + parts[1] * 60.0 + parts[0]) + frames);
}

int64_t time_to_frames(const char *text, double fps)
{
    if (strchr(text, '.') || strchr(text, ','))
        return clock_to_frames(text, fps);
    return timecode_to_frames(text, fps);
}

// Hexadecimal after "0x", a colour after "#", a time with a colon (when a frame rate is known),
// else the leading decimal integer.
int64_t parse_integer(const char *text, mlt_profile profile)
{
    if (starts_with_hex_prefix(text))
        return static_cast<int64_t>(strtoull(text + 2, nullptr, 16));
    if (text[0] == '#')
        return parse_colour(text);
    const double fps = profile_fps(profile);
    if (fps > 0.0 && strchr(text, ':'))
        return time_to_frames(text, fps);
    return strtoll(text, nullptr, 10);
}

// A time with a colon (when a frame rate is known), else the leading decimal number, where a
// per-cent sign right after it divides by 100.
double parse_double(const char *text, mlt_profile profile)
{
    const double fps = profile_fps(profile);
    if (fps > 0.0 && strchr(text, ':'))
        return static_cast<double>(time_to_frames(text, fps));
    char *end = nullptr;
    double value = strtod(text, &end);
    if (end && *end == '%')
        value /= 100.0;
    return value;
}

int64_t parse_int64(const char *text)
{
    if (starts_with_hex_prefix(text))
        return static_cast<int64_t>(strtoull(text + 2, nullptr, 16));
    return strtoll(text, nullptr, 10);
}

mlt_rect unset_rect()
{
    return mlt_rect{DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN};
}

mlt_rect rect_from_number(double x)
{
    mlt_rect rect = unset_rect();
    rect.x = x;
    return rect;
}

// Reads up to five numbers separated by single characters; a per-cent sign divides by 100.
mlt_rect parse_rect(const char *text)
{
    mlt_rect rect = unset_rect();
    double *components[] = {&rect.x, &rect.y, &rect.w, &rect.h, &rect.o};
    const size_t component_count = sizeof(components) / sizeof(components[0]);
    const char *p = text;
    for (size_t k = 0; *p; ++k) {
        char *end = nullptr;
        double value = strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        if (*end == '%')
            value /= 100.0;
        p = *end ? end + 1 : end;
        if (k < component_count)
            *components[k] = value;
    }
    return rect;
}

// ---- Text forms ------------------------------------------------------------------------------

extern "C" char *serialise_rect(void *data, int length)
{
    if (!data || length < static_cast<int>(sizeof(mlt_rect)))
        return nullptr;
    const mlt_rect *rect = static_cast<const mlt_rect *>(data);
    const double components[] = {rect->x, rect->y, rect->w, rect->h, rect->o};
    char buffer[rect_buffer_size] = "";
    size_t used = 0;
    for (double component : components) {
        if (component == DBL_MIN)
            continue;
        const int written =
            snprintf(buffer + used, sizeof(buffer) - used, used == 0 ? "%g" : " %g", component);
        if (written < 0 || static_cast<size_t>(written) >= sizeof(buffer) - used)
            break;
        used += static_cast<size_t>(written);
    }
    return strdup(buffer);
}

extern "C" char *serialise_animation(void *data, int)
{
    return mlt_animation_serialize(static_cast<mlt_animation>(data));
}

// Sets the cached text to a copy of text, keeping the other forms.
void cache_text(mlt_property self, const char *text)
{
    free(self->prop_string);
    self->prop_string = duplicate(text);
    self->types |= type_string;
}

// Builds the text form of the value, or null when it has none.
char *make_text(mlt_property self)
{
    char buffer[number_buffer_size];
    if (self->types & type_int)
        snprintf(buffer, sizeof(buffer), "%d", self->prop_int);
    else if (self->types & type_double)
        snprintf(buffer, sizeof(buffer), "%g", self->prop_double);
    else if (self->types & type_position)
        snprintf(buffer, sizeof(buffer), "%" PRId64, self->prop_position);
    else if (self->types & type_int64)
        snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(self->prop_int64));
    else if ((self->types & type_data) && self->serialiser)
        return self->serialiser(self->data, self->length);
    else
        return nullptr;
    return strdup(buffer);
}

// ---- Value replacement -----------------------------------------------------------------------

void clear(mlt_property self)
{
    if ((self->types & type_data) && self->destructor)
        self->destructor(self->data);
    free(self->prop_string);
    mlt_animation_close(self->animation);
    free(self->anim_string);
    self->types = 0;
    self->prop_int = 0;
    self->prop_position = 0;
    self->prop_double = 0.0;
    self->prop_int64 = 0;
    self->prop_string = nullptr;
    self->data = nullptr;
    self->length = 0;
    self->destructor = nullptr;
    self->serialiser = nullptr;
    self->animation = nullptr;
    self->anim_string = nullptr;
}

bool has_text(mlt_property self)
{
    return (self->types & type_string) && self->prop_string;
}

const mlt_rect *held_rect(mlt_property self)
{
    return (self->types & type_rect) && self->data ? static_cast<const mlt_rect *>(self->data) : nullptr;
}

void store_rect_copy(mlt_property self, const mlt_rect &rect, mlt_serialiser serialiser)
{
    void *copy = malloc(sizeof(mlt_rect));
    if (!copy)
        return;
    memcpy(copy, &rect, sizeof(mlt_rect));
    self->types = type_rect | type_data;
    self->data = copy;
    self->length = static_cast<int>(sizeof(mlt_rect));
    self->destructor = free;
    self->serialiser = serialiser;
}

// ---- Animation -------------------------------------------------------------------------------

// Makes the animation the cell's value: its text form becomes the serialised keyframe string.
void hold_animation_as_data(mlt_property self, mlt_animation animation)
{
    self->animation = nullptr; // survives the clearing below
    clear(self);
    self->animation = animation;
    self->types = type_data;
    self->data = animation;
    self->serialiser = serialise_animation;
}

// Brings the animation up to date with the cell's text, creating it on first use.
void refresh_animation(mlt_property self, mlt_profile profile, void *locale, mlt_position length)
{
    if (self->animation) {
        if (self->prop_string)
            mlt_animation_refresh(self->animation, self->prop_string, length);
        return;
    }
    mlt_animation animation = mlt_animation_new();
    if (self->prop_string) {
        self->animation = animation;
        mlt_animation_parse(animation, self->prop_string, length, profile, locale);
    } else {
        hold_animation_as_data(self, animation);
        mlt_animation_set_length(animation, length);
    }
}

// Fills temp with the animated value at position; false when the cell is not animatable.
bool animated_value(mlt_property self, mlt_property temp, mlt_profile profile, void *locale,
                    mlt_position position, mlt_position length)
{
    if (!self->animation && !self->prop_string)
        return false;
    refresh_animation(self, profile, locale, length);
    mlt_animation_item_s item{0, 0, temp, mlt_keyframe_discrete};
    mlt_animation_get_item(self->animation, &item, position);
    return true;
}

// Reads the value at position through read: from a temporary cell (starting with the given type
// bits) that receives the animated value, or from the cell itself when it is not animatable.
template <typename Read>
auto animated_read(mlt_property self, mlt_profile profile, void *locale, mlt_position position,
                   mlt_position length, int temp_types, Read read)
{
    CellLock lock(self);
    mlt_property temp = mlt_property_init();
    if (!temp)
        return read(self);
    temp->types = temp_types;
    const auto result = animated_value(self, temp, profile, locale, position, length) ? read(temp) : read(self);
    mlt_property_close(temp);
    return result;
}

// Inserts the value held by temp as a keyframe and releases temp.
int insert_keyframe(mlt_property self, mlt_property temp, mlt_profile profile, void *locale,
                    mlt_position position, mlt_position length, mlt_keyframe_type keyframe_type)
{
    if (!temp)
        return 1;
    int result;
    {
        CellLock lock(self);
        refresh_animation(self, profile, locale, length);
        mlt_animation_item_s item{1, position, temp, keyframe_type};
        result = mlt_animation_insert(self->animation, &item);
        mlt_animation_interpolate(self->animation);
        // Any text held now predates the new keyframe; the text form is serialised afresh
        // from the keyframes on the next read.
        hold_animation_as_data(self, self->animation);
    }
    mlt_property_close(temp);
    return result;
}

} // namespace

extern "C" {

mlt_property mlt_property_init(void)
{
    mlt_property self = static_cast<mlt_property>(calloc(1, sizeof(mlt_property_s)));
    if (self && pthread_mutex_init(&self->mutex, nullptr) != 0) {
        free(self);
        return nullptr;
    }
    return self;
}

void mlt_property_close(mlt_property self)
{
    if (!self)
        return;
    clear(self);
    pthread_mutex_destroy(&self->mutex);
    free(self);
}

// ---- Setters ---------------------------------------------------------------------------------

int mlt_property_set_int_nolock(mlt_property self, int value)
{
    clear(self);
    self->types = type_int;
    self->prop_int = value;
    return 0;
}

int mlt_property_set_int(mlt_property self, int value)
{
    CellLock lock(self);
    return mlt_property_set_int_nolock(self, value);
}

int mlt_property_set_double_nolock(mlt_property self, double value)
{
    clear(self);
    self->types = type_double;
    self->prop_double = value;
    return 0;
}

int mlt_property_set_double(mlt_property self, double value)
{
    CellLock lock(self);
    return mlt_property_set_double_nolock(self, value);
}

int mlt_property_set_position(mlt_property self, mlt_position value)
{
    CellLock lock(self);
    clear(self);
    self->types = type_position;
    self->prop_position = value;
    return 0;
}

int mlt_property_set_int64(mlt_property self, int64_t value)
{
    CellLock lock(self);
    clear(self);
    self->types = type_int64;
    self->prop_int64 = value;
    return 0;
}

int mlt_property_set_rect_nolock(mlt_property self, mlt_rect value)
{
    clear(self);
    store_rect_copy(self, value, serialise_rect);
    return 0;
}

int mlt_property_set_rect(mlt_property self, mlt_rect value)
{
    CellLock lock(self);
    return mlt_property_set_rect_nolock(self, value);
}

int mlt_property_set_data(mlt_property self, void *value, int length, mlt_destructor destructor,
                          mlt_serialiser serialiser)
{
    CellLock lock(self);
    // Handing the cell the item it already holds must not destroy that item.
    if ((self->types & type_data) && self->data == value)
        self->destructor = nullptr;
    clear(self);
    self->types = type_data;
    self->data = value;
    self->length = length;
    self->destructor = destructor;
    self->serialiser = serialiser;
    return 0;
}

int mlt_property_set_string_nolock(mlt_property self, const char *value)
{
    if (value && value == self->prop_string) {
        // The cell's own text: keep it and drop every other form (running a data destructor).
        char *own = self->prop_string;
        self->prop_string = nullptr;
        clear(self);
        self->prop_string = own;
    } else {
        clear(self);
        self->prop_string = duplicate(value);
    }
    self->types = type_string;
    return self->prop_string == nullptr;
}

int mlt_property_set_string(mlt_property self, const char *value)
{
    CellLock lock(self);
    return mlt_property_set_string_nolock(self, value);
}

// ---- Getters ---------------------------------------------------------------------------------

int mlt_property_get_int_nolock(mlt_property self, mlt_profile profile)
{
    if (self->types & type_int)
        return self->prop_int;
    if (self->types & type_double)
        return truncate_to_int(self->prop_double);
    if (self->types & type_position)
        return low_32_bits(self->prop_position);
    if (self->types & type_int64)
        return low_32_bits(self->prop_int64);
    if (const mlt_rect *rect = held_rect(self))
        return truncate_to_int(rect->x);
    if (has_text(self))
        return low_32_bits(parse_integer(self->prop_string, profile));
    return 0;
}

int mlt_property_get_int(mlt_property self, mlt_profile profile, void *)
{
    CellLock lock(self);
    return mlt_property_get_int_nolock(self, profile);
}

double mlt_property_get_double_nolock(mlt_property self, mlt_profile profile)
{
    if (self->types & type_double)
        return self->prop_double;
    if (self->types & type_int)
        return self->prop_int;
    if (self->types & type_position)
        return static_cast<double>(self->prop_position);
    if (self->types & type_int64)
        return static_cast<double>(self->prop_int64);
    if (const mlt_rect *rect = held_rect(self))
        return rect->x;
    if (has_text(self))
        return parse_double(self->prop_string, profile);
    return 0.0;
}

double mlt_property_get_double(mlt_property self, mlt_profile profile, void *)
{
    CellLock lock(self);
    return mlt_property_get_double_nolock(self, profile);
}

mlt_position mlt_property_get_position(mlt_property self, mlt_profile profile, void *)
{
    CellLock lock(self);
    if (self->types & type_position)
        return self->prop_position;
    if (self->types & type_int)
        return self->prop_int;
    if (self->types & type_double)
        return mlt::internal::truncTicks(self->prop_double);
    if (self->types & type_int64)
        return self->prop_int64;
    if (const mlt_rect *rect = held_rect(self))
        return mlt::internal::truncTicks(rect->x);
    if (has_text(self))
        return parse_integer(self->prop_string, profile);
    return 0;
}

int64_t mlt_property_get_int64(mlt_property self)
{
    CellLock lock(self);
    if (self->types & type_int64)
        return self->prop_int64;
    if (self->types & type_int)
        return self->prop_int;
    if (self->types & type_double)
        return mlt::internal::truncTicks(self->prop_double);
    if (self->types & type_position)
        return self->prop_position;
    if (const mlt_rect *rect = held_rect(self))
        return mlt::internal::truncTicks(rect->x);
    if (has_text(self))
        return parse_int64(self->prop_string);
    return 0;
}

char *mlt_property_get_string_l_nolock(mlt_property self, void *)
{
    if (self->types & type_string)
        return self->prop_string;
    char *text = make_text(self);
    if (!text)
        return nullptr;
    free(self->prop_string);
    self->prop_string = text;
    self->types |= type_string;
    return text;
}

char *mlt_property_get_string_l(mlt_property self, void *locale)
{
    CellLock lock(self);
    return mlt_property_get_string_l_nolock(self, locale);
}

char *mlt_property_get_string_nolock(mlt_property self)
{
    return mlt_property_get_string_l_nolock(self, nullptr);
}

char *mlt_property_get_string(mlt_property self)
{
    return mlt_property_get_string_l(self, nullptr);
}

mlt_rect mlt_property_get_rect_nolock(mlt_property self)
{
    if (self->types & type_double)
        return rect_from_number(self->prop_double);
    if (self->types & type_int)
        return rect_from_number(self->prop_int);
    if (self->types & type_position)
        return rect_from_number(static_cast<double>(self->prop_position));
    if (self->types & type_int64)
        return rect_from_number(static_cast<double>(self->prop_int64));
    if (const mlt_rect *rect = held_rect(self))
        return *rect;
    if (has_text(self))
        return parse_rect(self->prop_string);
    return unset_rect();
}

mlt_rect mlt_property_get_rect(mlt_property self)
{
    CellLock lock(self);
    return mlt_property_get_rect_nolock(self);
}

void *mlt_property_get_data(mlt_property self, int *length)
{
    if (length)
        *length = self->length;
    return self->data;
}

// ---- Time text -------------------------------------------------------------------------------

} // extern "C"

namespace {

// Whole seconds, minutes and hours of a frame count, and what is left below a second.
struct TimeParts
{
    int64_t hours, minutes;
    int64_t below_minute; // frames after the whole minutes
};

TimeParts split_frames(int64_t frames, double fps)
{
    TimeParts parts;
    const double n = static_cast<double>(frames);
    parts.hours = mlt::internal::truncTicks(n / (3600.0 * fps));
    const double rest = static_cast<double>(mlt::internal::truncTicks(n - parts.hours * 3600.0 * fps));
    parts.minutes = mlt::internal::truncTicks(rest / (60.0 * fps));
    parts.below_minute = mlt::internal::truncTicks(rest - parts.minutes * 60.0 * fps);
    return parts;
}

void format_clock(char *buffer, size_t size, int64_t frames, double fps)
{
    const TimeParts parts = split_frames(frames, fps);
    snprintf(buffer, size, "%02lld:%02lld:%06.3f", static_cast<long long>(parts.hours),
             static_cast<long long>(parts.minutes), static_cast<double>(parts.below_minute) / fps);
}

// Drop-frame counting skips two frame numbers every minute except each tenth minute.
int64_t add_dropped_frames(int64_t frames)
{
    for (int64_t m = drop_frame_step; m <= frames; m += drop_frame_step) {
        if (m % drop_frame_kept_step != 0)
            frames = frames <= std::numeric_limits<int64_t>::max() - 2 ? frames + 2 : frames;
        if (m > std::numeric_limits<int64_t>::max() - drop_frame_step)
            break;
    }
    return frames;
}

void format_timecode(char *buffer, size_t size, int64_t frames, double fps)
{
    char separator = ':';
    if (fps == drop_frame_fps) {
        frames = add_dropped_frames(frames);
        separator = ';';
        fps = 30.0;
    }
    const TimeParts parts = split_frames(frames, fps);
    const int64_t seconds = mlt::internal::truncTicks(static_cast<double>(parts.below_minute) / fps);
    const int64_t rest = mlt::internal::truncTicks(static_cast<double>(parts.below_minute) - seconds * fps);
    snprintf(buffer, size, "%02lld:%02lld:%02lld%c%02lld", static_cast<long long>(parts.hours),
             static_cast<long long>(parts.minutes), static_cast<long long>(seconds), separator,
             static_cast<long long>(rest));
}

// The value as a whole count of frames, or false when the cell holds no number.
bool frame_count(mlt_property self, int64_t *frames)
{
    if (self->types & type_int)
        *frames = self->prop_int;
    else if (self->types & type_position)
        *frames = self->prop_position;
    else if (self->types & type_double)
        *frames = mlt::internal::truncTicks(self->prop_double);
    else if (self->types & type_int64)
        *frames = self->prop_int64;
    else
        return false;
    return true;
}

} // namespace

extern "C" {

char *mlt_property_get_time(mlt_property self, mlt_time_format format, mlt_profile profile, void *locale)
{
    CellLock lock(self);
    if (format == mlt_time_frames)
        return mlt_property_get_string_l_nolock(self, locale);

    // Text that is the value itself is read first (time text included). Text cached from a
    // number is not: without a frame rate a cached clock text would read back as 0.
    if (self->prop_string && !(self->types & numeric_types)) {
        const int value = low_32_bits(parse_integer(self->prop_string, profile));
        mlt_property_set_int_nolock(self, value);
    }
    int64_t frames = 0;
    if (!frame_count(self, &frames))
        return self->prop_string;

    double fps = profile_fps(profile);
    if (fps <= 0.0)
        fps = fallback_time_fps;
    char buffer[time_buffer_size];
    if (format == mlt_time_clock)
        format_clock(buffer, sizeof(buffer), frames, fps);
    else
        format_timecode(buffer, sizeof(buffer), frames, fps);
    cache_text(self, buffer);
    return self->prop_string;
}

// ---- Passing values --------------------------------------------------------------------------

void mlt_property_pass_nolock(mlt_property self, mlt_property that)
{
    if (self == that)
        return;
    clear(self);
    int numeric = 0;
    if (that->types & type_int64) {
        numeric = type_int64;
        self->prop_int64 = that->prop_int64;
    } else if (that->types & type_int) {
        numeric = type_int;
        self->prop_int = that->prop_int;
    } else if (that->types & type_double) {
        numeric = type_double;
        self->prop_double = that->prop_double;
    } else if (that->types & type_position) {
        numeric = type_position;
        self->prop_position = that->prop_position;
    }
    self->types = numeric;

    if (that->types & type_string) {
        self->types = numeric | type_string;
        self->prop_string = duplicate(that->prop_string);
    } else if (const mlt_rect *rect = held_rect(that)) {
        clear(self);
        store_rect_copy(self, *rect, that->serialiser);
    } else if ((that->types & type_data) && that->serialiser) {
        self->types = numeric | type_string;
        self->prop_string = that->serialiser(that->data, that->length);
    }
}

void mlt_property_pass(mlt_property self, mlt_property that)
{
    if (self == that)
        return;
    CellLock source_lock(that);
    CellLock destination_lock(self);
    mlt_property_pass_nolock(self, that);
}

// ---- Animation -------------------------------------------------------------------------------

int mlt_property_animatable(mlt_property self)
{
    return self->animation || self->prop_string;
}

mlt_animation mlt_property_get_animation(mlt_property self)
{
    return self->animation;
}

int mlt_property_anim_get_int(mlt_property self, mlt_profile profile, void *locale, mlt_position position,
                              mlt_position length)
{
    return animated_read(self, profile, locale, position, length, 0,
                         [profile](mlt_property cell) { return mlt_property_get_int_nolock(cell, profile); });
}

double mlt_property_anim_get_double(mlt_property self, mlt_profile profile, void *locale,
                                    mlt_position position, mlt_position length)
{
    return animated_read(self, profile, locale, position, length, 0,
                         [profile](mlt_property cell) { return mlt_property_get_double_nolock(cell, profile); });
}

mlt_rect mlt_property_anim_get_rect(mlt_property self, mlt_profile profile, void *locale,
                                    mlt_position position, mlt_position length)
{
    // The rectangle bit on the temporary cell makes keyframes interpolate as rectangles.
    return animated_read(self, profile, locale, position, length, type_rect,
                         [](mlt_property cell) { return mlt_property_get_rect_nolock(cell); });
}

char *mlt_property_anim_get_string(mlt_property self, mlt_profile profile, void *locale,
                                   mlt_position position, mlt_position length)
{
    CellLock lock(self);
    mlt_property temp = mlt_property_init();
    if (!temp || !animated_value(self, temp, profile, locale, position, length)) {
        mlt_property_close(temp);
        return mlt_property_get_string_l_nolock(self, locale);
    }
    free(self->anim_string);
    self->anim_string = duplicate(mlt_property_get_string_l_nolock(temp, locale));
    mlt_property_close(temp);
    return self->anim_string;
}

int mlt_property_anim_set_int(mlt_property self, int value, mlt_profile profile, void *locale,
                              mlt_position position, mlt_position length, mlt_keyframe_type keyframe_type)
{
    mlt_property temp = mlt_property_init();
    if (temp)
        mlt_property_set_int(temp, value);
    return insert_keyframe(self, temp, profile, locale, position, length, keyframe_type);
}

int mlt_property_anim_set_double(mlt_property self, double value, mlt_profile profile, void *locale,
                                 mlt_position position, mlt_position length, mlt_keyframe_type keyframe_type)
{
    mlt_property temp = mlt_property_init();
    if (temp)
        mlt_property_set_double(temp, value);
    return insert_keyframe(self, temp, profile, locale, position, length, keyframe_type);
}

int mlt_property_anim_set_string(mlt_property self, const char *value, mlt_profile profile, void *locale,
                                 mlt_position position, mlt_position length)
{
    mlt_property temp = mlt_property_init();
    if (temp)
        mlt_property_set_string(temp, value);
    return insert_keyframe(self, temp, profile, locale, position, length, mlt_keyframe_discrete);
}

int mlt_property_anim_set_rect(mlt_property self, mlt_rect value, mlt_profile profile, void *locale,
                               mlt_position position, mlt_position length, mlt_keyframe_type keyframe_type)
{
    mlt_property temp = mlt_property_init();
    if (temp)
        mlt_property_set_rect(temp, value);
    return insert_keyframe(self, temp, profile, locale, position, length, keyframe_type);
}

} // extern "C"

// ---- Interpolation between keyframes ---------------------------------------------------------

namespace {

// A value that interpolation can blend: a number, a rectangle or text starting with a number.
bool is_numeric(mlt_property cell)
{
    if (!cell)
        return false;
    if ((cell->types & numeric_types) || held_rect(cell))
        return true;
    if (!has_text(cell))
        return false;
    char *end = nullptr;
    strtod(cell->prop_string, &end);
    return end != cell->prop_string;
}

bool can_blend(mlt_property points[])
{
    return is_numeric(points[1]) && is_numeric(points[2]);
}

// Writes blend(y0, y1, y2, y3) into self: per component (opacity included) when self holds the
// rectangle form, else as a double. A missing outer point counts 0.
template <typename Blend>
void blend_points(mlt_property self, mlt_property points[], mlt_profile profile, Blend blend)
{
    if (self->types & type_rect) {
        mlt_rect r[4];
        for (int i = 0; i < 4; ++i)
            r[i] = points[i] ? mlt_property_get_rect_nolock(points[i]) : mlt_rect{0.0, 0.0, 0.0, 0.0, 0.0};
        const mlt_rect result{blend(r[0].x, r[1].x, r[2].x, r[3].x), blend(r[0].y, r[1].y, r[2].y, r[3].y),
                              blend(r[0].w, r[1].w, r[2].w, r[3].w), blend(r[0].h, r[1].h, r[2].h, r[3].h),
                              blend(r[0].o, r[1].o, r[2].o, r[3].o)};
        mlt_property_set_rect_nolock(self, result);
    } else {
        double y[4];
        for (int i = 0; i < 4; ++i)
            y[i] = points[i] ? mlt_property_get_double_nolock(points[i], profile) : 0.0;
        mlt_property_set_double_nolock(self, blend(y[0], y[1], y[2], y[3]));
    }
}

double catmull_rom(double y0, double y1, double y2, double y3, double t)
{
    return y1 + (0.5 * y2 - 0.5 * y0) * t + (y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3) * t * t +
           (-0.5 * y0 + 1.5 * y1 - 1.5 * y2 + 0.5 * y3) * t * t * t;
}

// Spherical interpolation of (x, y, w, h) taken as a quaternion; the result is normalised.
mlt_rect slerp_rect(const mlt_rect &from, const mlt_rect &to, double t, bool shorter_arc)
{
    double q1[4] = {from.x, from.y, from.w, from.h};
    double q2[4] = {to.x, to.y, to.w, to.h};
    double dot = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
    if (shorter_arc && dot < 0.0) {
        for (double &component : q2)
            component = -component;
        dot = -dot;
    }
    double weight1 = 1.0 - t, weight2 = t;
    if (std::fabs(dot) < 0.999) {
        const double theta = std::atan2(std::sqrt(1.0 - dot * dot), dot);
        weight1 = std::sin((1.0 - t) * theta) / std::sin(theta);
        weight2 = std::sin(t * theta) / std::sin(theta);
    }
    double q[4];
    double norm = 0.0;
    for (int i = 0; i < 4; ++i) {
        q[i] = q1[i] * weight1 + q2[i] * weight2;
        norm += q[i] * q[i];
    }
    norm = std::sqrt(norm);
    if (norm > 0.0)
        for (double &component : q)
            component /= norm;
    return mlt_rect{q[0], q[1], q[2], q[3], 0.0};
}

// Monotone cubic Hermite value between (f1, y1) and (f2, y2); the outer points shape the tangents.
double monotone_hermite(const double f[4], const double y[4], double position)
{
    const double span = f[2] - f[1];
    const double t = (position - f[1]) / span;
    const double delta = (y[2] - y[1]) / span;
    double m1 = 0.0, m2 = 0.0;
    if (delta != 0.0) {
        const double s0 = f[1] != f[0] ? (y[1] - y[0]) / (f[1] - f[0]) : 0.0;
        const double s3 = f[3] != f[2] ? (y[3] - y[2]) / (f[3] - f[2]) : 0.0;
        // A neighbour sloping the other way marks a local extremum: its tangent stays flat.
        m1 = s0 * delta > 0.0 ? (s0 + delta) / 2.0 : 0.0;
        m2 = s3 * delta > 0.0 ? (s3 + delta) / 2.0 : 0.0;
        const double alpha = m1 / delta, beta = m2 / delta;
        const double magnitude = alpha * alpha + beta * beta;
        if (magnitude > 9.0) {
            const double scale = 3.0 / std::sqrt(magnitude);
            m1 *= scale;
            m2 *= scale;
        }
    }
    const double t2 = t * t, t3 = t2 * t;
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    const double h10 = t3 - 2.0 * t2 + t;
    const double h01 = 3.0 * t2 - 2.0 * t3;
    const double h11 = t3 - t2;
    return h00 * y[1] + h10 * span * m1 + h01 * y[2] + h11 * span * m2;
}

} // namespace

extern "C" {

int mlt_property_interpolate(mlt_property self, mlt_property points[], mlt_profile profile, void *,
                             mlt_keyframe_type keyframe_type, double progress)
{
    const bool slerp = keyframe_type >= mlt_keyframe_slerp && keyframe_type <= mlt_keyframe_slerp_36;
    if (slerp && (self->types & type_rect)) {
        const mlt_rect result = slerp_rect(mlt_property_get_rect_nolock(points[1]),
                                           mlt_property_get_rect_nolock(points[2]), progress,
                                           keyframe_type == mlt_keyframe_slerp_short);
        return mlt_property_set_rect_nolock(self, result);
    }
    if (keyframe_type == mlt_keyframe_discrete || !can_blend(points)) {
        mlt_property_pass_nolock(self, points[1]);
        return 0;
    }
    if (keyframe_type == mlt_keyframe_smooth) {
        blend_points(self, points, profile,
                     [progress](double y0, double y1, double y2, double y3) {
                         return catmull_rom(y0, y1, y2, y3, progress);
                     });
        return 0;
    }
    const double eased = mlt_ease_interpolation(keyframe_type, progress);
    blend_points(self, points, profile,
                 [eased](double, double y1, double y2, double) { return y1 + eased * (y2 - y1); });
    return 0;
}

int mlt_property_hermite_interpolate(mlt_property self, mlt_property points[], mlt_position positions[],
                                     mlt_position position, mlt_profile profile, void *)
{
    if (positions[2] <= positions[1] || !can_blend(points)) {
        mlt_property_pass_nolock(self, points[1]);
        return 0;
    }
    const double f[4] = {static_cast<double>(positions[0]), static_cast<double>(positions[1]),
                         static_cast<double>(positions[2]), static_cast<double>(positions[3])};
    const double at = static_cast<double>(position);
    blend_points(self, points, profile, [&f, at](double y0, double y1, double y2, double y3) {
        const double y[4] = {y0, y1, y2, y3};
        return monotone_hermite(f, y, at);
    });
    return 0;
}

int mlt_property_linear_ease_in_out_interpolate(mlt_property self, mlt_property points[], mlt_position start,
                                                mlt_position end, mlt_position position, mlt_profile profile,
                                                void *, mlt_keyframe_type keyframe_type)
{
    if (keyframe_type != mlt_keyframe_linear_eased_ends || end <= start || !can_blend(points)) {
        mlt_property_pass_nolock(self, points[1]);
        return 0;
    }
    const double ticks_per_second =
        profile && profile->frame_rate_num != 0 ? profile->frame_rate_num : MLT_TICKS_PER_SECOND;
    const double span = static_cast<double>(end) - static_cast<double>(start);
    const double seconds = span / ticks_per_second;
    const double progress = (static_cast<double>(position) - static_cast<double>(start)) / span;
    const double eased = mlt_ease_linear_eased_ends(progress, seconds);
    blend_points(self, points, profile,
                 [eased](double, double y1, double y2, double) { return y1 + eased * (y2 - y1); });
    return 0;
}

} // extern "C"
