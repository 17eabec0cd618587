/*
 * mlt_drama.h -- the drama: a whole project as one producer for the preview and export
 * consumers to pull from.
 *
 * A drama is a tractor whose four tracks are tractors of their own, one per kind of content
 * (mlt_drama_tractor_type: audio, video, overlay, cover). Each track of such a sub-tractor is a
 * series (mlt_series.h), made when an operation first needs it. The drama wires the built-in
 * transitions between all of them: "mix" (sound of the b track added to the a track) and
 * "lumo.blend" (picture of the b track composited over the a track), both created by id
 * through the factory; when the factory knows no such service the place stays empty and the
 * tracks play without it.
 *
 *   drama track 0  audio sub-tractor    "hide" 1: its pictures are never shown
 *   drama track 1  video sub-tractor    track 0 the main video (policy 0), track 1 the mask
 *   drama track 2  overlay sub-tractor
 *   drama track 3  cover sub-tractor    "hide" 2: its sound is never heard; track 0 the watermark
 *   drama field    "mix" 0 -> 1, "lumo.blend" 1 -> 2, "lumo.blend" 1 -> 3
 *
 * A series made for track t of the sub-tractor of type k has policy 0 for the main video track
 * and policy 1 everywhere else; a "lumo.blend" from track 0 to t is planted in the sub-tractor's
 * field when k is not audio and t > 0, then a "mix" from track 0 to t when k is audio or video.
 * The main video series also gets the look-ahead prepare flag.
 *
 * Curtains are clips of the main video series marked with the int "curtain_type": 1 opening
 * (kept first), 2 ending (kept last).
 *
 * Addressing: a type argument outside 0..3 names no sub-tractor; a track argument is a track
 * index within the sub-tractor; a clip argument is a clip index within the track's series.
 * Operations on a track that has no series yet (other than those that make one) act on no
 * series: counts, indexes and positions are -1, references null, playtimes and property reads
 * 0, and changes fail with the failure value of the layer they pass to. For a null drama the
 * track clip count is 0.
 *
 * The drama takes no lock of its own: each series takes its own read-write lock, and the host
 * serialises its edits. Raw objects returned here carry no added reference. Positions are ticks
 * of 1/30000 s.
 */
#ifndef MLT_DRAMA_H
#define MLT_DRAMA_H

#include "mlt_types.h"
#include "mlt_filter.h"
#include "mlt_parallel.h"
#include "mlt_producer.h"
#include "mlt_series.h"
#include "mlt_tractor.h"
#include "mlt_transition.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The value of a curtain clip's "curtain_type". */
typedef enum
{
    mlt_curtain_opening = 1,
    mlt_curtain_ending = 2
} mlt_curtain_type;

struct mlt_drama_s
{
    /* The drama as a tractor; its four tracks are the sub-tractors below. */
    struct mlt_tractor_s parent;
    /* The sub-tractors by mlt_drama_tractor_type; one reference each. */
    mlt_tractor tractors[4];
    /* The drama-level "mix" from the audio to the video sub-tractor; one reference, or null
     * when the factory has no "mix". */
    mlt_transition mix;
    /* The "audiofadeinout" filter attached to the drama; one reference, null until first used. */
    mlt_filter fade;
    /* 1 at creation; kept for the host, read by nothing in the engine. */
    int sync_compatibility;
};

/* Creation and access. mlt_drama_new gives the drama the profile; null when allocation or the
 * tractor's initialisation fails. The drama and everything it made go with its last
 * reference. */
extern mlt_drama mlt_drama_new(mlt_profile profile);
extern void mlt_drama_close(mlt_drama self);
extern mlt_tractor mlt_drama_tractor(mlt_drama self);
extern mlt_producer mlt_drama_producer(mlt_drama self);
extern mlt_service mlt_drama_service(mlt_drama self);
extern mlt_properties mlt_drama_properties(mlt_drama self);
extern int mlt_drama_set_sync_compatibility(mlt_drama self, int value);
/* Logs every sub-tractor and the dump of each of its series at the engine log's error level;
 * returns the number of sub-tractors (-1 for a null drama). */
