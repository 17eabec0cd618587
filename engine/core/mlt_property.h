/*
 * mlt_property.h -- the value cell behind every named value of the engine.
 *
 * A cell holds one value at a time (integer, 64-bit integer, double, position, text,
 * rectangle or an opaque data item) and converts it on demand into the other forms.
 * A cell may also carry a keyframe animation; the anim_ functions read and write it.
 *
 * Every function locks the cell for its whole duration except mlt_property_close,
 * mlt_property_get_data, mlt_property_animatable and mlt_property_get_animation; the
 * _nolock forms expect the caller to hold the cell's lock already.
 *
 * The locale arguments take a numeric locale as an opaque pointer. No property bag holds
 * one, so it is always null and numbers use the process's current numeric locale.
 */
#ifndef MLT_PROPERTY_H
#define MLT_PROPERTY_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern mlt_property mlt_property_init(void);
extern void mlt_property_close(mlt_property self);

/* Setters: each replaces the whole value and returns 0. */
extern int mlt_property_set_int(mlt_property self, int value);
extern int mlt_property_set_int_nolock(mlt_property self, int value);
extern int mlt_property_set_double(mlt_property self, double value);
extern int mlt_property_set_double_nolock(mlt_property self, double value);
extern int mlt_property_set_position(mlt_property self, mlt_position value);
extern int mlt_property_set_int64(mlt_property self, int64_t value);
extern int mlt_property_set_rect(mlt_property self, mlt_rect value);
extern int mlt_property_set_rect_nolock(mlt_property self, mlt_rect value);
extern int mlt_property_set_data(mlt_property self, void *value, int length, mlt_destructor destructor,
                                 mlt_serialiser serialiser);
/* Returns 1 when the cell's text is null afterwards, else 0. */
extern int mlt_property_set_string(mlt_property self, const char *value);
extern int mlt_property_set_string_nolock(mlt_property self, const char *value);

/* Getters; profile may be null (no time text is understood then). */
extern int mlt_property_get_int(mlt_property self, mlt_profile profile, void *locale);
extern int mlt_property_get_int_nolock(mlt_property self, mlt_profile profile);
extern double mlt_property_get_double(mlt_property self, mlt_profile profile, void *locale);
extern double mlt_property_get_double_nolock(mlt_property self, mlt_profile profile);
extern mlt_position mlt_property_get_position(mlt_property self, mlt_profile profile, void *locale);
extern int64_t mlt_property_get_int64(mlt_property self);
/* The returned text belongs to the cell and lives until its value next changes. */
extern char *mlt_property_get_string(mlt_property self);
extern char *mlt_property_get_string_nolock(mlt_property self);
extern char *mlt_property_get_string_l(mlt_property self, void *locale);
extern char *mlt_property_get_string_l_nolock(mlt_property self, void *locale);
extern mlt_rect mlt_property_get_rect(mlt_property self);
extern mlt_rect mlt_property_get_rect_nolock(mlt_property self);
/* No lock and no type check; length is stored when the pointer is given. */
extern void *mlt_property_get_data(mlt_property self, int *length);
extern char *mlt_property_get_time(mlt_property self, mlt_time_format format, mlt_profile profile, void *locale);

/* Copies the value of that into self; the lock of that is taken before the lock of self. */
extern void mlt_property_pass(mlt_property self, mlt_property that);
extern void mlt_property_pass_nolock(mlt_property self, mlt_property that);

/* Keyframe animation of the cell; position and length are in ticks. */
extern int mlt_property_animatable(mlt_property self);
extern mlt_animation mlt_property_get_animation(mlt_property self);
extern int mlt_property_anim_get_int(mlt_property self, mlt_profile profile, void *locale, mlt_position position,
                                     mlt_position length);
extern double mlt_property_anim_get_double(mlt_property self, mlt_profile profile, void *locale,
                                           mlt_position position, mlt_position length);
extern char *mlt_property_anim_get_string(mlt_property self, mlt_profile profile, void *locale,
                                          mlt_position position, mlt_position length);
extern mlt_rect mlt_property_anim_get_rect(mlt_property self, mlt_profile profile, void *locale,
                                           mlt_position position, mlt_position length);
extern int mlt_property_anim_set_int(mlt_property self, int value, mlt_profile profile, void *locale,
                                     mlt_position position, mlt_position length, mlt_keyframe_type keyframe_type);
extern int mlt_property_anim_set_double(mlt_property self, double value, mlt_profile profile, void *locale,
                                        mlt_position position, mlt_position length,
                                        mlt_keyframe_type keyframe_type);
extern int mlt_property_anim_set_string(mlt_property self, const char *value, mlt_profile profile, void *locale,
                                        mlt_position position, mlt_position length);
extern int mlt_property_anim_set_rect(mlt_property self, mlt_rect value, mlt_profile profile, void *locale,
                                      mlt_position position, mlt_position length, mlt_keyframe_type keyframe_type);

/*
 * Write into self the value between points[1] and points[2]; points[0] is the keyframe
 * before points[1] (or points[1] itself), points[3] the one after points[2] (or points[2]).
 * When self holds the rectangle form, rectangles are interpolated, otherwise numbers.
 * Each returns 0.
 */
extern int mlt_property_interpolate(mlt_property self, mlt_property points[], mlt_profile profile, void *locale,
                                    mlt_keyframe_type keyframe_type, double progress);
extern int mlt_property_hermite_interpolate(mlt_property self, mlt_property points[], mlt_position positions[],
                                            mlt_position position, mlt_profile profile, void *locale);
extern int mlt_property_linear_ease_in_out_interpolate(mlt_property self, mlt_property points[],
                                                       mlt_position start, mlt_position end,
                                                       mlt_position position, mlt_profile profile, void *locale,
                                                       mlt_keyframe_type keyframe_type);

#ifdef __cplusplus
}
#endif

#endif
