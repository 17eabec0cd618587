/*
 * consumer_sdl_preview.h -- the "sdl_preview" consumer: a wrapper that renders the connected
 * producer through the engine's read-ahead thread and puts every frame into a play consumer
 * (service "sdl"), with a still consumer ("sdl_still") beside it. It draws nothing itself; the
 * inner consumers' "consumer-frame-show" and "consumer-frame-render-cost" come out of the
 * wrapper, which also fires "consumer-sdl-paused" when the first frame at speed 0 follows
 * playing ones (a host pausing the producer waits for it). Where no "sdl" service is registered
 * the wrapper still starts and stops, and the frames it renders are dropped.
 */
#ifndef CONSUMER_SDL_PREVIEW_H
#define CONSUMER_SDL_PREVIEW_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The consumer (an mlt_consumer); size, when given, is "<width>x<height>". Null on failure. */
extern void *consumer_sdl_preview_init(mlt_profile profile, mlt_service_type type, const char *id, const void *size);

#ifdef __cplusplus
}
#endif

#endif
