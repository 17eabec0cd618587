/*
 * mlt_ease.h -- the easing curves of keyframe interpolation.
 *
 * Each curve maps a progress t in [0, 1] to an eased progress; entry i of the easing
 * table serves keyframe type i.
 */
#ifndef MLT_EASE_H
#define MLT_EASE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern double mlt_discrete_interpolation(double t);
extern double mlt_linear_interpolation(double t);
extern double mlt_smooth_interpolation(double t);
extern double mlt_quadratic_ease_in(double t);
extern double mlt_quadratic_ease_out(double t);
extern double mlt_quadratic_ease_in_out(double t);
extern double mlt_cubic_ease_in(double t);
extern double mlt_cubic_ease_out(double t);
extern double mlt_cubic_ease_in_out(double t);
extern double mlt_quartic_ease_in(double t);
extern double mlt_quartic_ease_out(double t);
extern double mlt_quartic_ease_in_out(double t);
extern double mlt_quintic_ease_in(double t);
extern double mlt_quintic_ease_out(double t);
extern double mlt_quintic_ease_in_out(double t);
extern double mlt_sine_ease_in(double t);
extern double mlt_sine_ease_out(double t);
extern double mlt_sine_ease_in_out(double t);
extern double mlt_circular_ease_in(double t);
extern double mlt_circular_ease_out(double t);
extern double mlt_circular_ease_in_out(double t);
extern double mlt_exponential_ease_in(double t);
extern double mlt_exponential_ease_out(double t);
extern double mlt_exponential_ease_in_out(double t);
extern double mlt_elastic_ease_in(double t);
extern double mlt_elastic_ease_out(double t);
extern double mlt_elastic_ease_in_out(double t);
extern double mlt_back_ease_in(double t);
extern double mlt_back_ease_out(double t);
extern double mlt_back_ease_in_out(double t);
extern double mlt_bounce_ease_in(double t);
extern double mlt_bounce_ease_out(double t);
extern double mlt_bounce_ease_in_out(double t);
extern double mlt_cubic_unease_in_out(double t);
extern double mlt_cublic_linear_ease_in_out(double t);

/* Eased progress of the given keyframe type; types above 39 use entry 39. */
extern double mlt_ease_interpolation(mlt_keyframe_type type, double t);

/*
 * Progress t of a span of the given length in seconds, straight in the middle with
 * eased ends of 0.2 seconds each (keyframe type 38).
 */
extern double mlt_ease_linear_eased_ends(double t, double seconds);

#ifdef __cplusplus
}
#endif

#endif
