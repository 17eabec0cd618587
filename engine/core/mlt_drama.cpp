/*
 * mlt_drama.cpp -- the drama: a tractor of four sub-tractors whose tracks are series, the
 * built-in transitions between them, and the editing operations of the host's timeline.
 */
#include "mlt_drama.h"

#include "mlt_factory.h"
#include "mlt_field.h"
#include "mlt_log.h"
#include "mlt_multitrack.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <algorithm>

namespace {

constexpr int kTractorCount = 4;

// "hide" bits: 1 keeps a track's picture out, 2 its sound.
constexpr int kHidePicture = 1;
constexpr int kHideSound = 2;

constexpr const char *kFade = "audiofadeinout";

// The main video track and the mask composited over it.
constexpr int kMainTrack = 0;
constexpr int kMaskTrack = 1;
constexpr int kWatermarkTrack = 0;

mlt_properties bagOf(mlt_drama self)
{
    return mlt_tractor_properties(&self->parent);
}

mlt_producer producerOf(mlt_drama self)
{
    return mlt_tractor_producer(&self->parent);
}

mlt_profile profileOf(mlt_drama self)
{
    return mlt_service_profile(mlt_tractor_service(&self->parent));
}

bool validType(mlt_drama_tractor_type type)
{
    return type >= mlt_drama_tractor_audio && type <= mlt_drama_tractor_cover;
}

mlt_tractor subTractor(mlt_drama self, mlt_drama_tractor_type type)
{
    return self && validType(type) ? self->tractors[type] : nullptr;
}

mlt_producer subProducer(mlt_drama self, mlt_drama_tractor_type type)
{
    return mlt_tractor_producer(subTractor(self, type));
}

// The series behind a track producer; null for anything else the host may have put there.
mlt_series seriesOf(mlt_producer producer)
{
    if (!producer)
        return nullptr;
    auto series = static_cast<mlt_series>(mlt_properties_get_data(mlt_producer_properties(producer), "series", nullptr));
    return series && mlt_series_producer(series) == producer ? series : nullptr;
}

mlt_series seriesAt(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return seriesOf(mlt_tractor_get_track(subTractor(self, type), track));
}

mlt_series mainSeries(mlt_drama self)
{
    return seriesAt(self, mlt_drama_tractor_video, kMainTrack);
}

mlt_series watermarkSeries(mlt_drama self)
{
    return seriesAt(self, mlt_drama_tractor_cover, kWatermarkTrack);
}

mlt_service laneService(mlt_series series)
{
    return series ? mlt_parallel_service(series->parallel) : nullptr;
}

bool isContinuous(mlt_series series)
{
    return series->parallel && series->parallel->policy == MLT_PARALLEL_POLICY_PLAYLIST;
}

// The built-in transitions: the mix adds the b track's sound to the a track's ("combine"), the
// blend composites the b track's picture over the a track's.
struct Builtin
{
    const char *id;
    bool combine;
};

constexpr Builtin kMix{"mix", true};
constexpr Builtin kBlend{"lumo.blend", false};

// A built-in transition planted in a tractor's field from track a to track b, with the
// creation reference left to the caller; null when the factory has no such service or the
// field refuses it.
mlt_transition plantBuiltin(mlt_profile profile, mlt_tractor tractor, const Builtin &builtin, int a_track,
                            int b_track)
{
    mlt_transition transition = mlt_factory_transition(profile, builtin.id, nullptr);
    if (!transition)
        return nullptr;
    mlt_properties properties = mlt_transition_properties(transition);
    if (builtin.combine)
        mlt_properties_set_int(properties, "combine", 1);
    mlt_properties_set_int(properties, "is_builtin", 1);
    if (mlt_field_plant_transition(mlt_tractor_field(tractor), transition, a_track, b_track) != 0) {
        mlt_transition_close(transition);
        return nullptr;
    }
    return transition;
}

// As plantBuiltin, for transitions that only the field keeps.
void plantShared(mlt_profile profile, mlt_tractor tractor, const Builtin &builtin, int a_track, int b_track)
{
    mlt_transition_close(plantBuiltin(profile, tractor, builtin, a_track, b_track));
}

// The destructor behind "_dummy_queue": the parts the drama holds go with its bag.
void releaseParts(void *data)
{
    auto self = static_cast<mlt_drama>(data);
    for (mlt_tractor &tractor : self->tractors) {
        mlt_tractor_close(tractor);
        tractor = nullptr;
    }
    mlt_transition_close(self->mix);
    self->mix = nullptr;
    mlt_filter_close(self->fade);
    self->fade = nullptr;
}

int makeSubTractors(mlt_drama self)
{
    for (int type = 0; type < kTractorCount; ++type) {
        mlt_tractor tractor = mlt_tractor_new();
        if (!tractor)
            return 1;
        self->tractors[type] = tractor;
        if (mlt_tractor_set_track(&self->parent, mlt_tractor_producer(tractor), type) != 0)
            return 1;
        mlt_properties_set_double(mlt_tractor_properties(tractor), "meta.volume", 1.0);
    }
    return 0;
}

void wireDrama(mlt_drama self, mlt_profile profile)
{
    self->mix = plantBuiltin(profile, &self->parent, kMix, mlt_drama_tractor_audio, mlt_drama_tractor_video);
    plantShared(profile, &self->parent, kBlend, mlt_drama_tractor_video, mlt_drama_tractor_overlay);
    plantShared(profile, &self->parent, kBlend, mlt_drama_tractor_video, mlt_drama_tractor_cover);
}

// The transitions and settings a new series at (type, track) needs to play with the others.
void wireSeries(mlt_drama self, mlt_series series, mlt_drama_tractor_type type, int track)
{
    mlt_tractor tractor = subTractor(self, type);
    mlt_profile profile = profileOf(self);
    // The blend goes in first, so a track that gets both has its mix above the blend.
    if (type != mlt_drama_tractor_audio && track > 0)
        plantShared(profile, tractor, kBlend, 0, track);
    if (type == mlt_drama_tractor_audio || type == mlt_drama_tractor_video) {
        plantShared(profile, tractor, kMix, 0, track);
        mlt_properties_set_double(mlt_series_properties(series), "meta.volume", 1.0);
    }
    if (type == mlt_drama_tractor_video && track == kMainTrack)
        mlt_series_set_prepare(series, 1);
}

mlt_filter fadeFilter(mlt_drama self)
{
    if (!self)
        return nullptr;
    if (!self->fade) {
        mlt_filter filter = mlt_factory_filter(profileOf(self), kFade, nullptr);
        if (!filter)
            return nullptr;
        if (mlt_producer_attach(producerOf(self), filter) != 0) {
            mlt_filter_close(filter);
            return nullptr;
        }
        self->fade = filter;
    }
    return self->fade;
}

int setFade(mlt_drama self, const char *name, int on)
{
    mlt_filter filter = fadeFilter(self);
    if (!filter)
        return -1;
    return mlt_properties_set_int(mlt_filter_properties(filter), name, on > 0 ? 1 : 0);
}

int fadeValue(mlt_drama self, const char *name)
{
    return self && self->fade ? mlt_properties_get_int(mlt_filter_properties(self->fade), name) : 0;
}

bool carriesCurtain(mlt_producer producer)
{
    return producer && mlt_properties_get(mlt_producer_properties(producer), "curtain_type") != nullptr;
}

int curtainTypeOf(mlt_producer producer)
{
    return mlt_properties_get_int(mlt_producer_properties(producer), "curtain_type");
}

// The clip of the main video series at that index when it is a curtain.
mlt_producer curtainAt(mlt_drama self, int clip)
{
    mlt_producer producer = mlt_series_get_clip(mainSeries(self), clip);
    return carriesCurtain(producer) ? producer : nullptr;
}

// The tracks of a curtain that is a tractor; null for any other curtain.
mlt_multitrack curtainTracks(mlt_drama self, int clip)
{
    mlt_producer curtain = curtainAt(self, clip);
    if (!curtain || mlt_service_identify(mlt_producer_service(curtain)) != mlt_service_tractor_type)
        return nullptr;
    return static_cast<mlt_multitrack>(mlt_properties_get_data(mlt_producer_properties(curtain), "multitrack", nullptr));
}

// Calls visit with the bag of every accessory track of the curtain at that index, until it
// returns false; the number of accessory tracks visited.
template <typename Visit>
int forEachAccessory(mlt_drama self, int clip, Visit &&visit)
{
    mlt_multitrack tracks = curtainTracks(self, clip);
    int visited = 0;
    for (int index = 0; index < mlt_multitrack_count(tracks); ++index) {
        mlt_properties track = mlt_producer_properties(mlt_multitrack_track(tracks, index));
        if (!track || mlt_properties_get_int(track, "accessory") == 0)
            continue;
        ++visited;
        if (!visit(track))
            break;
    }
    return visited;
}

// The longest play time of the content the cover tracks are fitted to.
mlt_position contentPlaytime(mlt_drama self)
{
    return std::max({mlt_drama_tractor_playtime(self, mlt_drama_tractor_video),
                     mlt_drama_tractor_playtime(self, mlt_drama_tractor_audio),
                     mlt_drama_tractor_playtime(self, mlt_drama_tractor_overlay)});
}

void fitSeries(mlt_series series, mlt_position playtime)
{
    if (series)
        mlt_producer_set_in_and_out(mlt_series_producer(series), 0, playtime - 1);
}

} // namespace

