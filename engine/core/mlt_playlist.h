/*
 * mlt_playlist.h -- clips played one after another.
 *
 * Each clip is a cut (an in/out window) of a producer, played `repeat` times; blank space is a
 * cut of the playlist's own blank producer; a crossfade is a separate "mix" clip, a two-track
 * tractor holding the overlapping parts of its neighbours, whose cut parent carries the data
 * "mlt_mix". The neighbours left over carry "mix_out" (the clip before the mix) and "mix_in"
 * (the clip after it) pointing at the mix tractor, and the mix carries "mix_in" and "mix_out"
 * pointing at those neighbours' cuts; none of these links hold references.
 *
 * Positions and lengths are ticks. The playlist takes no lock: callers serialise edits and
 * frame production.
 *
 * Events: "playlist-next" fires when the play head is two ticks before the end; its listener
 * is called as (owner, service, int *clip_index).
 */
#ifndef MLT_PLAYLIST_H
#define MLT_PLAYLIST_H

#include "mlt_types.h"
#include "mlt_producer.h"
#include "mlt_transition.h"
#include "mlt_multitrack.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One clip of a playlist. */
typedef struct mlt_playlist_entry_s
{
    /* The clip's cut (one reference); null after "autoclose" let go of it. */
    mlt_producer producer;
    /* The cut's window when last laid out. */
    mlt_position frame_in;
    mlt_position frame_out;
    /* Positions the clip occupies: (frame_out - frame_in + 1) x repeat; 0 for an empty cut. */
    mlt_position frame_count;
    /* Play count, at least 1. */
    int repeat;
    /* The cut's playtime when last laid out. */
    mlt_position cut_playtime;
    /* The playlist's listener on the cut parent's "producer-changed" (one reference). */
    mlt_event event;
    /* Set just before an entry whose cut was handed on is removed: its mix links stay. */
    int keep_links;
} mlt_playlist_entry;

struct mlt_playlist_s
{
    /* The playlist as a producer. */
    struct mlt_producer_s parent;
    /* The playlist's blank producer ("mlt_service" and "resource" "blank"; one reference). */
    mlt_producer blank;
    /* Allocated and used entries of list. */
    int size;
    int count;
    mlt_playlist_entry **list;
};

/* What mlt_playlist_get_clip_info reports about one clip. The pointers are borrowed. */
typedef struct
{
    int clip;             /* index */
    mlt_producer producer; /* the cut parent */
    mlt_producer cut;
    mlt_position start;
    char *resource; /* the cut parent's "resource" */
    mlt_position frame_in;
    mlt_position frame_out;
    mlt_position frame_count;
    mlt_position length; /* the cut parent's length */
    double fps;          /* the cut parent's frame rate */
    int repeat;
} mlt_playlist_clip_info;

/* Creation and life. */
extern mlt_playlist mlt_playlist_init(void);
extern mlt_playlist mlt_playlist_new(mlt_profile profile);
extern mlt_producer mlt_playlist_producer(mlt_playlist self);
extern mlt_service mlt_playlist_service(mlt_playlist self);
extern mlt_properties mlt_playlist_properties(mlt_playlist self);
extern void mlt_playlist_close(mlt_playlist self);

/* Lay-out. */
extern int mlt_playlist_count(mlt_playlist self);
extern int mlt_playlist_virtual_refresh(mlt_playlist self);

/* Adding clips: 0, or 1 for bad arguments. */
extern int mlt_playlist_clear(mlt_playlist self);
extern int mlt_playlist_append(mlt_playlist self, mlt_producer producer);
extern int mlt_playlist_append_io(mlt_playlist self, mlt_producer producer, mlt_position in, mlt_position out);
extern int mlt_playlist_blank(mlt_playlist self, mlt_position out);
extern int mlt_playlist_blank_time(mlt_playlist self, const char *time);
extern int mlt_playlist_insert(mlt_playlist self, mlt_producer producer, int index, mlt_position in,
                               mlt_position out);
extern int mlt_playlist_insert_blank(mlt_playlist self, int index, mlt_position out);
/* mode 1 overwrites blank space and pads with blank past the end; the clip's index, -1 for bad
 * arguments. */
extern int mlt_playlist_insert_at(mlt_playlist self, mlt_position position, mlt_producer producer, int mode);

/* Editing: 0, or 1 for a bad index or argument. */
extern int mlt_playlist_move(mlt_playlist self, int from, int to);
extern int mlt_playlist_remove(mlt_playlist self, int index);
extern int mlt_playlist_remove_region(mlt_playlist self, mlt_position position, mlt_position length);
extern int mlt_playlist_move_region(mlt_playlist self, mlt_position position, mlt_position length,
                                    int new_position);
extern int mlt_playlist_repeat_clip(mlt_playlist self, int index, int count);
extern int mlt_playlist_resize_clip(mlt_playlist self, int index, mlt_position in, mlt_position out);
extern int mlt_playlist_resize_clip_with_mix(mlt_playlist self, int index, mlt_position in, mlt_position out);
extern int mlt_playlist_update_inout_for_speed(mlt_playlist self, int index);
extern int mlt_playlist_split(mlt_playlist self, int index, mlt_position offset);
extern mlt_position mlt_playlist_split_at(mlt_playlist self, mlt_position position, int left);
extern int mlt_playlist_join(mlt_playlist self, int index, int count);

/* Mixes. */
extern int mlt_playlist_mix(mlt_playlist self, int index, mlt_position length, mlt_transition transition);
extern int mlt_playlist_mix_add(mlt_playlist self, int index, mlt_transition transition);
extern mlt_transition mlt_playlist_get_mixed_transition(mlt_playlist self, int index);
extern int mlt_playlist_clip_is_mix(mlt_playlist self, int index);
extern int mlt_playlist_clip_is_part_clip_mix(mlt_playlist self, int index);

/* Blanks. */
extern void mlt_playlist_consolidate_blanks(mlt_playlist self, int keep_trailing);
extern int mlt_playlist_is_blank(mlt_playlist self, int index);
extern int mlt_playlist_is_blank_at(mlt_playlist self, mlt_position position);
extern mlt_producer mlt_playlist_replace_with_blank(mlt_playlist self, int index);
extern void mlt_playlist_pad_blanks(mlt_playlist self, mlt_position position, mlt_position length, int find);
extern mlt_position mlt_playlist_blanks_from(mlt_playlist self, int index, int limit);

/* Lookups. */
extern int mlt_playlist_current_clip(mlt_playlist self);
extern mlt_producer mlt_playlist_current(mlt_playlist self);
extern mlt_position mlt_playlist_clip(mlt_playlist self, mlt_whence whence, int index);
extern mlt_producer mlt_playlist_get_clip(mlt_playlist self, int index);
extern mlt_producer mlt_playlist_get_clip_at(mlt_playlist self, mlt_position position);
extern int mlt_playlist_get_clip_index_at(mlt_playlist self, mlt_position position);
extern int mlt_playlist_get_clip_info(mlt_playlist self, mlt_playlist_clip_info *info, int index);
extern mlt_position mlt_playlist_clip_start(mlt_playlist self, int index);
extern mlt_position mlt_playlist_clip_length(mlt_playlist self, int index);

#ifdef __cplusplus
}
#endif

#endif
