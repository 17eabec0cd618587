/*
 * consumer_sdl.h -- the "sdl" play consumer: plays the frames it is given through SDL2, the
 * pictures in a window of its own and the sound on the audio device, and fires
 * "consumer-frame-show" for each frame as its picture appears. Frames come from the connected
 * producer, or, with "put_mode" set and no producer, from the put slot ("sdl_preview" feeds it
 * so). While the sound plays it is the clock; without sound (muted frames, "audio_off", no sound
 * device) the pictures follow the profile's frame rate; frames at another speed than the
 * profile's (paused, scrubbed) are shown at once and silently.
 *
 * Properties read: "width" and "height" (the window; the creation argument "<width>x<height>"
 * sets them, else the profile's size), "audio_off", "volume", "frequency", "channels",
 * "terminate_on_pause" (ends playback on a frame at speed 0 of its own producer), "app_lock" and
 * "app_unlock" (host functions called around each picture shown).
 */
#ifndef CONSUMER_SDL_H
#define CONSUMER_SDL_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The consumer (an mlt_consumer); null on failure. */
extern void *consumer_sdl_init(mlt_profile profile, mlt_service_type type, const char *id, const void *size);

#ifdef __cplusplus
}
#endif

#endif