extern "C" {

// --- creation and access ---------------------------------------------------------------------

mlt_drama mlt_drama_new(mlt_profile profile)
{
    auto self = static_cast<mlt_drama>(mlt_zero_alloc(sizeof(struct mlt_drama_s)));
    if (!self)
        return nullptr;
    // Closing frees the block whether or not the bag came to life.
    if (mlt_tractor_child_init(&self->parent, self) != 0) {
        mlt_tractor_close(&self->parent);
        return nullptr;
    }
    mlt_properties properties = bagOf(self);
    // Registered first so that whatever was made before a failure goes with the drama.
    mlt_properties_set_data(properties, "_dummy_queue", self, 0, releaseParts, nullptr);
    if (makeSubTractors(self) != 0) {
        mlt_drama_close(self);
        return nullptr;
    }
    wireDrama(self, profile);
    mlt_properties_set_int(mlt_tractor_properties(self->tractors[mlt_drama_tractor_audio]), "hide", kHidePicture);
    mlt_properties_set_int(mlt_tractor_properties(self->tractors[mlt_drama_tractor_cover]), "hide", kHideSound);
    mlt_properties_set_double(properties, "meta.volume", 1.0);
    self->sync_compatibility = 1;
    mlt_service_set_profile(mlt_drama_service(self), profile);
    return self;
}

void mlt_drama_close(mlt_drama self)
{
    if (self)
        mlt_tractor_close(&self->parent);
}

mlt_tractor mlt_drama_tractor(mlt_drama self)
{
    return self ? &self->parent : nullptr;
}

mlt_producer mlt_drama_producer(mlt_drama self)
{
    return self ? producerOf(self) : nullptr;
}

mlt_service mlt_drama_service(mlt_drama self)
{
    return self ? mlt_tractor_service(&self->parent) : nullptr;
}

mlt_properties mlt_drama_properties(mlt_drama self)
{
    return self ? bagOf(self) : nullptr;
}

int mlt_drama_set_sync_compatibility(mlt_drama self, int value)
{
    if (!self)
        return -1;
    self->sync_compatibility = value;
    return 0;
}

int mlt_drama_print(mlt_drama self)
{
    if (!self)
        return -1;
    for (int type = 0; type < kTractorCount; ++type) {
        const auto kind = static_cast<mlt_drama_tractor_type>(type);
        mlt_log(self, MLT_LOG_ERROR, "###mlt_drama, tractor(%d)", type);
        const int tracks = mlt_drama_tractor_track_count(self, kind);
        for (int track = 0; track < tracks; ++track) {
            mlt_log(self, MLT_LOG_ERROR, "######mlt_drama, tractor(%d), series producer, track index(%d)", type,
                    track);
            mlt_series_print(seriesAt(self, kind, track));
        }
    }
    return kTractorCount;
}

// --- sub-tractors ----------------------------------------------------------------------------

int mlt_drama_tractor_count(mlt_drama self)
{
    return self ? mlt_multitrack_count(mlt_tractor_multitrack(&self->parent)) : 0;
}

int mlt_drama_tractor_track_count(mlt_drama self, mlt_drama_tractor_type type)
{
    mlt_tractor tractor = subTractor(self, type);
    return tractor ? mlt_multitrack_count(mlt_tractor_multitrack(tractor)) : -1;
}

mlt_producer mlt_drama_tractor_producer(mlt_drama self, mlt_drama_tractor_type type)
{
    return subProducer(self, type);
}

mlt_position mlt_drama_tractor_playtime(mlt_drama self, mlt_drama_tractor_type type)
{
    mlt_producer tractor = subProducer(self, type);
    return tractor ? mlt_producer_get_playtime(tractor) : 0;
}

int mlt_drama_tractor_set_invisibility(mlt_drama self, mlt_drama_tractor_type type, int hide)
{
    return mlt_properties_set_int(mlt_producer_properties(subProducer(self, type)), "hide", hide);
}

int mlt_drama_tractor_invisibility(mlt_drama self, mlt_drama_tractor_type type)
{
    return mlt_properties_get_int(mlt_producer_properties(subProducer(self, type)), "hide");
}

int mlt_drama_tractor_set_audio_volume(mlt_drama self, mlt_drama_tractor_type type, double volume)
{
    return mlt_properties_set_double(mlt_producer_properties(subProducer(self, type)), "meta.volume", volume);
}

double mlt_drama_tractor_audio_volume(mlt_drama self, mlt_drama_tractor_type type)
{
    return mlt_properties_get_double(mlt_producer_properties(subProducer(self, type)), "meta.volume");
}

int mlt_drama_tractor_clear(mlt_drama self, mlt_drama_tractor_type type)
{
    const int tracks = mlt_drama_tractor_track_count(self, type);
    if (tracks < 0)
        return -1;
    for (int track = 0; track < tracks; ++track)
        mlt_series_clear(seriesAt(self, type, track));
    return 0;
}

int mlt_drama_tractor_attach_filter(mlt_drama self, mlt_drama_tractor_type type, mlt_filter filter)
{
    return mlt_service_attach(mlt_producer_service(subProducer(self, type)), filter);
}

int mlt_drama_tractor_detach_filter(mlt_drama self, mlt_drama_tractor_type type, mlt_filter filter)
{
    return mlt_service_detach(mlt_producer_service(subProducer(self, type)), filter);
}

mlt_filter mlt_drama_tractor_filter(mlt_drama self, mlt_drama_tractor_type type, int index)
{
    return mlt_service_filter(mlt_producer_service(subProducer(self, type)), index);
}

int mlt_drama_tractor_filter_count(mlt_drama self, mlt_drama_tractor_type type)
{
    return mlt_service_filter_count(mlt_producer_service(subProducer(self, type)));
}

int mlt_drama_tractor_move_filter(mlt_drama self, mlt_drama_tractor_type type, int from, int to)
{
    return mlt_service_move_filter(mlt_producer_service(subProducer(self, type)), from, to);
}

int mlt_drama_tractor_insert_filter(mlt_drama self, mlt_drama_tractor_type type, mlt_filter filter, int index)
{
    return mlt_service_insert_filter(mlt_producer_service(subProducer(self, type)), filter, index);
}

mlt_service mlt_drama_audio_mix_transition(mlt_drama self)
{
    return self ? mlt_transition_service(self->mix) : nullptr;
}

// --- tracks ----------------------------------------------------------------------------------

mlt_series mlt_drama_track_ensure_series(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    mlt_tractor tractor = subTractor(self, type);
    if (!tractor || track < 0)
        return nullptr;
    // A track the host filled with something else is left as it is.
    if (mlt_producer existing = mlt_tractor_get_track(tractor, track))
        return seriesOf(existing);
    const bool main = type == mlt_drama_tractor_video && track == kMainTrack;
    mlt_series series = mlt_series_new(main ? MLT_PARALLEL_POLICY_PLAYLIST : MLT_PARALLEL_POLICY_MULTITRACK);
    if (!series)
        return nullptr;
    const int error = mlt_tractor_set_track(tractor, mlt_series_producer(series), track);
    // The sub-tractor's track holds the series from here on.
    mlt_series_close(series);
    if (error != 0)
        return nullptr;
    wireSeries(self, series, type, track);
    return series;
}

mlt_producer mlt_drama_track_producer(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return mlt_series_producer(seriesAt(self, type, track));
}

mlt_position mlt_drama_track_playtime(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    mlt_series series = seriesAt(self, type, track);
    return series ? mlt_producer_get_playtime(mlt_series_producer(series)) : 0;
}

int mlt_drama_track_producer_count(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    if (!self)
        return 0;
    return mlt_series_count(seriesAt(self, type, track));
}

mlt_position mlt_drama_track_producer_position(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                               int mode)
{
    return mlt_series_clip_position(seriesAt(self, type, track), clip, mode);
}

int mlt_drama_track_set_main_track_continuous(mlt_drama self, int continuous)
{
    return mlt_series_set_policy(mainSeries(self),
                                 continuous ? MLT_PARALLEL_POLICY_PLAYLIST : MLT_PARALLEL_POLICY_MULTITRACK);
}

int mlt_drama_track_append_producer(mlt_drama self, mlt_producer producer, mlt_drama_tractor_type type, int track,
                                    mlt_position blank_before, mlt_position blank_after)
{
    return mlt_series_connect_with_blank(mlt_drama_track_ensure_series(self, type, track), producer, blank_before,
                                         blank_after);
}

int mlt_drama_track_insert_producer_at_position(mlt_drama self, mlt_producer producer, mlt_drama_tractor_type type,
                                                int track, mlt_position position)
{
    return mlt_drama_track_append_producer(self, producer, type, track, position, 0);
}

int mlt_drama_track_insert_producer_at_clip(mlt_drama self, mlt_producer producer, mlt_drama_tractor_type type,
                                            int track, int clip)
{
    return mlt_series_insert(mlt_drama_track_ensure_series(self, type, track), producer, clip);
}

int mlt_drama_track_remove_producer_at_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                                mlt_position position)
{
    return mlt_series_position_remove(seriesAt(self, type, track), position);
}

