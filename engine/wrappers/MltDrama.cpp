#include "MltDrama.h"

#include "MltFilter.h"
#include "MltProducer.h"
#include "MltProfile.h"
#include "MltTransition.h"

#include "mlt_templat.h"

namespace Mlt {

namespace {

// Hosts hand the sub-tractor type over as a plain int; only 0..3 are values of the enum, so
// anything else is refused here instead of being converted.
template <typename Result, typename Call>
Result onType(int type, Result refused, Call call)
{
    if (type < mlt_drama_tractor_audio || type > mlt_drama_tractor_cover)
        return refused;
    return call(static_cast<mlt_drama_tractor_type>(type));
}

// The span of a clip record; the engine lays clips out inclusive of both ends.
mlt_position spanOf(mlt_parallel_entry entry)
{
    return entry->frame_out - entry->frame_in + 1;
}

mlt_filter engineFilter(Filter *filter)
{
    return filter ? filter->get_filter() : nullptr;
}

mlt_transition engineTransition(Transition *transition)
{
    return transition ? transition->get_transition() : nullptr;
}

Producer *newWrapper(mlt_producer producer)
{
    return producer ? new Producer(producer) : nullptr;
}

} // namespace

Drama *Drama::newDrama(Profile &profile)
{
    mlt_drama made = mlt_drama_new(profile.get_profile());
    auto *wrapper = new Drama(made);
    // The wrapper took its own reference: hand over the creator's.
    mlt_drama_close(made);
    return wrapper;
}

Drama::Drama(mlt_drama drama) : Tractor(mlt_drama_tractor(drama)), drama(drama)
{
}

mlt_tractor Drama::get_tractor()
{
    return mlt_drama_tractor(drama);
}

mlt_drama Drama::get_drama()
{
    return drama;
}

void Drama::set_sync_compatibility(int value)
{
    mlt_drama_set_sync_compatibility(drama, value);
}

void Drama::serialize_to_template(const char *path, const char *name)
{
    serializeToTemplate(drama, path, name);
}

void Drama::set_video_prepare(int prepare)
{
    mlt_drama_set_video_prepare(drama, prepare);
}

int Drama::set_main_track_continuous(int continuous)
{
    return mlt_drama_track_set_main_track_continuous(drama, continuous);
}

int Drama::print_track_message()
{
    return mlt_drama_print(drama);
}

int Drama::set_audio_fadein(int fade_in)
{
    return mlt_drama_set_audio_fadein(drama, fade_in);
}

int Drama::set_audio_fadeout(int fade_out)
{
    return mlt_drama_set_audio_fadeout(drama, fade_out);
}

int Drama::audio_fadein()
{
    return mlt_drama_audio_fadein(drama);
}

int Drama::audio_fadeout()
{
    return mlt_drama_audio_fadeout(drama);
}

int Drama::tractor_count()
{
    return mlt_drama_tractor_count(drama);
}

int Drama::tractor_track_count(int type)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_track_count(drama, kind); });
}

mlt_producer Drama::tractor_producer(int type)
{
    return onType(type, mlt_producer(nullptr),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_producer(drama, kind); });
}

mlt_position Drama::tractor_playtime(int type)
{
    return onType(type, mlt_position(0),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_playtime(drama, kind); });
}

int Drama::tractor_set_invisibility(int type, int hide)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_tractor_set_invisibility(drama, kind, hide);
    });
}

int Drama::tractor_invisibility(int type)
{
    return onType(type, 0, [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_invisibility(drama, kind); });
}

int Drama::tractor_set_audio_volume(int type, double volume)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_tractor_set_audio_volume(drama, kind, volume);
    });
}

double Drama::tractor_audio_volume(int type)
{
    return onType(type, 0.0,
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_audio_volume(drama, kind); });
}

int Drama::tractor_clear(int type)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_clear(drama, kind); });
}

int Drama::tractor_attach_filter(int type, Filter &filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_tractor_attach_filter(drama, kind, filter.get_filter());
    });
}

int Drama::tractor_detach_filter(int type, Filter &filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_tractor_detach_filter(drama, kind, filter.get_filter());
    });
}

mlt_filter Drama::tractor_filter(int type, int index)
{
    return onType(type, mlt_filter(nullptr),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_filter(drama, kind, index); });
}

int Drama::tractor_filter_count(int type)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_filter_count(drama, kind); });
}

int Drama::tractor_move_filter(int type, int from, int to)
{
    return onType(type, -1,
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_tractor_move_filter(drama, kind, from, to); });
}

int Drama::tractor_insert_filter(int type, Filter &filter, int index)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_tractor_insert_filter(drama, kind, filter.get_filter(), index);
    });
}

mlt_producer Drama::track_producer(int type, int track)
{
    return onType(type, mlt_producer(nullptr),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_producer(drama, kind, track); });
}

