/*
 * consumer_preview.h -- the "preview" consumer: the engine's real-time player.
 *
 * A host creates it with its DisplayRenderInterface as the creation argument, sets
 * "frequency", "channels", "buffer", "prefill" and "realtime", connects a producer and starts
 * it. Frames are pulled ahead, their pictures rendered into GL textures on the consumer's own
 * render thread, their sound played through the audio player; "consumer-frame-show" reports
 * every shown frame from whichever of picture and sound is the clock. Pause, resume, seek,
 * refresh and purge go through the engine's generic consumer calls; "start-record" (a path)
 * and "stop-record" (an optional pointer: non-null waits for the file) record what plays.
 */
#ifndef CONSUMER_PREVIEW_H
#define CONSUMER_PREVIEW_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The consumer (an mlt_consumer) drawing to the display object arg; null when it cannot be
 * made. */
extern void *consumer_preview_init(mlt_profile profile, mlt_service_type type, const char *id, const void *arg);

/* Reports a shown frame: media 1 for a picture shown by the video player, 2 for sound played
 * by the audio player. Returns the state word, or the result of the pause when the end frame
 * paused the consumer; 0 for a null consumer or frame. */
extern int consumer_preview_frame_show_cb(mlt_consumer consumer, mlt_frame frame, int media);

/* Fires "consumer-frame-render-cost" with a pointer to cost (milliseconds). */
extern void consumer_preview_frame_render_cost_cb(mlt_consumer consumer, mlt_frame frame, double cost);

#ifdef __cplusplus
}
#endif

#endif