int mlt_drama_track_remove_producer_at_clip(mlt_drama self, mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_remove(seriesAt(self, type, track), clip);
}

int mlt_drama_track_replace_producer(mlt_drama self, mlt_producer producer, mlt_drama_tractor_type type, int track,
                                     int clip)
{
    return mlt_series_replace(seriesAt(self, type, track), producer, clip);
}

int mlt_drama_track_blank_producer(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                   mlt_position blank_before, mlt_position blank_after)
{
    return mlt_series_blank_clip(seriesAt(self, type, track), clip, blank_before, blank_after);
}

int mlt_drama_track_move_producer_clip(mlt_drama self, mlt_drama_tractor_type type, int track, int from, int to)
{
    return mlt_series_move(seriesAt(self, type, track), from, to);
}

int mlt_drama_track_repeat_producer(mlt_drama self, mlt_drama_tractor_type type, int track, int clip, int count)
{
    return mlt_series_repeat_clip(seriesAt(self, type, track), clip, count);
}

int mlt_drama_track_refresh_producer(mlt_drama self, mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_refesh_clip(seriesAt(self, type, track), clip);
}

mlt_parallel_entry mlt_drama_track_producer_info(mlt_drama self, mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_get_clip_info(seriesAt(self, type, track), clip);
}

mlt_producer mlt_drama_track_producer_at_clip(mlt_drama self, mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_get_clip(seriesAt(self, type, track), clip);
}