mlt_position Drama::track_playtime(int type, int track)
{
    return onType(type, mlt_position(0),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_playtime(drama, kind, track); });
}

int Drama::track_producer_count(int type, int track)
{
    return onType(type, -1,
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_producer_count(drama, kind, track); });
}

mlt_position Drama::track_producer_position(int type, int track, int clip, int mode)
{
    return onType(type, mlt_position(-1), [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_position(drama, kind, track, clip, mode);
    });
}

int Drama::track_append_producer(Producer &producer, int type, int track, mlt_position blank_before,
                                 mlt_position blank_after)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_append_producer(drama, producer.get_producer(), kind, track, blank_before,
                                               blank_after);
    });
}

int Drama::track_insert_producer_at_position(Producer &producer, int type, int track, mlt_position position)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_insert_producer_at_position(drama, producer.get_producer(), kind, track, position);
    });
}

int Drama::track_insert_producer_at_clip(Producer &producer, int type, int track, int clip)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_insert_producer_at_clip(drama, producer.get_producer(), kind, track, clip);
    });
}

int Drama::track_replace_producer(Producer &producer, int type, int track, int clip)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_replace_producer(drama, producer.get_producer(), kind, track, clip);
    });
}

int Drama::track_remove_producer_at_clip(int type, int track, int clip)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_remove_producer_at_clip(drama, kind, track, clip);
    });
}

int Drama::track_remove_producer_at_position(int type, int track, mlt_position position)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_remove_producer_at_position(drama, kind, track, position);
    });
}

int Drama::track_blank_producer(int type, int track, int clip, mlt_position blank_before, mlt_position blank_after)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_blank_producer(drama, kind, track, clip, blank_before, blank_after);
    });
}

int Drama::track_move_producer_to_clip(int type, int track, int from, int to)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_move_producer_clip(drama, kind, track, from, to);
    });
}

int Drama::track_move_producer_to_position(int type, int track, int clip, int target_track, mlt_position position)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_move_producer_position(drama, kind, track, clip, target_track, position);
    });
}

int Drama::track_repeat_producer(int type, int track, int clip, int count)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_repeat_producer(drama, kind, track, clip, count);
    });
}

int Drama::track_refresh_producer(int type, int track, int clip)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_refresh_producer(drama, kind, track, clip);
    });
}

mlt_producer Drama::track_producer_at_clip(int type, int track, int clip)
{
    return onType(type, mlt_producer(nullptr), [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_at_clip(drama, kind, track, clip);
    });
}

int Drama::track_producer_clip_at_position(int type, int track, mlt_position position)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_clip_at_position(drama, kind, track, position);
    });
}

mlt_producer Drama::track_producer_locate(int type, int track, mlt_position *position, int *clip,
                                          mlt_position *start)
{
    return onType(type, mlt_producer(nullptr), [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_locate(drama, kind, track, position, clip, start);
    });
}

int Drama::track_producer_blank_at_clip(int type, int track, int clip, mlt_position *before, mlt_position *after)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_blank_at_clip(drama, kind, track, clip, before, after);
    });
}

int Drama::track_producer_blank_at_position(int type, int track, mlt_position position, mlt_position *before,
                                            mlt_position *after)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_blank_at_position(drama, kind, track, position, before, after);
    });
}

bool Drama::track_producer_info(int type, int track, int clip, mlt_position &in, mlt_position &length,
                                int &overlap, mlt_position &blank_before, mlt_position &blank_after, bool)
{
    mlt_parallel_entry entry = onType(type, mlt_parallel_entry(nullptr), [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_producer_info(drama, kind, track, clip);
    });
    if (!entry)
        return false;
    in = entry->frame_in;
    length = spanOf(entry);
    overlap = entry->overlap;
    blank_before = entry->blank_before;
    blank_after = entry->blank_after;
    return true;
}

int Drama::track_set_invisibility(int type, int track, int hide)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_set_invisibility(drama, kind, track, hide);
    });
}

int Drama::track_invisibility(int type, int track)
{
    return onType(type, 0,
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_invisibility(drama, kind, track); });
}

int Drama::track_set_audio_volume(int type, int track, double volume)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_set_audio_volume(drama, kind, track, volume);
    });
}

double Drama::track_audio_volume(int type, int track)
{
    return onType(type, 0.0,
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_audio_volume(drama, kind, track); });
}

int Drama::track_set_clip_in_and_out(int type, int track, int clip, int without_blank)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_set_clip_in_and_out(drama, kind, track, clip, without_blank);
    });
}

int Drama::track_clear(int type, int track)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) { return mlt_drama_track_clear(drama, kind, track); });
}

int Drama::track_attach_filter(int type, int track, Filter &filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_attach_filter(drama, kind, track, filter.get_filter());
    });
}

