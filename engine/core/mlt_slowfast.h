/*
 * mlt_slowfast.h -- speed maps: the piecewise-linear correspondence between a source's
 * original time line and the slowfast time line a speed-changed clip occupies.
 *
 * A map is a list of points in increasing order of both positions. From a point up to the
 * next one the original position advances `speed` ticks per tick of the slowfast line; past
 * the last point the last speed carries on. Positions are ticks of 1/30000 s.
 *
 * The map is rebuilt from a speed curve (an animation string of "tick=speed" keyframes whose
 * positions are offsets from the clip's original in point) or from a producer's speed
 * properties. Speeds below 1 are held in steps of 1/32 and speeds above 1 in steps of 1/8.
 * A speed at or below 0 would stop or reverse the clip and divide positions by zero, so such
 * speeds are raised to 1/32 wherever they reach the map, and mlt_slowfast_set_point refuses
 * them.
 *
 * Every operation takes the map's recursive lock except mlt_slowfast_set_frame_rate_den and
 * mlt_slowfast_print.
 */
#ifndef MLT_SLOWFAST_H
#define MLT_SLOWFAST_H

#include "mlt_types.h"

#include <pthread.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One point of a map. Allocated with malloc; release with free. */
typedef struct mlt_slowfast_point_s
{
    double original;
    double slowfast;
    double speed;
} mlt_slowfast_point;

/* An original piece of a clip and the ticks it takes on the output line. Allocated with
 * malloc (zeroed); the receiver releases each record with free. `speed` is left 0 by the speed
 * map and the time remapping. */
typedef struct mlt_speed_range_s
{
    int64_t start;          /* original position */
    int64_t duration;       /* original ticks */
    int64_t scale_duration; /* ticks on the output line */
    double speed;
} mlt_speed_range;

struct mlt_slowfast_s
{
    mlt_property curve; /* the speed string, sampled as an animated double */
    mlt_deque points;   /* owned mlt_slowfast_point records */
    pthread_mutexattr_t lock_attributes;
    pthread_mutex_t lock; /* recursive */
    double multiplier;    /* applied to every curve value in a rebuild; negative counts as 1 */
    int64_t original_in;
    int64_t original_out;
    int64_t original_length;
    int64_t slowfast_in;
    int64_t slowfast_out;
    int64_t slowfast_length;
    int32_t frame_rate_den; /* slowfast ticks per rebuild step; 1000 is one frame at 30 fps */
};

/* An empty map (multiplier 1, step 1000); null when memory runs out. */
extern mlt_slowfast mlt_slowfast_new(void);
/* An independent map with src's stored values, curve and points; null for a null src or
 * when memory runs out. */
extern mlt_slowfast mlt_slowfast_copy(mlt_slowfast src);
/* Frees points, curve, list and lock; null is ignored. */
extern void mlt_slowfast_close(mlt_slowfast self);
/* Removes and frees all points; 0, or -1 for a null map. */
extern int mlt_slowfast_clear(mlt_slowfast self);

/* Store the values given and rebuild from the curve; -1 on a null map or string, else 0. */
extern int mlt_slowfast_set(mlt_slowfast self, int64_t original_length, int64_t original_in,
                            int64_t original_out, const char *speed, double multiplier);
extern int mlt_slowfast_set_points(mlt_slowfast self, const char *speed);
extern int mlt_slowfast_set_original_in_out(mlt_slowfast self, int64_t original_in, int64_t original_out);

/* Appends a point; -1 for a null map or a speed that is not above 0, else 0. */
extern int mlt_slowfast_set_point(mlt_slowfast self, int64_t original, int64_t slowfast, double speed);
/* A new unattached point; null when memory runs out. */
extern mlt_slowfast_point *mlt_slowfast_point_new(double original, double slowfast, double speed);

/* A new deque of copies of every point: the caller frees the records and closes the deque.
 * Empty for a null map. */
extern mlt_deque mlt_slowfast_get_points(mlt_slowfast self);
/* The stored point itself, valid until the next rebuild, clear or close; null when out of
 * range. */
extern mlt_slowfast_point *mlt_slowfast_get_point(mlt_slowfast self, int index);
extern int mlt_slowfast_get_deque_count(mlt_slowfast self);

/* Conversions between the two lines; negative results become 0; -1 for a null map. */
extern double mlt_slowfast_get_original_position(mlt_slowfast self, double slowfast_position);
extern double mlt_slowfast_get_slowfast_position(mlt_slowfast self, double original_position);
/* The speed in force; 1 for a null or empty map. */
extern double mlt_slowfast_get_speed_at_original_position(mlt_slowfast self, int64_t position);
extern double mlt_slowfast_get_speed_at_slowfast_position(mlt_slowfast self, int64_t position);

/* Sets the rebuild step; null maps and steps that are not above 0 are ignored. */
extern void mlt_slowfast_set_frame_rate_den(mlt_slowfast self, int frame_rate_den);
/* Logs every point. */
extern void mlt_slowfast_print(mlt_slowfast self);

/* Appends mlt_speed_range records for the producer's in..out to ranges (last piece first
 * for a curve); 0, or -1 on null arguments or a curve map without points. */
extern int mlt_slowfast_get_time_range_array(mlt_slowfast self, mlt_producer producer, mlt_deque ranges,
                                             bool from_zero, int64_t offset);
/* Rebuilds from the producer's "is_curve_speed", "speed" and "segments_length" and rewrites
 * its "in", "out" and "length"; 0, or -1 on null arguments. */
extern int mlt_slowfast_reset_speed(mlt_slowfast self, mlt_producer producer);

#ifdef __cplusplus
}
#endif

#endif
