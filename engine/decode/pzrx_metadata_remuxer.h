/*
 * pzrx_metadata_remuxer.h -- C interface of the camera-metadata remuxer: writes a new MP4/MOV
 * file with the picture, sound and subtitle streams of one file (a proxy) and the cameras'
 * metadata tracks ("pzrx", "qlrx") and container tags of another (the camera's original), cut
 * to a common window and aligned in time.
 *
 * One context per job: init, optional set calls, one process, destroy. cancel and
 * get_progress may be called from any thread while process runs; the callback runs on the
 * thread of process.
 */
#ifndef PZRX_METADATA_REMUXER_H
#define PZRX_METADATA_REMUXER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pzrx_metadata_remuxer_context pzrx_metadata_remuxer_context;

typedef void (*pzrx_metadata_remuxer_progress_callback)(void *user_data, double progress);

/* Null when a path is null or memory runs out. The paths are copied; negative times (in
 * microseconds) count as 0; a duration of 0 copies to the ends. metadataInPointUs is the point
 * of the metadata file that corresponds to inPointUs of the media file. */
pzrx_metadata_remuxer_context *pzrx_metadata_remuxer_init_with_inout(const char *mediaPath,
                                                                     const char *metadataPath,
                                                                     const char *outputPath, int64_t inPointUs,
                                                                     int64_t metadataInPointUs, int64_t durationUs);
/* The same with the whole files. */
pzrx_metadata_remuxer_context *pzrx_metadata_remuxer_init(const char *mediaPath, const char *metadataPath,
                                                          const char *outputPath);

/* Non-zero: write the output even when the metadata file has no camera-metadata track. */
void pzrx_metadata_remuxer_set_not_pzrx_only(pzrx_metadata_remuxer_context *ctx, int notPzrxOnly);
void pzrx_metadata_remuxer_set_progress_callback(pzrx_metadata_remuxer_context *ctx, void *userData,
                                                 pzrx_metadata_remuxer_progress_callback callback);
/* Stops the job that process is running; a cancel before process starts is forgotten. */
void pzrx_metadata_remuxer_cancel(pzrx_metadata_remuxer_context *ctx);
/* 0.0 when process starts, 1.0 when it has ended (either way); 0 for a null context. */
float pzrx_metadata_remuxer_get_progress(pzrx_metadata_remuxer_context *ctx);

/* Runs the job on the calling thread: 0, or a negative FFmpeg code (AVERROR_BUG for a null
 * context, AVERROR_EXIT when cancelled, AVERROR_STREAM_NOT_FOUND when an input has no streams
 * or the metadata file lacks a camera-metadata track that is required). A job that does not
 * succeed leaves no output file behind. */
int pzrx_metadata_remuxer_process(pzrx_metadata_remuxer_context *ctx);

/* Null is ignored. */
void pzrx_metadata_remuxer_destroy(pzrx_metadata_remuxer_context *ctx);

#ifdef __cplusplus
}
#endif

#endif
