/*
 * mlt_frame.h -- the frame: what a service delivers for one position of the time line.
 *
 * A frame is a property bag carrying its position and metadata plus three stacks of deferred
 * work. Producing a frame only pushes functions and their arguments; the work runs when the
 * frame's image or audio is requested, top of the stack first, each function asking the frame
 * for the input beneath it. A frame that nobody filled renders a test image or silence.
 *
 * The stacks are not locked: one thread at a time produces or renders a frame.
 */
#ifndef MLT_FRAME_H
#define MLT_FRAME_H

#include "mlt_types.h"
#include "mlt_properties.h"
#include "mlt_deque.h"
#include "mlt_image.h"
#include "mlt_audio.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An image function on the image stack; writable carries the render hint bits, passed on. */
typedef int (*mlt_get_image)(mlt_frame self, uint8_t **buffer, mlt_image_format *format, int *width,
                             int *height, int writable);
/* An audio function on the audio stack. */
typedef int (*mlt_get_audio)(mlt_frame self, void **buffer, mlt_audio_format *format, int *frequency,
                             int *channels, int *samples);
/* The process-wide hook that moves an image (and what keeps it alive) from one frame to another. */
typedef void *(*mlt_image_transfer)(mlt_frame frame, mlt_frame from);

struct mlt_frame_s
{
    /* The frame's properties; its close hook destroys the frame. */
    struct mlt_properties_s parent;
    /* Optional; cleared whenever a new alpha or a replacement image is set. */
    uint8_t *(*get_alpha_mask)(mlt_frame self);
    /* Optional converters to the requested format, installed by converting filters. */
    int (*convert_image)(mlt_frame self, uint8_t **image, mlt_image_format *format,
                         mlt_image_format requested);
    int (*convert_audio)(mlt_frame self, void **audio, mlt_audio_format *format, mlt_audio_format requested);
    /* Deferred work and its arguments (entries not owned). */
    mlt_deque stack_image;
    mlt_deque stack_audio;
    /* The services that delivered the frame, one reference each. */
    mlt_deque stack_service;
    /* Set by a consumer worker thread when it claims the frame for rendering. */
    int is_processing;
    /* The outermost frame of the current render, or null. */
    mlt_frame consumer_frame;
    /* The frame of the tractor rendering this frame, or null. */
    mlt_frame tractor_frame;
};

/* Creation and life. service (may be null) gives the size through its profile. */
extern mlt_frame mlt_frame_init(mlt_service service);
extern void mlt_frame_close(mlt_frame self);
extern mlt_properties mlt_frame_properties(mlt_frame self);

/* Position and shape. */
extern mlt_position mlt_frame_get_position(mlt_frame self);
extern mlt_position mlt_frame_original_position(mlt_frame self);
extern int mlt_frame_set_position(mlt_frame self, mlt_position value);
extern double mlt_frame_get_aspect_ratio(mlt_frame self);
extern int mlt_frame_set_aspect_ratio(mlt_frame self, double value);
extern int mlt_frame_is_test_card(mlt_frame self);
extern int mlt_frame_is_test_audio(mlt_frame self);

/* The image stack (pops give null or 0 when empty), the audio stack and the service stack. */
extern int mlt_frame_push_get_image(mlt_frame self, mlt_get_image get_image);
extern mlt_get_image mlt_frame_pop_get_image(mlt_frame self);
extern int mlt_frame_push_frame(mlt_frame self, mlt_frame that);
extern mlt_frame mlt_frame_pop_frame(mlt_frame self);
extern int mlt_frame_push_service(mlt_frame self, void *that);
extern void *mlt_frame_pop_service(mlt_frame self);
extern int mlt_frame_push_service_int(mlt_frame self, int that);
extern int mlt_frame_pop_service_int(mlt_frame self);
extern int mlt_frame_push_audio(mlt_frame self, void *that);
extern void *mlt_frame_pop_audio(mlt_frame self);
extern mlt_deque mlt_frame_service_stack(mlt_frame self);

/* Images. */
extern int mlt_frame_set_image(mlt_frame self, uint8_t *image, int size, mlt_destructor destroy);
extern int mlt_frame_set_alpha(mlt_frame self, uint8_t *alpha, int size, mlt_destructor destroy);
extern void mlt_frame_replace_image(mlt_frame self, uint8_t *image, mlt_image_format format, int width,
                                    int height);
extern int mlt_frame_get_image(mlt_frame self, uint8_t **buffer, mlt_image_format *format, int *width,
                               int *height, int writable);
extern uint8_t *mlt_frame_get_alpha_mask(mlt_frame self);

/* Audio. mlt_frame_get_audio always returns 0; silence shows as "test_audio" or a null buffer. */
extern int mlt_frame_get_audio(mlt_frame self, void **buffer, mlt_audio_format *format, int *frequency,
                               int *channels, int *samples);
extern int mlt_frame_set_audio(mlt_frame self, void *buffer, mlt_audio_format format, int size,
                               mlt_destructor destroy);
extern unsigned char *mlt_frame_get_waveform(mlt_frame self, int width, int height);

/* Relations. */
extern mlt_producer mlt_frame_get_original_producer(mlt_frame self);
extern mlt_properties mlt_frame_unique_properties(mlt_frame self, mlt_service service);
extern mlt_frame mlt_frame_clone(mlt_frame self, int deep);
extern void mlt_frame_write_ppm(mlt_frame self);
extern void mlt_frame_set_consumer_frame(mlt_frame self, mlt_frame outer);
extern mlt_frame mlt_frame_consumer_frame(mlt_frame self);
extern void mlt_frame_set_tractor_frame(mlt_frame self, mlt_frame tractor_frame);
extern mlt_frame mlt_frame_tractor_frame(mlt_frame self);

/* Whether a consumer asked for this frame by a seek: "seek.from_seek" and "seek.seek_flag" of
 * the frame when it carries "seek.from_seek", else of its consumer frame (the frame itself when
 * it has no link: it is then the consumer's own); both 0 when that carries no marks. Nothing is
 * written when an argument is missing. */
extern void mlt_frame_get_seek_status(mlt_frame self, int *from_seek, int64_t *seek_flag);

/* The image transfer hook: set once at start-up, before any rendering. */
extern void mlt_frame_set_image_transfer(mlt_image_transfer transfer);
extern void *mlt_frame_transfer_image(mlt_frame self, mlt_frame from);

#ifdef __cplusplus
}
#endif

#endif
