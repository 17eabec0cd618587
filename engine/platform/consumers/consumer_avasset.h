/*
 * consumer_avasset.h -- the "avasset" export consumer: turns the connected drama into a movie
 * file at the creation argument's path.
 *
 * A host creates it with the target path, may override the defaults ("buffer" 4,
 * "terminate_on_pause" 1, "real_time" -1, "h265", "bframe" 1, "realtime" 0,
 * "full_framerate_playback" 1, "hdr_metadata_mode" 1, "bitrate" (the profile's default video
 * bit rate), "mlt_image_format" "glsl"), connects the drama and starts it. Its own thread pulls
 * every frame and hands it to the movie writer; the host follows the export through
 * "consumer-thread-started", one "consumer-frame-show" per written frame and
 * "consumer-thread-stopped", where "_result" reads 0 (complete), 1 (stopped by the host) or
 * 2 (failed) and the data property "error" holds the writer's failure as a text (null when
 * there was none).
 *
 * The movie is written beside the target and takes its place only when it is complete: a
 * failed export leaves a file already at the target as it was. With "disable_encoder" set the
 * consumer only renders: no movie is made and no file is touched; with "eis_param_update" also
 * set, "on_eis_param_update_finish_event" delivers the panorama filter's JSON once per pass.
 */
#ifndef CONSUMER_AVASSET_H
#define CONSUMER_AVASSET_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The consumer (an mlt_consumer) writing to the path arg; null when it cannot be made. */
extern void *consumer_avasset_init(mlt_profile profile, mlt_service_type type, const char *id, const void *arg);

#ifdef __cplusplus
}
#endif

#endif