extern int mlt_drama_print(mlt_drama self);

/* Sub-tractors. */
extern int mlt_drama_tractor_count(mlt_drama self);
extern int mlt_drama_tractor_track_count(mlt_drama self, mlt_drama_tractor_type type);
extern mlt_producer mlt_drama_tractor_producer(mlt_drama self, mlt_drama_tractor_type type);
extern mlt_position mlt_drama_tractor_playtime(mlt_drama self, mlt_drama_tractor_type type);
extern int mlt_drama_tractor_set_invisibility(mlt_drama self, mlt_drama_tractor_type type, int hide);
extern int mlt_drama_tractor_invisibility(mlt_drama self, mlt_drama_tractor_type type);
extern int mlt_drama_tractor_set_audio_volume(mlt_drama self, mlt_drama_tractor_type type, double volume);
extern double mlt_drama_tractor_audio_volume(mlt_drama self, mlt_drama_tractor_type type);
extern int mlt_drama_tractor_clear(mlt_drama self, mlt_drama_tractor_type type);
extern int mlt_drama_tractor_attach_filter(mlt_drama self, mlt_drama_tractor_type type, mlt_filter filter);
extern int mlt_drama_tractor_detach_filter(mlt_drama self, mlt_drama_tractor_type type, mlt_filter filter);
extern mlt_filter mlt_drama_tractor_filter(mlt_drama self, mlt_drama_tractor_type type, int index);
extern int mlt_drama_tractor_filter_count(mlt_drama self, mlt_drama_tractor_type type);
extern int mlt_drama_tractor_move_filter(mlt_drama self, mlt_drama_tractor_type type, int from, int to);
extern int mlt_drama_tractor_insert_filter(mlt_drama self, mlt_drama_tractor_type type, mlt_filter filter,
                                           int index);
/* The drama-level "mix" as a service; null when there is none. */
extern mlt_service mlt_drama_audio_mix_transition(mlt_drama self);

/* Tracks: each a pass-through to the series operation on the series at (type, track). */
extern mlt_series mlt_drama_track_ensure_series(mlt_drama self, mlt_drama_tractor_type type, int track);
extern mlt_producer mlt_drama_track_producer(mlt_drama self, mlt_drama_tractor_type type, int track);
extern mlt_position mlt_drama_track_playtime(mlt_drama self, mlt_drama_tractor_type type, int track);
extern int mlt_drama_track_producer_count(mlt_drama self, mlt_drama_tractor_type type, int track);
extern mlt_position mlt_drama_track_producer_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                      int clip, int mode);
/* Policy 0 for a non-zero argument, 1 otherwise; -1 once the main video series holds clips or
 * when it does not exist. */
extern int mlt_drama_track_set_main_track_continuous(mlt_drama self, int continuous);
extern int mlt_drama_track_append_producer(mlt_drama self, mlt_producer producer, mlt_drama_tractor_type type,
                                           int track, mlt_position blank_before, mlt_position blank_after);
/* A policy 1 series starts the clip at the position; the main video series (policy 0) appends
 * it after a blank of that length. */
extern int mlt_drama_track_insert_producer_at_position(mlt_drama self, mlt_producer producer,
                                                       mlt_drama_tractor_type type, int track,
                                                       mlt_position position);
extern int mlt_drama_track_insert_producer_at_clip(mlt_drama self, mlt_producer producer,
                                                   mlt_drama_tractor_type type, int track, int clip);
extern int mlt_drama_track_remove_producer_at_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                       mlt_position position);
extern int mlt_drama_track_remove_producer_at_clip(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                   int clip);
extern int mlt_drama_track_replace_producer(mlt_drama self, mlt_producer producer, mlt_drama_tractor_type type,
                                            int track, int clip);
