/*
 * consumer_sdl_still.h -- the "sdl_still" consumer: watches the connected producer and fires
 * "consumer-frame-show" whenever the picture changes (another position, another producer or a
 * frame asking for "refresh"). It draws nothing itself. Around each frame it calls the host's
 * "app_lock" and "app_unlock" functions (data properties) when they are set.
 */
#ifndef CONSUMER_SDL_STILL_H
#define CONSUMER_SDL_STILL_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The consumer (an mlt_consumer); size, when given, is "<width>x<height>". Null on failure. */
extern void *consumer_sdl_still_init(mlt_profile profile, mlt_service_type type, const char *id, const void *size);
/* Fires "consumer-frame-render-cost" on the consumer with a pointer to cost. */
extern void consumer_preview_frame_render_cost_cb_sdl(mlt_consumer consumer, double cost);

#ifdef __cplusplus
}
#endif

#endif