mlt_producer mlt_drama_track_producer_locate(mlt_drama self, mlt_drama_tractor_type type, int track,
                                             mlt_position *position, int *clip, mlt_position *end)
{
    return mlt_series_locate(seriesAt(self, type, track), position, clip, end);
}

int mlt_drama_track_producer_blank_at_clip(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                           mlt_position *before, mlt_position *after)
{
    return mlt_series_blank_at_clip(seriesAt(self, type, track), clip, before, after);
}

int mlt_drama_track_producer_blank_at_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                               mlt_position position, mlt_position *before, mlt_position *after)
{
    return mlt_series_blank_at_position(seriesAt(self, type, track), position, before, after);
}

int mlt_drama_track_producer_clip_at_position(mlt_drama self, mlt_drama_tractor_type type, int track,
                                              mlt_position position)
{
    return mlt_series_position_clip(seriesAt(self, type, track), position);
}

int mlt_drama_track_set_invisibility(mlt_drama self, mlt_drama_tractor_type type, int track, int hide)
{
    return mlt_properties_set_int(mlt_series_properties(seriesAt(self, type, track)), "hide", hide);
}

int mlt_drama_track_invisibility(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return mlt_properties_get_int(mlt_series_properties(seriesAt(self, type, track)), "hide");
}

int mlt_drama_track_set_audio_volume(mlt_drama self, mlt_drama_tractor_type type, int track, double volume)
{
    return mlt_properties_set_double(mlt_series_properties(seriesAt(self, type, track)), "meta.volume", volume);
}