int Drama::track_detach_filter(int type, int track, Filter &filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_detach_filter(drama, kind, track, filter.get_filter());
    });
}

mlt_filter Drama::track_filter(int type, int track, int index)
{
    return onType(type, mlt_filter(nullptr),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_filter(drama, kind, track, index); });
}

int Drama::track_filter_count(int type, int track)
{
    return onType(type, -1,
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_filter_count(drama, kind, track); });
}

int Drama::track_move_filter(int type, int track, int from, int to)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_move_filter(drama, kind, track, from, to);
    });
}

int Drama::track_insert_filter(int type, int track, Filter &filter, int index)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_insert_filter(drama, kind, track, filter.get_filter(), index);
    });
}

int Drama::track_parallel_attach_filter(int type, int track, Filter &filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_parallel_attach_filter(drama, kind, track, filter.get_filter());
    });
}

int Drama::track_parallel_detach_filter(int type, int track, Filter &filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_parallel_detach_filter(drama, kind, track, filter.get_filter());
    });
}

mlt_filter Drama::track_parallel_filter(int type, int track, int index)
{
    return onType(type, mlt_filter(nullptr), [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_parallel_track_filter(drama, kind, track, index);
    });
}

int Drama::track_parallel_filter_count(int type, int track)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_parallel_filter_count(drama, kind, track);
    });
}

int Drama::track_parallel_move_filter(int type, int track, int from, int to)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_parallel_move_filter(drama, kind, track, from, to);
    });
}

int Drama::track_parallel_insert_filter(int type, int track, Filter &filter, int index)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_parallel_insert_filter(drama, kind, track, filter.get_filter(), index);
    });
}

int Drama::track_plant_transition_filter(int type, int track, int clip, Transition *transition, Filter *filter)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_plant_transition_filter(drama, engineTransition(transition), engineFilter(filter),
                                                       kind, track, clip);
    });
}

int Drama::track_remove_transition(int type, int track, int clip)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_remove_transition(drama, kind, track, clip);
    });
}

mlt_transition Drama::track_transition(int type, int track, int clip)
{
    return onType(type, mlt_transition(nullptr),
                  [&](mlt_drama_tractor_type kind) { return mlt_drama_track_transition(drama, kind, track, clip); });
}

int Drama::track_transition_position(int type, int track, int clip, mlt_position *start, mlt_position *end)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_transition_position(drama, kind, track, clip, start, end);
    });
}

int Drama::track_transition_interspace(int type, int track, int clip, mlt_position *before, mlt_position *after)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_transition_interspace(drama, kind, track, clip, before, after);
    });
}

int Drama::track_transition_set_length(int type, int track, int clip, mlt_position length)
{
    return onType(type, -1, [&](mlt_drama_tractor_type kind) {
        return mlt_drama_track_transition_set_length(drama, kind, track, clip, length);
    });
}

int Drama::set_watermark(Producer &producer)
{
    return mlt_drama_set_watermark(drama, producer.get_producer());
}

int Drama::clear_watermark()
{
    return mlt_drama_clear_watermark(drama);
}

int Drama::set_watermark_visibility(int hide)
{
    return mlt_drama_set_watermark_visibility(drama, hide);
}

int Drama::watermark_visibility()
{
    return mlt_drama_watermark_visibility(drama);
}

Producer *Drama::watermark_producer_at(int index)
{
    return newWrapper(mlt_drama_watermark_producer(drama, index));
}

mlt_position Drama::watermark_playtime()
{
    return mlt_drama_watermark_playtime(drama);
}

int Drama::synchronize_watermark_playtime()
{
    return mlt_drama_sync_watermark_playtime(drama);
}

int Drama::set_curtain(Producer &producer, mlt_curtain_type curtain_type)
{
    return mlt_drama_set_curtain(drama, producer.get_producer(), curtain_type);
}

int Drama::clear_curtain()
{
    return mlt_drama_clear_curtain(drama);
}

Producer *Drama::curtain_producer_at(int index)
{
    return newWrapper(mlt_drama_curtain_producer(drama, index));
}

int Drama::set_curtain_accessory_visibility(int index, int hide)
{
    return mlt_drama_set_curtain_accessory_visibility(drama, index, hide);
}

int Drama::curtain_accessory_visibility(int index)
{
    return mlt_drama_curtain_accessory_visibility(drama, index);
}

bool Drama::curtain_info(int index, mlt_position &in, mlt_position &length, int &overlap, bool)
{
    mlt_parallel_entry entry = mlt_drama_curtain_info(drama, index);
    if (!entry)
        return false;
    in = entry->frame_in;
    length = spanOf(entry);
    overlap = entry->overlap;
    return true;
}

} // namespace Mlt
