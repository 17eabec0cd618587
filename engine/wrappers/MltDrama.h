// Mlt::Drama -- the wrapper through which a host builds and edits a project's composition: the
// drama's four sub-tractors, their tracks and clips, the watermark and the curtains.
//
// Sub-tractor types arrive as the host's int (0 audio, 1 video, 2 overlay, 3 cover). A value
// outside that range names no sub-tractor and is refused before it reaches the engine: counts,
// indexes, positions and changes give -1, lookups null, play times and property reads 0.
#ifndef MLT_WRAPPERS_DRAMA_H
#define MLT_WRAPPERS_DRAMA_H

#include "MltTractor.h"
#include "mlt_drama.h"

namespace Mlt {

class Filter;
class Producer;
class Profile;
class Transition;

class Drama : public Tractor
{
public:
    // A new drama with the profile; the wrapper holds its only reference. The caller deletes it.
    static Drama *newDrama(Profile &profile);
    // Wraps a drama and adds a reference of its own.
    Drama(mlt_drama drama);
    Drama &operator=(const Drama &) = delete;
    // The tractor part holds the one reference and closes it.
    ~Drama() override = default;

    mlt_tractor get_tractor() override;
    virtual mlt_drama get_drama();

    // Drama-wide settings.
    void set_sync_compatibility(int value);
    void set_video_prepare(int prepare);
    int set_main_track_continuous(int continuous);
    int print_track_message();
    int set_audio_fadein(int fade_in);
    int set_audio_fadeout(int fade_out);
    int audio_fadein();
    int audio_fadeout();
    // Writes the drama as an encrypted template file at path, named name.
    void serialize_to_template(const char *path, const char *name);

    // Sub-tractors.
    int tractor_count();
    int tractor_track_count(int type);
    mlt_producer tractor_producer(int type);
    mlt_position tractor_playtime(int type);
    int tractor_set_invisibility(int type, int hide);
    int tractor_invisibility(int type);
    int tractor_set_audio_volume(int type, double volume);
    double tractor_audio_volume(int type);
    int tractor_clear(int type);
    int tractor_attach_filter(int type, Filter &filter);
    int tractor_detach_filter(int type, Filter &filter);
    mlt_filter tractor_filter(int type, int index);
    int tractor_filter_count(int type);
    int tractor_move_filter(int type, int from, int to);
    int tractor_insert_filter(int type, Filter &filter, int index);

    // Tracks and their clips.
    mlt_producer track_producer(int type, int track);
    mlt_position track_playtime(int type, int track);
    int track_producer_count(int type, int track);
    mlt_position track_producer_position(int type, int track, int clip, int mode);
    int track_append_producer(Producer &producer, int type, int track, mlt_position blank_before,
                              mlt_position blank_after);
    int track_insert_producer_at_position(Producer &producer, int type, int track, mlt_position position);
    int track_insert_producer_at_clip(Producer &producer, int type, int track, int clip);
    int track_replace_producer(Producer &producer, int type, int track, int clip);
    int track_remove_producer_at_clip(int type, int track, int clip);
    int track_remove_producer_at_position(int type, int track, mlt_position position);
    int track_blank_producer(int type, int track, int clip, mlt_position blank_before, mlt_position blank_after);
    int track_move_producer_to_clip(int type, int track, int from, int to);
    int track_move_producer_to_position(int type, int track, int clip, int target_track, mlt_position position);
    int track_repeat_producer(int type, int track, int clip, int count);
    int track_refresh_producer(int type, int track, int clip);
    mlt_producer track_producer_at_clip(int type, int track, int clip);
    int track_producer_clip_at_position(int type, int track, mlt_position position);
    mlt_producer track_producer_locate(int type, int track, mlt_position *position, int *clip, mlt_position *start);
    int track_producer_blank_at_clip(int type, int track, int clip, mlt_position *before, mlt_position *after);
    int track_producer_blank_at_position(int type, int track, mlt_position position, mlt_position *before,
                                         mlt_position *after);
    // The clip's record; false, with the outputs untouched, when there is no such clip. The
    // length is always the clip's whole span (frame_in to frame_out): the flag is kept for the
    // hosts' calls and changes nothing.
    bool track_producer_info(int type, int track, int clip, mlt_position &in, mlt_position &length, int &overlap,
                             mlt_position &blank_before, mlt_position &blank_after, bool with_transition);
    int track_set_invisibility(int type, int track, int hide);
    int track_invisibility(int type, int track);
    int track_set_audio_volume(int type, int track, double volume);
    double track_audio_volume(int type, int track);
    int track_set_clip_in_and_out(int type, int track, int clip, int without_blank);
    int track_clear(int type, int track);

    // Filters of a track's series.
    int track_attach_filter(int type, int track, Filter &filter);
    int track_detach_filter(int type, int track, Filter &filter);
    mlt_filter track_filter(int type, int track, int index);
    int track_filter_count(int type, int track);
    int track_move_filter(int type, int track, int from, int to);
    int track_insert_filter(int type, int track, Filter &filter, int index);

    // Filters of the series' lanes, which see both clips of a transition.
    int track_parallel_attach_filter(int type, int track, Filter &filter);
    int track_parallel_detach_filter(int type, int track, Filter &filter);
    mlt_filter track_parallel_filter(int type, int track, int index);
    int track_parallel_filter_count(int type, int track);
    int track_parallel_move_filter(int type, int track, int from, int to);
    int track_parallel_insert_filter(int type, int track, Filter &filter, int index);

    // Transitions from a clip to the next one. Either pointer may be null; a null transition
    // removes the one planted there.
    int track_plant_transition_filter(int type, int track, int clip, Transition *transition, Filter *filter);
    int track_remove_transition(int type, int track, int clip);
    mlt_transition track_transition(int type, int track, int clip);
    int track_transition_position(int type, int track, int clip, mlt_position *start, mlt_position *end);
    int track_transition_interspace(int type, int track, int clip, mlt_position *before, mlt_position *after);
    int track_transition_set_length(int type, int track, int clip, mlt_position length);

    // The watermark: cover track 0.
    int set_watermark(Producer &producer);
    int clear_watermark();
    int set_watermark_visibility(int hide);
    int watermark_visibility();
    // A new wrapper, or null past the watermark clips; the caller deletes it.
    Producer *watermark_producer_at(int index);
    mlt_position watermark_playtime();
    int synchronize_watermark_playtime();

    // Curtains of the main video track.
    int set_curtain(Producer &producer, mlt_curtain_type curtain_type);
    int clear_curtain();
    // A new wrapper, or null when that clip is no curtain; the caller deletes it.
    Producer *curtain_producer_at(int index);
    int set_curtain_accessory_visibility(int index, int hide);
    int curtain_accessory_visibility(int index);
    // As track_producer_info, for the curtain clip at index; false when that clip is no curtain.
    bool curtain_info(int index, mlt_position &in, mlt_position &length, int &overlap, bool with_transition);

private:
    // A second view of the object the tractor part holds; no reference of its own.
    mlt_drama drama;
};

} // namespace Mlt

#endif
