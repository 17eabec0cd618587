/*
 * mlt_profile.h -- the profile: picture, frame rate, colour and audio format of a composition,
 * and the conversions between positions (ticks of 1/30000 s), frames and seconds.
 */
#ifndef MLT_PROFILE_H
#define MLT_PROFILE_H

#include "mlt_types.h"
#include "mlt_properties.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Packed colour descriptions (primaries in bits 0-7, transfer in 8-15, matrix in 16-23). */
#define MLT_COLORSPACE_BT709 65793     /* 0x010101: BT.709 primaries, transfer and matrix */
#define MLT_COLORSPACE_BT2020_HLG 594441 /* 0x091209: BT.2020 primaries, HLG, BT.2020 NCL matrix */

/* The profile is a property bag: the bag comes first, so a profile pointer is a bag pointer. */
struct mlt_profile_s
{
    struct mlt_properties_s parent;
    char *description;      /* owned */
    int is_explicit;
    int width;
    int height;
    int frame_rate_num;     /* 30000: the tick rate */
    int frame_rate_den;     /* ticks per frame when frame_rate_num is 30000 */
    int frame_explicit;     /* the rate was given as an explicit fraction */
    int progressive;
    int sample_aspect_num;
    int sample_aspect_den;
    int display_aspect_num;
    int display_aspect_den;
    int colorspace;
    int color_depth;
    int audio_format;       /* an mlt_audio_format */
    int frequency;
    int channels;
    int is_preview;         /* 1 while a preview consumer renders, 0 for export and stills */
    int fill_level;         /* depth of the consumer queue, written by frame delivery */
};

mlt_profile mlt_profile_new(void);
mlt_profile mlt_profile_init(const char *name);
mlt_profile mlt_profile_select(const char *name);
mlt_profile mlt_profile_load_file(const char *file);
mlt_profile mlt_profile_load_properties(mlt_properties properties);
mlt_profile mlt_profile_load_string(const char *string);
mlt_properties mlt_profile_list(void);
mlt_profile mlt_profile_clone(mlt_profile profile);
/* Fills the profile from the media properties of the producer's first frame ("automatic"). */
void mlt_profile_from_producer(mlt_profile profile, mlt_producer producer);
mlt_properties mlt_profile_properties(mlt_profile profile);
void mlt_profile_close(mlt_profile profile);

double mlt_profile_fps(mlt_profile profile);
double mlt_profile_speed(mlt_profile profile);
double mlt_profile_sar(mlt_profile profile);
double mlt_profile_dar(mlt_profile profile);
void mlt_profile_set_frame_rate(mlt_profile profile, int num, int den);
void mlt_profile_set_fps(mlt_profile profile, double fps);

double mlt_profile_time_for_position(mlt_profile profile, mlt_position position);
double mlt_profile_frame_for_position(mlt_profile profile, mlt_position position);
mlt_position mlt_profile_position_for_frame(mlt_profile profile, double frame);
mlt_position mlt_profile_position_for_time(mlt_profile profile, double seconds);
mlt_position mlt_profile_frame_position_for_time(mlt_profile profile, double seconds);

#ifdef __cplusplus
}
#endif

#endif