extern int mlt_drama_track_blank_producer(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                          mlt_position blank_before, mlt_position blank_after);
extern int mlt_drama_track_move_producer_clip(mlt_drama self, mlt_drama_tractor_type type, int track, int from,
                                              int to);
extern int mlt_drama_track_repeat_producer(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                           int count);
extern int mlt_drama_track_refresh_producer(mlt_drama self, mlt_drama_tractor_type type, int track, int clip);
/* A copy of the clip's entry, as mlt_series_get_clip_info hands it out: the caller closes it
 * with mlt_parallel_entry_close. */
extern mlt_parallel_entry mlt_drama_track_producer_info(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                        int clip);
extern mlt_producer mlt_drama_track_producer_at_clip(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                     int clip);
extern mlt_producer mlt_drama_track_producer_locate(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                    mlt_position *position, int *clip, mlt_position *end);
extern int mlt_drama_track_producer_blank_at_clip(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                  int clip, mlt_position *before, mlt_position *after);
extern int mlt_drama_track_producer_blank_at_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                      mlt_position position, mlt_position *before,
                                                      mlt_position *after);
extern int mlt_drama_track_producer_clip_at_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                     mlt_position position);
extern int mlt_drama_track_set_invisibility(mlt_drama self, mlt_drama_tractor_type type, int track, int hide);
extern int mlt_drama_track_invisibility(mlt_drama self, mlt_drama_tractor_type type, int track);
extern int mlt_drama_track_set_audio_volume(mlt_drama self, mlt_drama_tractor_type type, int track,
                                            double volume);
extern double mlt_drama_track_audio_volume(mlt_drama self, mlt_drama_tractor_type type, int track);
extern int mlt_drama_track_clear(mlt_drama self, mlt_drama_tractor_type type, int track);

/* Filters of the series' service, and of its lane container (which see both lanes of a
 * transition). */
extern int mlt_drama_track_attach_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                         mlt_filter filter);
extern int mlt_drama_track_detach_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                         mlt_filter filter);
extern mlt_filter mlt_drama_track_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int index);
extern int mlt_drama_track_filter_count(mlt_drama self, mlt_drama_tractor_type type, int track);
extern int mlt_drama_track_move_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int from, int to);
extern int mlt_drama_track_insert_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                         mlt_filter filter, int index);
extern int mlt_drama_track_parallel_attach_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                  mlt_filter filter);
extern int mlt_drama_track_parallel_detach_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                  mlt_filter filter);
extern mlt_filter mlt_drama_track_parallel_track_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                        int index);
extern int mlt_drama_track_parallel_filter_count(mlt_drama self, mlt_drama_tractor_type type, int track);
extern int mlt_drama_track_parallel_move_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int from,
                                                int to);
extern int mlt_drama_track_parallel_insert_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                  mlt_filter filter, int index);

/* Transitions from a clip to the next clip of its series. */
extern int mlt_drama_track_plant_transition(mlt_drama self, mlt_service transition, mlt_drama_tractor_type type,
                                            int track, int clip);
extern int mlt_drama_track_plant_transition_filter(mlt_drama self, mlt_transition transition, mlt_filter filter,
                                                   mlt_drama_tractor_type type, int track, int clip);
extern int mlt_drama_track_remove_transition(mlt_drama self, mlt_drama_tractor_type type, int track, int clip);
extern mlt_transition mlt_drama_track_transition(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                 int clip);
extern int mlt_drama_track_transition_position(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                               mlt_position *in, mlt_position *out);
extern int mlt_drama_track_transition_interspace(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                 int clip, mlt_position *before, mlt_position *after);
extern int mlt_drama_track_transition_set_length(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                 int clip, mlt_position length);
/* Makes the main video series when missing and sets its look-ahead prepare flag. */
extern int mlt_drama_set_video_prepare(mlt_drama self, int prepare);

