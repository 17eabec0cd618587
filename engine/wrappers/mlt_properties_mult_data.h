/*
 * mlt_properties_mult_data.h -- reading an animated rectangle mixed with a second one by an
 * animated weight.
 */
#ifndef MLT_PROPERTIES_MULT_DATA_H
#define MLT_PROPERTIES_MULT_DATA_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Writes into result, member by member, weight * name + (1 - weight) * second_name when both are
 * set, the one that is set when only one is, and the all-zero rectangle when neither is. name
 * and weight_name are read at position, second_name at second_position; the weight is clamped to
 * [0, 1] and counts as 0 when weight_name is absent. A null result is ignored.
 */
extern void mlt_properties_anim_get_rect_mult_data(mlt_rect *result, mlt_properties properties, const char *name,
                                                   const char *second_name, const char *weight_name,
                                                   mlt_position position, mlt_position second_position,
                                                   mlt_position length);

#ifdef __cplusplus
}
#endif

#endif