double mlt_drama_track_audio_volume(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return mlt_properties_get_double(mlt_series_properties(seriesAt(self, type, track)), "meta.volume");
}

int mlt_drama_track_clear(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return mlt_series_clear(seriesAt(self, type, track));
}

// --- track filters ---------------------------------------------------------------------------

int mlt_drama_track_attach_filter(mlt_drama self, mlt_drama_tractor_type type, int track, mlt_filter filter)
{
    return mlt_service_attach(mlt_series_service(seriesAt(self, type, track)), filter);
}

int mlt_drama_track_detach_filter(mlt_drama self, mlt_drama_tractor_type type, int track, mlt_filter filter)
{
    return mlt_service_detach(mlt_series_service(seriesAt(self, type, track)), filter);
}

mlt_filter mlt_drama_track_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int index)
{
    return mlt_service_filter(mlt_series_service(seriesAt(self, type, track)), index);
}

int mlt_drama_track_filter_count(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return mlt_service_filter_count(mlt_series_service(seriesAt(self, type, track)));
}

int mlt_drama_track_move_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int from, int to)
{
    return mlt_service_move_filter(mlt_series_service(seriesAt(self, type, track)), from, to);
}

int mlt_drama_track_insert_filter(mlt_drama self, mlt_drama_tractor_type type, int track, mlt_filter filter,
                                  int index)
{
    return mlt_service_insert_filter(mlt_series_service(seriesAt(self, type, track)), filter, index);
}