/* Takes the clip out of (type, from_track) and places it on (type, to_track), made when
 * missing, with the position as blank before (a policy 1 series starts it there). -1, with
 * nothing changed, when there is no such clip, the target cannot be had or the position is
 * negative. */
extern int mlt_drama_move_producer_position(mlt_drama self, mlt_drama_tractor_type type, int from_track, int clip,
                                            int to_track, mlt_position position);
/* Limits the drama's clip range to one clip of a track: its frame_in to frame_out; on a policy 0
 * series with without_blank set, its blanks before and after left out. No limit (-1 to -1)
 * and -1 returned when the clip does not exist; 0 otherwise. */
extern int mlt_drama_track_set_clip_in_and_out(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                               int without_blank);

/* The watermark: the content of cover track 0. */
extern int mlt_drama_set_watermark(mlt_drama self, mlt_producer producer);
extern mlt_producer mlt_drama_watermark_producer(mlt_drama self, int index);
/* A copy of the watermark clip's entry; the caller closes it with mlt_parallel_entry_close. */
extern mlt_parallel_entry mlt_drama_watermark_info(mlt_drama self, int index);
extern int mlt_drama_watermark_count(mlt_drama self);
extern mlt_position mlt_drama_watermark_playtime(mlt_drama self);
extern int mlt_drama_clear_watermark(mlt_drama self);
extern int mlt_drama_set_watermark_visibility(mlt_drama self, int hide);
extern int mlt_drama_watermark_visibility(mlt_drama self);

/* Curtains of the main video series. mlt_drama_set_curtain replaces a curtain of the same type
 * at its end of the series; -1 for a null drama or producer, else the insert's result. */
extern int mlt_drama_set_curtain(mlt_drama self, mlt_producer producer, mlt_curtain_type curtain_type);
extern mlt_producer mlt_drama_curtain_producer(mlt_drama self, int clip);
/* A copy of the curtain clip's entry; the caller closes it with mlt_parallel_entry_close. */
extern mlt_parallel_entry mlt_drama_curtain_info(mlt_drama self, int clip);
extern int mlt_drama_clear_curtain(mlt_drama self);
/* 1 for a curtain as last clip plus 1 for a curtain as first clip (one curtain clip alone
 * counts twice); 0 for an empty or missing series. */
extern int mlt_drama_curtain_count(mlt_drama self);
/* "hide" of the tracks marked "accessory" of a curtain that is a tractor; 0 when one was set,
 * -1 otherwise. The getter reads the first such track, 0 when there is none. */
extern int mlt_drama_set_curtain_accessory_visibility(mlt_drama self, int clip, int hide);
extern int mlt_drama_curtain_accessory_visibility(mlt_drama self, int clip);

/* Fitting play times: the mask (video track 1) to the main video when it plays longer; cover
 * track 0, or every cover track, to the longest of the audio, video and overlay sub-tractors.
 * 0, or -1 for a null drama. */
extern int mlt_drama_sync_mask_playtime(mlt_drama self);
extern int mlt_drama_sync_watermark_playtime(mlt_drama self);
extern int mlt_drama_sync_cover_playtime(mlt_drama self);

/* The drama's "audiofadeinout" filter, made and attached on first use: its "fade_in" and
 * "fade_out" set to 1 for a positive argument, 0 otherwise; -1 when the filter cannot be
 * made. The getters read them, 0 without the filter. */
extern int mlt_drama_set_audio_fadein(mlt_drama self, int fade_in);
extern int mlt_drama_set_audio_fadeout(mlt_drama self, int fade_out);
extern int mlt_drama_audio_fadein(mlt_drama self);
extern int mlt_drama_audio_fadeout(mlt_drama self);

/* Puts the transition in place of the one planted from video track 0 to video track 1 (the
 * mask's blend); -1 when there is none. */
extern int mlt_drama_plant_mask_transition(mlt_drama self, mlt_transition transition);

#ifdef __cplusplus
}
#endif

#endif
