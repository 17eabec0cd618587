/*
 * mlt_field.h -- the stack of filters and transitions planted over the tracks of a tractor.
 *
 * The bottom of the stack is the multitrack; each planted filter or transition is connected to
 * the service below it and becomes the new top, and the tractor pulls its frames from the top.
 * The field is a plain record, not a property bag: its properties and its "service-changed"
 * event are those of the tractor. It holds no references; the tractor owns it.
 */
#ifndef MLT_FIELD_H
#define MLT_FIELD_H

#include "mlt_types.h"
#include "mlt_service.h"
#include "mlt_filter.h"
#include "mlt_transition.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_field_s
{
    /* The top of the stack: the multitrack, or the last planted filter or transition. */
    mlt_service producer;
    /* The bottom of the stack. */
    mlt_multitrack multitrack;
    /* The tractor pulling from the top. */
    mlt_tractor tractor;
};

/* Creation and life. mlt_field_new connects the tractor to the multitrack. */
extern mlt_field mlt_field_new(mlt_multitrack multitrack, mlt_tractor tractor);
extern void mlt_field_close(mlt_field self);

/* The tractor (as service, as tractor and as property bag); null for a null field. */
extern mlt_service mlt_field_service(mlt_field self);
extern mlt_tractor mlt_field_tractor(mlt_field self);
extern mlt_properties mlt_field_properties(mlt_field self);

/* The top of the stack and its bottom. */
extern mlt_service mlt_field_get_service(mlt_field self);
extern mlt_multitrack mlt_field_multitrack(mlt_field self);

/* Planting on top of the stack: 0, or the connect's error with nothing changed. */
extern int mlt_field_plant_filter(mlt_field self, mlt_filter filter, int track);
extern int mlt_field_plant_transition(mlt_field self, mlt_transition transition, int a_track, int b_track);

/* Takes a planted filter or transition out, joining the services above and below it; 0, or 1
 * for a null argument. */
extern int mlt_field_disconnect_service(mlt_field self, mlt_service service);

/* Puts new_transition in old_transition's place in the stack; the new transition's connect
 * result. */
extern int mlt_field_replace_transition(mlt_field self, mlt_transition old_transition,
                                        mlt_transition new_transition, int a_track, int b_track);

/* Replaces the lowest transition between a_track and b_track; -1 when there is none. */
extern int mlt_field_replace_plant_transition(mlt_field self, mlt_transition new_transition, int a_track,
                                              int b_track);

/* Writes the stack to standard output, top first. */
extern void mlt_field_print(mlt_field self);

#ifdef __cplusplus
}
#endif

#endif
