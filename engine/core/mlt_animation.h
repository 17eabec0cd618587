/*
 * mlt_animation.h -- keyframe animations of property values.
 *
 * An animation is parsed from a keyframe string such as "0=0;100|=10" and answers the
 * value at any position by interpolating between the keyframes around it. Positions are
 * ticks relative to the start of the object owning the property. An animation has no lock
 * of its own: it is used under the lock of the value cell that owns it.
 */
#ifndef MLT_ANIMATION_H
#define MLT_ANIMATION_H

#include "mlt_types.h"
#include "mlt_ease.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One keyframe, or the value computed for a position between or outside keyframes. */
struct mlt_animation_item_s
{
    int is_key;                      /* 1 for a keyframe, 0 for a computed value */
    mlt_position position;           /* where the item lies */
    mlt_property property;           /* the value; the caller supplies it for lookups */
    mlt_keyframe_type keyframe_type; /* how to interpolate towards the next keyframe */
};

extern mlt_animation mlt_animation_new(void);
extern int mlt_animation_parse(mlt_animation self, const char *data, mlt_position length, mlt_profile profile,
                               void *locale);
extern int mlt_animation_refresh(mlt_animation self, const char *data, mlt_position length);
/* Returns 1 for null or empty text; the caller resets is_key and position before each call. */
extern int mlt_animation_parse_item(mlt_animation self, mlt_animation_item item, const char *data);
extern int mlt_animation_insert(mlt_animation self, mlt_animation_item item);
extern int mlt_animation_insert_v0(mlt_animation self, mlt_animation_item item);
/* Returns 0 when a keyframe at exactly that position was removed, 1 when there is none. */
extern int mlt_animation_remove(mlt_animation self, mlt_position position);
/* Returns 1 when the animation has no keyframes. */
extern int mlt_animation_get_item(mlt_animation self, mlt_animation_item item, mlt_position position);
extern int mlt_animation_next_key(mlt_animation self, mlt_animation_item item, mlt_position position);
extern int mlt_animation_prev_key(mlt_animation self, mlt_animation_item item, mlt_position position);
extern int mlt_animation_interpolate(mlt_animation self);
extern mlt_position mlt_animation_get_length(mlt_animation self);
extern void mlt_animation_set_length(mlt_animation self, mlt_position length);
/* Both return newly allocated text that the caller frees. */
extern char *mlt_animation_serialize_cut(mlt_animation self, mlt_position in, mlt_position out);
extern char *mlt_animation_serialize(mlt_animation self);
extern void mlt_animation_close(mlt_animation self);

#ifdef __cplusplus
}
#endif

#endif
