/*
 * mlt_types.h -- the value types and object handles shared by every part of the engine.
 *
 * Every engine object is an opaque structure reached through a pointer typedef; the
 * structures themselves are declared by the header of the module that owns them.
 */
#ifndef MLT_TYPES_H
#define MLT_TYPES_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A time position: a count of ticks of 1/30000 second, never a frame index. */
typedef int64_t mlt_position;

#define MLT_TICKS_PER_SECOND 30000

/* x, y, w, h and opacity; a component equal to DBL_MIN is unset. */
typedef struct
{
    double x, y, w, h, o;
} mlt_rect;

/* Bytes in the order r, g, b, a; held in bags as the integer RRGGBBAA. */
typedef struct
{
    uint8_t r, g, b, a;
} mlt_color;

typedef enum
{
    mlt_time_frames = 0, /* a plain frame count */
    mlt_time_clock = 1,  /* HH:MM:SS.mmm */
    mlt_time_smpte_df,   /* HH:MM:SS;FF at 30000/1001, HH:MM:SS:FF otherwise */
    mlt_time_smpte_ndf
} mlt_time_format;

/* How a keyframe interpolates towards the next one; 4 to 33 and 37, 39 are easing curves. */
typedef enum
{
    mlt_keyframe_discrete = 0,
    mlt_keyframe_linear = 1,
    mlt_keyframe_smooth = 2, /* monotone cubic spline through the neighbouring keyframes */
    mlt_keyframe_smooth_loose = 2,
    mlt_keyframe_smooth_natural = 3,
    mlt_keyframe_quadratic_in = 4,
    mlt_keyframe_quadratic_out = 5,
    mlt_keyframe_quadratic_in_out = 6,
    mlt_keyframe_cubic_in = 7,
    mlt_keyframe_cubic_out = 8,
    mlt_keyframe_cubic_in_out = 9,
    mlt_keyframe_quartic_in = 10,
    mlt_keyframe_quartic_out = 11,
    mlt_keyframe_quartic_in_out = 12,
    mlt_keyframe_quintic_in = 13,
    mlt_keyframe_quintic_out = 14,
    mlt_keyframe_quintic_in_out = 15,
    mlt_keyframe_sinusoidal_in = 16,
    mlt_keyframe_sinusoidal_out = 17,
    mlt_keyframe_sinusoidal_in_out = 18,
    mlt_keyframe_circular_in = 19,
    mlt_keyframe_circular_out = 20,
    mlt_keyframe_circular_in_out = 21,
    mlt_keyframe_exponential_in = 22,
    mlt_keyframe_exponential_out = 23,
    mlt_keyframe_exponential_in_out = 24,
    mlt_keyframe_elastic_in = 25,
    mlt_keyframe_elastic_out = 26,
    mlt_keyframe_elastic_in_out = 27,
    mlt_keyframe_back_in = 28,
    mlt_keyframe_back_out = 29,
    mlt_keyframe_back_in_out = 30,
    mlt_keyframe_bounce_in = 31,
    mlt_keyframe_bounce_out = 32,
    mlt_keyframe_bounce_in_out = 33,
    mlt_keyframe_slerp = 34,       /* spherical for rectangles, linear for numbers */
    mlt_keyframe_slerp_short = 35, /* as slerp, along the shorter arc */
    mlt_keyframe_slerp_36 = 36,    /* as slerp */
    mlt_keyframe_cubic_unease = 37,
    mlt_keyframe_linear_eased_ends = 38, /* linear with eased ends of 0.2 seconds */
    mlt_keyframe_smooth_step = 39,       /* and every type above */
    /* A keyframe type is any signed 32-bit value; these bounds give the enumeration that range. */
    mlt_keyframe_type_min = -2147483647 - 1,
    mlt_keyframe_type_max = 2147483647
} mlt_keyframe_type;

/* The kind of a service, as identified from its "mlt_type" and "resource". */
typedef enum
{
    mlt_service_invalid_type = 0,
    mlt_service_unknown_type = 1,
    mlt_service_producer_type = 2,
    mlt_service_tractor_type = 3,
    mlt_service_playlist_type = 4,
    mlt_service_multitrack_type = 5,
    mlt_service_filter_type = 6,
    mlt_service_transition_type = 7,
    mlt_service_consumer_type = 8
} mlt_service_type;

typedef enum
{
    mlt_image_none = 0,
    mlt_image_rgb24 = 1,
    mlt_image_rgb24a = 2,
    mlt_image_yuv422 = 3,
    mlt_image_yuv420p = 4,
    mlt_image_opengl = 5,
    mlt_image_glsl = 6,
    mlt_image_glsl_texture = 7,
    mlt_image_invalid = 8
} mlt_image_format;

typedef enum
{
    mlt_audio_none = 0,
    mlt_audio_s16 = 1,
    mlt_audio_s32 = 2,
    mlt_audio_float = 3,
    mlt_audio_s32le = 4,
    mlt_audio_f32le = 5,
    mlt_audio_u8 = 6
} mlt_audio_format;

/* The four sub-tractors of a drama; the project model uses the same values. */
typedef enum
{
    mlt_drama_tractor_audio = 0,
    mlt_drama_tractor_video = 1,
    mlt_drama_tractor_overlay = 2,
    mlt_drama_tractor_cover = 3
} mlt_drama_tractor_type;

typedef struct mlt_property_s *mlt_property;
typedef struct mlt_properties_s *mlt_properties;
typedef struct mlt_event_struct *mlt_event;
typedef struct mlt_events_struct *mlt_events;
typedef struct mlt_animation_s *mlt_animation;
typedef struct mlt_animation_item_s *mlt_animation_item;
typedef struct mlt_profile_s *mlt_profile;
typedef struct mlt_tokeniser_s *mlt_tokeniser;
typedef struct mlt_deque_s *mlt_deque;
typedef struct mlt_cache_s *mlt_cache;
typedef struct mlt_cache_item_s *mlt_cache_item;
typedef struct mlt_service_s *mlt_service;
typedef struct mlt_frame_s *mlt_frame;
typedef struct mlt_producer_s *mlt_producer;
typedef struct mlt_filter_s *mlt_filter;
typedef struct mlt_transition_s *mlt_transition;
typedef struct mlt_consumer_s *mlt_consumer;
typedef struct mlt_multitrack_s *mlt_multitrack;
typedef struct mlt_field_s *mlt_field;
typedef struct mlt_tractor_s *mlt_tractor;
typedef struct mlt_playlist_s *mlt_playlist;
typedef struct mlt_parallel_s *mlt_parallel;
typedef struct mlt_series_s *mlt_series;
typedef struct mlt_drama_s *mlt_drama;
typedef struct mlt_repository_s *mlt_repository;
typedef struct mlt_slowfast_s *mlt_slowfast;
typedef struct mlt_timesegment_s *mlt_timesegment;
typedef struct mlt_timeremapping_s *mlt_timeremapping;

/* Releases a data item stored in a property cell. */
typedef void (*mlt_destructor)(void *);
/* Returns a newly allocated text form of a data item of the given length. */
typedef char *(*mlt_serialiser)(void *, int length);
/* A listener of an event, called as (owner, service, ...) through the event's transmitter. */
typedef void (*mlt_listener)();
/* Calls a listener of one event with the arguments given to the fire. */
typedef void (*mlt_transmitter)(mlt_listener, mlt_properties owner, mlt_service service, void **args);

#ifdef __cplusplus
}
#endif

#endif