int mlt_drama_track_parallel_attach_filter(mlt_drama self, mlt_drama_tractor_type type, int track, mlt_filter filter)
{
    return mlt_service_attach(laneService(seriesAt(self, type, track)), filter);
}

int mlt_drama_track_parallel_detach_filter(mlt_drama self, mlt_drama_tractor_type type, int track, mlt_filter filter)
{
    return mlt_service_detach(laneService(seriesAt(self, type, track)), filter);
}

mlt_filter mlt_drama_track_parallel_track_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int index)
{
    return mlt_service_filter(laneService(seriesAt(self, type, track)), index);
}

int mlt_drama_track_parallel_filter_count(mlt_drama self, mlt_drama_tractor_type type, int track)
{
    return mlt_service_filter_count(laneService(seriesAt(self, type, track)));
}

int mlt_drama_track_parallel_move_filter(mlt_drama self, mlt_drama_tractor_type type, int track, int from, int to)
{
    return mlt_service_move_filter(laneService(seriesAt(self, type, track)), from, to);
}

int mlt_drama_track_parallel_insert_filter(mlt_drama self, mlt_drama_tractor_type type, int track,
                                           mlt_filter filter, int index)
{
    return mlt_service_insert_filter(laneService(seriesAt(self, type, track)), filter, index);
}

// --- track transitions -----------------------------------------------------------------------

int mlt_drama_track_plant_transition(mlt_drama self, mlt_service transition, mlt_drama_tractor_type type, int track,
                                     int clip)
{
    return mlt_series_plant_transition(seriesAt(self, type, track), transition, clip);
}

int mlt_drama_track_plant_transition_filter(mlt_drama self, mlt_transition transition, mlt_filter filter,
                                            mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_plant_transition_filter(seriesAt(self, type, track), transition, filter, clip);
}

int mlt_drama_track_remove_transition(mlt_drama self, mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_remove_transition(seriesAt(self, type, track), clip);
}

mlt_transition mlt_drama_track_transition(mlt_drama self, mlt_drama_tractor_type type, int track, int clip)
{
    return mlt_series_get_transition(seriesAt(self, type, track), clip);
}

int mlt_drama_track_transition_position(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                        mlt_position *in, mlt_position *out)
{
    return mlt_series_transition_position(seriesAt(self, type, track), clip, in, out);
}

int mlt_drama_track_transition_interspace(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                          mlt_position *before, mlt_position *after)
{
    return mlt_series_transition_interspace(seriesAt(self, type, track), clip, before, after);
}

