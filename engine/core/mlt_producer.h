/*
 * mlt_producer.h -- the producer base that every concrete producer embeds.
 *
 * A producer is a service that makes frames from a source. The base keeps the play window
 * ("in"/"out", with the narrower clip window "_clip_in"/"_clip_out" inside it), the position and
 * the speed, applies the end-of-window rule ("eof": 0 pause, 1 loop, 2 continue) on every seek,
 * stamps the producer's "meta." and "set." properties onto each delivered frame, and makes cuts:
 * light producers that show a window of a parent producer.
 *
 * Positions, "in", "out", "length" and the speed are ticks of 1/30000 s; the speed is the tick
 * advance per delivered frame (the profile's frame duration at normal playback, 0 paused).
 *
 * A concrete producer allocates its record zeroed, calls mlt_producer_init with the record as
 * child and then sets its get_frame and whichever other hooks it needs.
 */
#ifndef MLT_PRODUCER_H
#define MLT_PRODUCER_H

#include "mlt_types.h"
#include "mlt_service.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The kind of media a concrete producer makes, as a set of bits ("producer_subtype"). */
typedef enum
{
    mlt_producer_subtype_none = 0,
    mlt_producer_photo_normal = 0x1,
    mlt_producer_photo_sequence = 0x2,
    mlt_producer_photo_panorama = 0x4,
    mlt_producer_photo_hdr = 0x8,
    mlt_producer_photo_screenshot = 0x10,
    mlt_producer_photo_live = 0x20,
    mlt_producer_photo_depth_effect = 0x40,
    mlt_producer_audio_normal = 0x100,
    mlt_producer_video_normal = 0x10000,
    mlt_producer_video_high_frame_rate = 0x20000,
    mlt_producer_video_timelapse = 0x40000,
    mlt_producer_text_normal = 0x1000000
} mlt_producer_subtype;

struct mlt_producer_s
{
    /* The producer as a service; its slots run the producer base below. */
    struct mlt_service_s parent;
    /* The concrete producer's frame function: makes the frame for the current position, sets
     * the frame's position and calls mlt_producer_prepare_next. */
    int (*get_frame)(mlt_producer self, mlt_frame *frame, int index);
    /* Optional; runs on every delivered frame after the producer's filters. */
    void (*postproc)(mlt_producer self, mlt_frame frame);
    /* Optional; feed encoded video and audio to a streaming producer. */
    int (*push_video)(mlt_producer self, void *data, int size, int64_t pts, int64_t dts, int renderable);
    int (*push_audio)(mlt_producer self, void *data, int size, int64_t pts, int64_t dts);
    /* Optional; the concrete producer's chain-notification hook. */
    void (*chain_notify)(mlt_producer self, mlt_service_event event, void *value, void *other);
    /* Optional; the concrete producer's destructor. */
    void (*close)(mlt_producer self);
    /* The concrete producer's own record. */
    void *child;
};

/* Creation and life. */
extern int mlt_producer_init(mlt_producer self, void *child);
extern mlt_producer mlt_producer_new(mlt_profile profile);
extern mlt_service mlt_producer_service(mlt_producer self);
extern mlt_properties mlt_producer_properties(mlt_producer self);
extern void mlt_producer_close(mlt_producer self);

/* Position and speed. Seeking applies the end-of-window rule. */
extern int mlt_producer_seek(mlt_producer self, mlt_position position);
extern int mlt_producer_seek_time(mlt_producer self, const char *time);
extern mlt_position mlt_producer_position(mlt_producer self);
extern mlt_position mlt_producer_frame(mlt_producer self);
extern char *mlt_producer_frame_time(mlt_producer self, mlt_time_format format);
extern char *mlt_producer_get_length_time(mlt_producer self, mlt_time_format format);
extern int mlt_producer_set_speed(mlt_producer self, double speed);
extern double mlt_producer_get_speed(mlt_producer self);
extern double mlt_producer_get_fps(mlt_producer self);
extern void mlt_producer_prepare_next(mlt_producer self);

/* The play window and the clip window inside it. The setters return null (no status). */
extern void *mlt_producer_set_in_and_out(mlt_producer self, mlt_position in, mlt_position out);
extern void *mlt_producer_set_clip_in_and_out(mlt_producer self, mlt_position clip_in, mlt_position clip_out);
extern int mlt_producer_clear(mlt_producer self);
extern mlt_position mlt_producer_get_in(mlt_producer self);
extern mlt_position mlt_producer_get_out(mlt_producer self);
extern mlt_position mlt_producer_get_length(mlt_producer self);
extern mlt_position mlt_producer_get_playtime(mlt_producer self);
extern mlt_position mlt_producer_get_clip_in(mlt_producer self);
extern mlt_position mlt_producer_get_clip_out(mlt_producer self);
extern mlt_position mlt_producer_get_clip_playtime(mlt_producer self);

/* Cuts, mixes and blanks. */
extern int mlt_producer_is_cut(mlt_producer self);
extern mlt_producer mlt_producer_cut_parent(mlt_producer self);
extern int mlt_producer_is_mix(mlt_producer self);
extern int mlt_producer_is_blank(mlt_producer self);
extern mlt_producer mlt_producer_cut(mlt_producer self, mlt_position in, mlt_position out);

/* Attached filters (the service's filter list). */
extern int mlt_producer_attach(mlt_producer self, mlt_filter filter);
extern int mlt_producer_detach(mlt_producer self, mlt_filter filter);
extern mlt_filter mlt_producer_filter(mlt_producer self, int index);

/* Kind of media and drawing scale. */
extern mlt_producer_subtype mlt_producer_get_subtype(mlt_producer self);
extern double mlt_producer_get_content_mode_scale(mlt_producer self);

/* Streaming input; 0 when the producer has no such hook. */
extern int mlt_producer_push_video(mlt_producer self, void *data, int size, int64_t pts, int64_t dts,
                                   int renderable);
extern int mlt_producer_push_audio(mlt_producer self, void *data, int size, int64_t pts, int64_t dts);

/* Chain notifications sent to the cut parent. */
extern void mlt_producer_purge(mlt_producer self);
extern void mlt_producer_yield(mlt_producer self, int value);

/* Clones, so that overlapping cuts of one source decode independently. */
extern int mlt_producer_optimise(mlt_producer self);
extern void mlt_producer_set_clones(mlt_producer self, int count);

#ifdef __cplusplus
}
#endif

#endif