int mlt_drama_track_transition_set_length(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                          mlt_position length)
{
    return mlt_series_transition_set_length(seriesAt(self, type, track), clip, length);
}

int mlt_drama_set_video_prepare(mlt_drama self, int prepare)
{
    return mlt_series_set_prepare(mlt_drama_track_ensure_series(self, mlt_drama_tractor_video, kMainTrack), prepare);
}

// --- composite operations --------------------------------------------------------------------

int mlt_drama_move_producer_position(mlt_drama self, mlt_drama_tractor_type type, int from_track, int clip,
                                     int to_track, mlt_position position)
{
    mlt_series source = seriesAt(self, type, from_track);
    mlt_producer producer = mlt_series_get_clip(source, clip);
    // Checked before the clip leaves its track, so that a move that cannot land loses nothing.
    if (!producer || position < 0)
        return -1;
    mlt_series target = mlt_drama_track_ensure_series(self, type, to_track);
    if (!target)
        return -1;
    mlt_properties held = mlt_producer_properties(producer);
    mlt_properties_inc_ref(held);
    int result = mlt_series_remove(source, clip);
    if (result == 0)
        result = mlt_series_connect_with_blank(target, producer, position, 0);
    mlt_properties_close(held);
    return result;
}

int mlt_drama_track_set_clip_in_and_out(mlt_drama self, mlt_drama_tractor_type type, int track, int clip,
                                        int without_blank)
{
    if (!self)
        return -1;
    mlt_series series = seriesAt(self, type, track);
    mlt_parallel_entry entry = mlt_series_get_clip_info(series, clip);
    if (!entry) {
        mlt_producer_set_clip_in_and_out(producerOf(self), -1, -1);
        return -1;
    }
    mlt_position in = entry->frame_in;
    mlt_position out = entry->frame_out;
    // On a continuous track the clip's range holds its blanks: the picture lies inside them.
    if (without_blank && isContinuous(series)) {
        in += entry->blank_before;
        out -= entry->blank_after;
    }
    mlt_parallel_entry_close(entry);
    mlt_producer_set_clip_in_and_out(producerOf(self), in, out);
    return 0;
}

// --- watermark -------------------------------------------------------------------------------

int mlt_drama_set_watermark(mlt_drama self, mlt_producer producer)
{
    mlt_series series = mlt_drama_track_ensure_series(self, mlt_drama_tractor_cover, kWatermarkTrack);
    mlt_series_clear(series);
    return mlt_series_connect_with_blank(series, producer, 0, 0);
}

mlt_producer mlt_drama_watermark_producer(mlt_drama self, int index)
{
    return mlt_series_get_clip(watermarkSeries(self), index);
}

mlt_parallel_entry mlt_drama_watermark_info(mlt_drama self, int index)
{
    return mlt_series_get_clip_info(watermarkSeries(self), index);
}

int mlt_drama_watermark_count(mlt_drama self)
{
    return mlt_series_count(watermarkSeries(self));
}

mlt_position mlt_drama_watermark_playtime(mlt_drama self)
{
    return mlt_drama_track_playtime(self, mlt_drama_tractor_cover, kWatermarkTrack);
}

int mlt_drama_clear_watermark(mlt_drama self)
{
    return mlt_series_clear(watermarkSeries(self));
}

int mlt_drama_set_watermark_visibility(mlt_drama self, int hide)
{
    return mlt_drama_track_set_invisibility(self, mlt_drama_tractor_cover, kWatermarkTrack, hide);
}

int mlt_drama_watermark_visibility(mlt_drama self)
{
    return mlt_drama_track_invisibility(self, mlt_drama_tractor_cover, kWatermarkTrack);
}

// --- curtains --------------------------------------------------------------------------------

int mlt_drama_set_curtain(mlt_drama self, mlt_producer producer, mlt_curtain_type curtain_type)
{
    if (!self || !producer)
        return -1;
    const bool ending = curtain_type == mlt_curtain_ending;
    mlt_series series = mainSeries(self);
    int count = mlt_series_count(series);
    if (count > 0) {
        const int end = ending ? count - 1 : 0;
        mlt_producer current = mlt_series_get_clip(series, end);
        if (current && curtainTypeOf(current) == curtain_type)
            mlt_series_remove(series, end);
        count = mlt_series_count(series);
    }
    mlt_properties_set_int(mlt_producer_properties(producer), "curtain_type", curtain_type);
    // A missing series counts -1 clips, which the insert refuses for an ending curtain.
    series = mlt_drama_track_ensure_series(self, mlt_drama_tractor_video, kMainTrack);
    return mlt_series_insert(series, producer, ending ? count : 0);
}

mlt_producer mlt_drama_curtain_producer(mlt_drama self, int clip)
{
    return curtainAt(self, clip);
}

mlt_parallel_entry mlt_drama_curtain_info(mlt_drama self, int clip)
{
    return curtainAt(self, clip) ? mlt_series_get_clip_info(mainSeries(self), clip) : nullptr;
}

int mlt_drama_clear_curtain(mlt_drama self)
{
    mlt_series series = mainSeries(self);
    if (!series)
        return -1;
    const int last = mlt_series_count(series) - 1;
    if (carriesCurtain(mlt_series_get_clip(series, last)))
        mlt_series_remove(series, last);
    if (carriesCurtain(mlt_series_get_clip(series, 0)))
        mlt_series_remove(series, 0);
    return 0;
}

int mlt_drama_curtain_count(mlt_drama self)
{
    mlt_series series = mainSeries(self);
    const int count = mlt_series_count(series);
    if (count <= 0)
        return 0;
    return (carriesCurtain(mlt_series_get_clip(series, count - 1)) ? 1 : 0) +
           (carriesCurtain(mlt_series_get_clip(series, 0)) ? 1 : 0);
}

int mlt_drama_set_curtain_accessory_visibility(mlt_drama self, int clip, int hide)
{
    const int found = forEachAccessory(self, clip, [hide](mlt_properties track) {
        mlt_properties_set_int(track, "hide", hide);
        return true;
    });
    return found > 0 ? 0 : -1;
}

int mlt_drama_curtain_accessory_visibility(mlt_drama self, int clip)
{
    int hide = 0;
    forEachAccessory(self, clip, [&hide](mlt_properties track) {
        hide = mlt_properties_get_int(track, "hide");
        return false;
    });
    return hide;
}

// --- play-time fitting -----------------------------------------------------------------------

int mlt_drama_sync_mask_playtime(mlt_drama self)
{
    if (!self)
        return -1;
    const mlt_position main = mlt_drama_track_playtime(self, mlt_drama_tractor_video, kMainTrack);
    if (mlt_drama_track_playtime(self, mlt_drama_tractor_video, kMaskTrack) > main)
        fitSeries(seriesAt(self, mlt_drama_tractor_video, kMaskTrack), main);
    return 0;
}

int mlt_drama_sync_watermark_playtime(mlt_drama self)
{
    if (!self)
        return -1;
    fitSeries(watermarkSeries(self), contentPlaytime(self));
    return 0;
}

int mlt_drama_sync_cover_playtime(mlt_drama self)
{
    if (!self)
        return -1;
    const mlt_position playtime = contentPlaytime(self);
    const int tracks = mlt_drama_tractor_track_count(self, mlt_drama_tractor_cover);
    for (int track = 0; track < tracks; ++track)
        fitSeries(seriesAt(self, mlt_drama_tractor_cover, track), playtime);
    return 0;
}

// --- audio fades -----------------------------------------------------------------------------

int mlt_drama_set_audio_fadein(mlt_drama self, int fade_in)
{
    return setFade(self, "fade_in", fade_in);
}

int mlt_drama_set_audio_fadeout(mlt_drama self, int fade_out)
{
    return setFade(self, "fade_out", fade_out);
}

int mlt_drama_audio_fadein(mlt_drama self)
{
    return fadeValue(self, "fade_in");
}

int mlt_drama_audio_fadeout(mlt_drama self)
{
    return fadeValue(self, "fade_out");
}

// --- mask ------------------------------------------------------------------------------------

int mlt_drama_plant_mask_transition(mlt_drama self, mlt_transition transition)
{
    mlt_tractor video = subTractor(self, mlt_drama_tractor_video);
    if (!video || !transition)
        return -1;
    return mlt_field_replace_plant_transition(mlt_tractor_field(video), transition, kMainTrack, kMaskTrack);
}

} // extern "C"
