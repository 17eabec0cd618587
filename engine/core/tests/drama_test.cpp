// The drama: its wiring of sub-tractors and built-in transitions, series made on demand, the
// length that follows its content, curtains, the watermark and play-time fitting, audio fades,
// the track operations on tracks without a series, and frames pulled through the whole tree
// that carry the right clip's picture and sound at every boundary.
#include "mlt_drama.h"
#include "mlt_factory.h"
#include "mlt_field.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_multitrack.h"
#include "mlt_profile.h"
#include "mlt_repository.h"

#include "stamp_producer.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A clip entry as a reader gets it: a copy of its own, closed when done with.
using HeldEntry = std::unique_ptr<mlt_parallel_entry_s, decltype(&mlt_parallel_entry_close)>;
HeldEntry Held(mlt_parallel_entry entry)
{
    return HeldEntry(entry, mlt_parallel_entry_close);
}

constexpr auto kAudio = mlt_drama_tractor_audio;
constexpr auto kVideo = mlt_drama_tractor_video;
constexpr auto kOverlay = mlt_drama_tractor_overlay;
constexpr auto kCover = mlt_drama_tractor_cover;

// --- stand-ins for the effect services the drama creates by id -------------------------------

int g_fadeFilters = 0;  // "audiofadeinout" filters made
int g_fadeProcess = 0;  // frames that passed one

// "mix": adds the b frame's samples to the a frame's.
int mixAudio(mlt_frame a, void **buffer, mlt_audio_format *format, int *frequency, int *channels, int *samples)
{
    auto b = static_cast<mlt_frame>(mlt_frame_pop_audio(a));
    void *bBuffer = nullptr;
    mlt_audio_format bFormat = mlt_audio_s16;
    int bFrequency = *frequency;
    int bChannels = *channels;
    int bSamples = *samples;
    mlt_frame_get_audio(b, &bBuffer, &bFormat, &bFrequency, &bChannels, &bSamples);
    *format = mlt_audio_s16;
    mlt_frame_get_audio(a, buffer, format, frequency, channels, samples);
    auto mixed = static_cast<int16_t *>(std::calloc(*samples, sizeof(int16_t)));
    for (int index = 0; index < *samples; ++index) {
        const int16_t bSample = bBuffer && index < bSamples ? static_cast<int16_t *>(bBuffer)[index] : 0;
        mixed[index] = static_cast<int16_t>(static_cast<int16_t *>(*buffer)[index] + bSample);
    }
    mlt_frame_set_audio(a, mixed, mlt_audio_s16, *samples * static_cast<int>(sizeof(int16_t)), std::free);
    *buffer = mixed;
    return 0;
}

mlt_frame mixProcess(mlt_transition, mlt_frame a, mlt_frame b)
{
    mlt_frame_push_audio(a, b);
    mlt_frame_push_audio(a, reinterpret_cast<void *>(mixAudio));
    return a;
}

void *makeMix(mlt_profile, mlt_service_type, const char *, const void *)
{
    mlt_transition transition = mlt_transition_new();
    transition->process = mixProcess;
    mlt_properties_set_int(mlt_transition_properties(transition), "_transition_type", 2);
    return transition;
}

// "lumo.blend": the picture of b over a, stamped 10 x a + b.
void *makeBlend(mlt_profile, mlt_service_type, const char *, const void *)
{
    return stamp::transition(stamp::makeBlend());
}

mlt_frame fadeProcess(mlt_filter, mlt_frame frame)
{
    ++g_fadeProcess;
    return frame;
}

void *makeFade(mlt_profile, mlt_service_type, const char *, const void *)
{
    ++g_fadeFilters;
    mlt_filter filter = mlt_filter_new();
    filter->process = fadeProcess;
    return filter;
}

// --- reading the tree ------------------------------------------------------------------------

// A planted transition as "<id> a->b", with "+combine" for a combining mix; top of the stack
// first.
std::vector<std::string> planted(mlt_tractor tractor)
{
    std::vector<std::string> found;
    mlt_field field = mlt_tractor_field(tractor);
    mlt_service bottom = mlt_multitrack_service(mlt_field_multitrack(field));
    for (mlt_service service = mlt_field_get_service(field); service && service != bottom;
         service = mlt_service_producer(service)) {
        mlt_properties properties = mlt_service_properties(service);
        const char *id = mlt_properties_get(properties, "mlt_service");
        std::string text = std::string(id ? id : "?") + " " + std::to_string(mlt_properties_get_int(properties, "a_track")) +
                           "->" + std::to_string(mlt_properties_get_int(properties, "b_track"));
        if (!mlt_properties_get_int(properties, "is_builtin"))
            text += " (not built-in)";
        if (mlt_properties_get_int(properties, "combine"))
            text += "+combine";
        found.push_back(text);
    }
    return found;
}

mlt_tractor subTractor(mlt_drama drama, mlt_drama_tractor_type type)
{
    return reinterpret_cast<mlt_tractor>(mlt_drama_tractor_producer(drama, type));
}

int stampId(mlt_producer producer)
{
    return producer ? static_cast<stamp::Producer *>(producer->child)->id : 0;
}

// What one frame of the drama shows and sounds like.
struct Shot
{
    int picture;           // stamp id of the picture, 0 for none
    mlt_position source;   // source position stamped into the picture
    int sound;             // first sample

    bool operator==(const Shot &other) const
    {
        return picture == other.picture && source == other.source && sound == other.sound;
    }
};

std::ostream &operator<<(std::ostream &out, const Shot &shot)
{
    return out << "{picture " << shot.picture << ", source " << shot.source << ", sound " << shot.sound << "}";
}

struct ShotCase
{
    mlt_position position;
    Shot shot;
};

class DramaTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_fadeFilters = 0;
        g_fadeProcess = 0;
        Start(true);
    }

    void TearDown() override
    {
        mlt_drama_close(drama_);
        for (mlt_producer clip : clips_)
            mlt_producer_close(clip);
        mlt_profile_close(profile_);
        mlt_factory_close();
    }

    // A fresh engine and drama, with or without the effect services.
    void Start(bool withEffects)
    {
        mlt_drama_close(drama_);
        drama_ = nullptr;
        mlt_factory_close();
        mlt_repository repository = mlt_factory_init(nullptr);
        ASSERT_NE(repository, nullptr);
        if (withEffects) {
            mlt_repository_register(repository, mlt_service_transition_type, "mix", makeMix);
            mlt_repository_register(repository, mlt_service_transition_type, "lumo.blend", makeBlend);
            mlt_repository_register(repository, mlt_service_filter_type, "audiofadeinout", makeFade);
        }
        if (!profile_)
            profile_ = mlt_profile_new();
        drama_ = mlt_drama_new(profile_);
        ASSERT_NE(drama_, nullptr);
    }

    mlt_producer Clip(int id, mlt_position length)
    {
        mlt_producer clip = stamp::producer(stamp::make(id, length));
        clips_.push_back(clip);
        return clip;
    }

    void Append(mlt_drama_tractor_type type, int track, int id, mlt_position length, mlt_position before = 0,
                mlt_position after = 0)
    {
        ASSERT_GE(mlt_drama_track_append_producer(drama_, Clip(id, length), type, track, before, after), 0);
    }

    std::vector<int> Ids(mlt_drama_tractor_type type, int track)
    {
        std::vector<int> ids;
        for (int clip = 0; clip < mlt_drama_track_producer_count(drama_, type, track); ++clip)
            ids.push_back(stampId(mlt_drama_track_producer_at_clip(drama_, type, track, clip)));
        return ids;
    }

    mlt_position Playtime()
    {
        return mlt_producer_get_playtime(mlt_drama_producer(drama_));
    }

    Shot At(mlt_position position)
    {
        mlt_producer_seek(mlt_drama_producer(drama_), position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_drama_service(drama_), &frame, 0);
        if (!frame)
            return {-1, -1, -1};
        const stamp::Picture picture = stamp::render(frame);
        const int sound = stamp::sound(frame);
        mlt_frame_close(frame);
        return {picture.id, picture.id ? picture.position : -1, sound};
    }

    void ExpectShots(const std::vector<ShotCase> &cases)
    {
        for (const ShotCase &c : cases)
            EXPECT_EQ(At(c.position), c.shot) << "at " << c.position;
    }

    mlt_profile profile_ = nullptr;
    mlt_drama drama_ = nullptr;
    std::vector<mlt_producer> clips_;
};

// --- wiring ----------------------------------------------------------------------------------

TEST_F(DramaTest, ANewDramaHasFourSubTractorsThreeBuiltInTransitionsAndNoSeries)
{
    EXPECT_EQ(mlt_drama_tractor_count(drama_), 4);
    EXPECT_EQ(drama_->sync_compatibility, 1);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(mlt_drama_properties(drama_), "meta.volume"), 1.0);
    EXPECT_EQ(mlt_service_profile(mlt_drama_service(drama_)), profile_);
    const int hide[] = {1, 0, 0, 2};
    for (int type = 0; type < 4; ++type) {
        const auto kind = static_cast<mlt_drama_tractor_type>(type);
        SCOPED_TRACE(type);
        EXPECT_EQ(mlt_tractor_get_track(mlt_drama_tractor(drama_), type), mlt_drama_tractor_producer(drama_, kind));
        EXPECT_EQ(mlt_drama_tractor_invisibility(drama_, kind), hide[type]);
        EXPECT_DOUBLE_EQ(mlt_drama_tractor_audio_volume(drama_, kind), 1.0);
        EXPECT_EQ(mlt_drama_tractor_track_count(drama_, kind), 0);
        EXPECT_EQ(mlt_drama_tractor_playtime(drama_, kind), 0);
        EXPECT_TRUE(planted(subTractor(drama_, kind)).empty());
        for (int track = 0; track < 3; ++track)
            EXPECT_EQ(mlt_drama_track_producer_count(drama_, kind, track), -1);
    }
    EXPECT_EQ(planted(mlt_drama_tractor(drama_)),
              (std::vector<std::string>{"lumo.blend 1->3", "lumo.blend 1->2", "mix 0->1+combine"}));
    EXPECT_EQ(mlt_drama_audio_mix_transition(drama_), mlt_transition_service(drama_->mix));
}

struct SeriesCase
{
    const char *name;
    mlt_drama_tractor_type type;
    int track;
    int policy;
    int prepare;
    bool volume; // "meta.volume" 1.0 on the series
    std::vector<std::string> planted;
};

TEST_F(DramaTest, SeriesAreMadeOnDemandAndWiredByKindAndTrack)
{
    const SeriesCase cases[] = {
        {"audio track 2", kAudio, 2, 1, 0, true, {"mix 0->2+combine"}},
        {"overlay track 1", kOverlay, 1, 1, 0, false, {"lumo.blend 0->1"}},
        {"main video track", kVideo, 0, 0, 1, true, {"mix 0->0+combine"}},
        {"mask track", kVideo, 1, 1, 0, true, {"mix 0->1+combine", "lumo.blend 0->1"}},
        {"watermark track", kCover, 0, 1, 0, false, {}},
        {"cover track 2", kCover, 2, 1, 0, false, {"lumo.blend 0->2"}},
    };
    for (const SeriesCase &c : cases) {
        SCOPED_TRACE(c.name);
        Start(true);
        mlt_series series = mlt_drama_track_ensure_series(drama_, c.type, c.track);
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(mlt_drama_track_producer(drama_, c.type, c.track), mlt_series_producer(series));
        EXPECT_EQ(series->parallel->policy, c.policy);
        EXPECT_EQ(series->prepare, c.prepare);
        EXPECT_EQ(mlt_properties_get(mlt_series_properties(series), "meta.volume") != nullptr, c.volume);
        EXPECT_EQ(planted(subTractor(drama_, c.type)), c.planted);
        EXPECT_EQ(mlt_drama_track_producer_count(drama_, c.type, c.track), 0);
        // The tracks below stay without a series.
        EXPECT_EQ(mlt_drama_tractor_track_count(drama_, c.type), c.track + 1);
        for (int below = 0; below < c.track; ++below)
            EXPECT_EQ(mlt_drama_track_producer_count(drama_, c.type, below), -1);
        // Asking again changes nothing.
        EXPECT_EQ(mlt_drama_track_ensure_series(drama_, c.type, c.track), series);
        EXPECT_EQ(planted(subTractor(drama_, c.type)), c.planted);
    }
}

TEST_F(DramaTest, ATrackHoldingSomethingElseIsNotTakenOver)
{
    mlt_producer foreign = Clip(1, 30000);
    ASSERT_EQ(mlt_tractor_set_track(subTractor(drama_, kOverlay), foreign, 0), 0);
    EXPECT_EQ(mlt_drama_track_ensure_series(drama_, kOverlay, 0), nullptr);
    EXPECT_EQ(mlt_drama_track_append_producer(drama_, Clip(2, 30000), kOverlay, 0, 0, 0), -1);
    EXPECT_EQ(mlt_drama_track_producer_count(drama_, kOverlay, 0), -1);
    EXPECT_EQ(mlt_tractor_get_track(subTractor(drama_, kOverlay), 0), foreign);
}

TEST_F(DramaTest, WithoutTheEffectServicesTheDramaBuildsAndPlaysWithoutTransitions)
{
    Start(false);
    EXPECT_EQ(drama_->mix, nullptr);
    EXPECT_EQ(mlt_drama_audio_mix_transition(drama_), nullptr);
    EXPECT_TRUE(planted(mlt_drama_tractor(drama_)).empty());
    Append(kVideo, 1, 8, 30000);
    Append(kVideo, 0, 1, 60000);
    Append(kAudio, 0, 7, 60000);
    EXPECT_TRUE(planted(subTractor(drama_, kVideo)).empty());
    EXPECT_TRUE(planted(subTractor(drama_, kAudio)).empty());
    // Nothing composites or mixes: the topmost picture and sound win, so the mask covers the
    // main video until it ends, and the video's sound lies above the background audio.
    ExpectShots({{0, {8, 0, 8}}, {30000, {1, 30000, 1}}});
    EXPECT_EQ(mlt_drama_set_audio_fadein(drama_, 1), -1);
    EXPECT_EQ(mlt_drama_audio_fadein(drama_), 0);
    mlt_transition mask = stamp::transition(stamp::makeBlend());
    EXPECT_EQ(mlt_drama_plant_mask_transition(drama_, mask), -1);
    mlt_transition_close(mask);
}

TEST_F(DramaTest, TheDramaAndEverythingItMadeGoWithItsLastReference)
{
    Append(kVideo, 0, 1, 30000);
    Append(kAudio, 1, 2, 30000);
    ASSERT_EQ(mlt_drama_set_audio_fadeout(drama_, 1), 0);
    mlt_properties_inc_ref(mlt_drama_properties(drama_)); // a consumer still pulling
    mlt_drama_close(drama_);
    EXPECT_EQ(Ids(kVideo, 0), std::vector<int>{1});
    EXPECT_EQ(Playtime(), 30000);
    // The last close releases the sub-tractors, series, transitions and filter: the leak
    // checker of the sanitised build holds the proof.
}

// --- length and frames -----------------------------------------------------------------------

TEST_F(DramaTest, TheLengthFollowsTheLongestSubTractorThroughEveryEdit)
{
    Append(kVideo, 0, 1, 300000);
    Append(kVideo, 0, 2, 150000);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(7, 600000), kAudio, 0, 60000), 0);
    ASSERT_EQ(mlt_drama_set_watermark(drama_, Clip(3, 90000)), 0);
    EXPECT_EQ(mlt_drama_tractor_playtime(drama_, kVideo), 450000);
    EXPECT_EQ(mlt_drama_tractor_playtime(drama_, kAudio), 660000);
    EXPECT_EQ(mlt_drama_tractor_playtime(drama_, kCover), 90000);
    EXPECT_EQ(mlt_drama_track_playtime(drama_, kAudio, 0), 660000);
    EXPECT_EQ(Playtime(), 660000);

    ASSERT_EQ(mlt_drama_track_remove_producer_at_position(drama_, kAudio, 0, 100000), 0);
    EXPECT_EQ(Playtime(), 450000);
    ASSERT_EQ(mlt_drama_track_remove_producer_at_clip(drama_, kVideo, 0, 1), 0);
    EXPECT_EQ(Playtime(), 300000);
    ASSERT_EQ(mlt_drama_track_repeat_producer(drama_, kVideo, 0, 0, 2), 0);
    EXPECT_EQ(Playtime(), 600000);
    ASSERT_EQ(mlt_drama_tractor_clear(drama_, kVideo), 0);
    EXPECT_EQ(Playtime(), 90000);
    ASSERT_EQ(mlt_drama_clear_watermark(drama_), 0);
    EXPECT_EQ(Playtime(), 0);
}

TEST_F(DramaTest, FramesCarryTheRightClipAtEveryBoundary)
{
    // Main video: opening curtain 5, clips 1 and 4, ending curtain 6 (0 to 539999).
    Append(kVideo, 0, 1, 300000);
    Append(kVideo, 0, 4, 150000);
    ASSERT_EQ(mlt_drama_set_curtain(drama_, Clip(5, 60000), mlt_curtain_opening), 0);
    ASSERT_EQ(mlt_drama_set_curtain(drama_, Clip(6, 30000), mlt_curtain_ending), 0);
    // Background audio 7 from 100000 to 549999; a silent overlay 2 from 200000 to 229999;
    // the watermark 3 from 0 to 89999.
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(7, 450000), kAudio, 0, 100000), 0);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(2, 30000), kOverlay, 0, 200000), 0);
    ASSERT_EQ(mlt_drama_track_set_invisibility(drama_, kOverlay, 0, 2), 0);
    ASSERT_EQ(mlt_drama_set_watermark(drama_, Clip(3, 90000)), 0);
    ASSERT_EQ(Playtime(), 550000);

    // Pictures composite as 10 x lower + upper; the background audio's samples add to the
    // video's once it plays.
    ExpectShots({
        {0, {53, 0, 5}},
        {59999, {53, 59999, 5}},
        {60000, {13, 0, 1}},
        {89999, {13, 29999, 1}},
        {90000, {1, 30000, 1}},
        {99999, {1, 39999, 1}},
        {100000, {1, 40000, 8}},
        {199999, {1, 139999, 8}},
        {200000, {12, 140000, 8}},
        {229999, {12, 169999, 8}},
        {230000, {1, 170000, 8}},
        {359999, {1, 299999, 8}},
        {360000, {4, 0, 11}},
        {509999, {4, 149999, 11}},
        {510000, {6, 0, 13}},
        {539999, {6, 29999, 13}},
        {540000, {0, -1, 7}},
        {549999, {0, -1, 7}},
    });
}

TEST_F(DramaTest, HiddenSubTractorsAndTracksDropOutOfTheFrames)
{
    Append(kVideo, 0, 1, 60000);
    Append(kVideo, 1, 8, 60000);
    Append(kAudio, 0, 7, 60000);
    // The mask's picture blends over the main video and the sound of all three adds up.
    ExpectShots({{0, {18, 0, 16}}});
    ASSERT_EQ(mlt_drama_track_set_invisibility(drama_, kVideo, 1, 1), 0);
    EXPECT_EQ(mlt_drama_track_invisibility(drama_, kVideo, 1), 1);
    ExpectShots({{0, {1, 0, 16}}});
    ASSERT_EQ(mlt_drama_tractor_set_invisibility(drama_, kAudio, 3), 0);
    ExpectShots({{0, {1, 0, 9}}});
    ASSERT_EQ(mlt_drama_tractor_set_invisibility(drama_, kVideo, 1), 0);
    EXPECT_EQ(At(0).picture, 0);
}

TEST_F(DramaTest, ATransitionOnTheMainTrackBlendsTheNeighboursInTheDrama)
{
    Append(kVideo, 0, 1, 300000);
    Append(kVideo, 0, 4, 150000);
    mlt_transition blend = stamp::transition(stamp::makeBlend());
    mlt_transition_set_in_and_out(blend, 0, 29999);
    ASSERT_EQ(mlt_drama_track_plant_transition(drama_, mlt_transition_service(blend), kVideo, 0, 0), 0);
    mlt_transition_close(blend);
    EXPECT_EQ(mlt_drama_track_transition(drama_, kVideo, 0, 0), blend);
    mlt_position in = 0;
    mlt_position out = 0;
    ASSERT_EQ(mlt_drama_track_transition_position(drama_, kVideo, 0, 0, &in, &out), 0);
    EXPECT_EQ(in, 270000);
    EXPECT_EQ(out, 299999);
    EXPECT_EQ(Playtime(), 420000);
    ExpectShots({
        {269999, {1, 269999, 1}},
        {270000, {14, 270000, 1}},
        {299999, {14, 299999, 4}},
        {300000, {4, 30000, 4}},
    });
    ASSERT_EQ(mlt_drama_track_remove_transition(drama_, kVideo, 0, 0), 0);
    EXPECT_EQ(Playtime(), 450000);
    ExpectShots({{299999, {1, 299999, 1}}, {300000, {4, 0, 4}}});
}

// --- tracks without a series -----------------------------------------------------------------

struct AbsentCase
{
    const char *name;
    std::function<long long(mlt_drama)> call;
    long long expected;
};

TEST_F(DramaTest, OperationsOnATrackWithoutSeriesActOnNothing)
{
    mlt_filter filter = mlt_filter_new();
    mlt_position a = 7;
    mlt_position b = 7;
    int clip = 7;
    const auto ptr = [](const void *pointer) { return pointer ? 1LL : 0LL; };
    const AbsentCase cases[] = {
        {"count", [](mlt_drama d) { return mlt_drama_track_producer_count(d, kOverlay, 1); }, -1},
        {"position", [](mlt_drama d) { return mlt_drama_track_producer_position(d, kOverlay, 1, 0, 0); }, -1},
        {"clip at position", [](mlt_drama d) { return mlt_drama_track_producer_clip_at_position(d, kOverlay, 1, 0); }, -1},
        {"playtime", [](mlt_drama d) { return mlt_drama_track_playtime(d, kOverlay, 1); }, 0},
        {"producer", [&](mlt_drama d) { return ptr(mlt_drama_track_producer(d, kOverlay, 1)); }, 0},
        {"clip", [&](mlt_drama d) { return ptr(mlt_drama_track_producer_at_clip(d, kOverlay, 1, 0)); }, 0},
        {"info", [&](mlt_drama d) { return ptr(Held(mlt_drama_track_producer_info(d, kOverlay, 1, 0)).get()); }, 0},
        {"locate", [&](mlt_drama d) { return ptr(mlt_drama_track_producer_locate(d, kOverlay, 1, &a, &clip, &b)); }, 0},
        {"transition", [&](mlt_drama d) { return ptr(mlt_drama_track_transition(d, kOverlay, 1, 0)); }, 0},
        {"hide", [](mlt_drama d) { return mlt_drama_track_invisibility(d, kOverlay, 1); }, 0},
        {"volume", [](mlt_drama d) { return static_cast<long long>(mlt_drama_track_audio_volume(d, kOverlay, 1)); }, 0},
        {"set hide", [](mlt_drama d) { return mlt_drama_track_set_invisibility(d, kOverlay, 1, 1) != 0 ? -1LL : 0LL; }, -1},
        {"set volume", [](mlt_drama d) { return mlt_drama_track_set_audio_volume(d, kOverlay, 1, 0.5) != 0 ? -1LL : 0LL; }, -1},
        {"remove clip", [](mlt_drama d) { return mlt_drama_track_remove_producer_at_clip(d, kOverlay, 1, 0); }, -1},
        {"remove at", [](mlt_drama d) { return mlt_drama_track_remove_producer_at_position(d, kOverlay, 1, 0); }, -1},
        {"replace", [&](mlt_drama d) { return mlt_drama_track_replace_producer(d, Clip(1, 30000), kOverlay, 1, 0); }, -1},
        {"blank", [](mlt_drama d) { return mlt_drama_track_blank_producer(d, kOverlay, 1, 0, 0, 0); }, -1},
        {"move", [](mlt_drama d) { return mlt_drama_track_move_producer_clip(d, kOverlay, 1, 0, 1); }, -1},
        {"repeat", [](mlt_drama d) { return mlt_drama_track_repeat_producer(d, kOverlay, 1, 0, 2); }, -1},
        {"refresh", [](mlt_drama d) { return mlt_drama_track_refresh_producer(d, kOverlay, 1, 0); }, -1},
        {"clear", [](mlt_drama d) { return mlt_drama_track_clear(d, kOverlay, 1); }, -1},
        {"blank at clip", [&](mlt_drama d) { return mlt_drama_track_producer_blank_at_clip(d, kOverlay, 1, 0, &a, &b); }, -1},
        {"blank at", [&](mlt_drama d) { return mlt_drama_track_producer_blank_at_position(d, kOverlay, 1, 0, &a, &b); }, -1},
        {"attach", [&](mlt_drama d) { return mlt_drama_track_attach_filter(d, kOverlay, 1, filter) != 0 ? -1LL : 0LL; }, -1},
        {"filters", [](mlt_drama d) { return mlt_drama_track_filter_count(d, kOverlay, 1); }, -1},
        {"lane attach", [&](mlt_drama d) { return mlt_drama_track_parallel_attach_filter(d, kOverlay, 1, filter) != 0 ? -1LL : 0LL; }, -1},
        {"lane filters", [](mlt_drama d) { return mlt_drama_track_parallel_filter_count(d, kOverlay, 1); }, -1},
        {"plant", [](mlt_drama d) { return mlt_drama_track_plant_transition(d, nullptr, kOverlay, 1, 0); }, -1},
        {"transition span", [&](mlt_drama d) { return mlt_drama_track_transition_position(d, kOverlay, 1, 0, &a, &b); }, -1},
        {"transition room", [&](mlt_drama d) { return mlt_drama_track_transition_interspace(d, kOverlay, 1, 0, &a, &b); }, -1},
        {"transition length", [](mlt_drama d) { return mlt_drama_track_transition_set_length(d, kOverlay, 1, 0, 3000); }, -1},
        {"continuous", [](mlt_drama d) { return mlt_drama_track_set_main_track_continuous(d, 1); }, -1},
        {"watermarks", [](mlt_drama d) { return mlt_drama_watermark_count(d); }, -1},
        {"watermark playtime", [](mlt_drama d) { return mlt_drama_watermark_playtime(d); }, 0},
        {"clear watermark", [](mlt_drama d) { return mlt_drama_clear_watermark(d); }, -1},
        {"curtains", [](mlt_drama d) { return mlt_drama_curtain_count(d); }, 0},
        {"curtain", [&](mlt_drama d) { return ptr(mlt_drama_curtain_producer(d, 0)); }, 0},
        {"clear curtain", [](mlt_drama d) { return mlt_drama_clear_curtain(d); }, -1},
        {"move away", [](mlt_drama d) { return mlt_drama_move_producer_position(d, kOverlay, 1, 0, 2, 0); }, -1},
        {"sync watermark", [](mlt_drama d) { return mlt_drama_sync_watermark_playtime(d); }, 0},
        {"sync cover", [](mlt_drama d) { return mlt_drama_sync_cover_playtime(d); }, 0},
        {"sync mask", [](mlt_drama d) { return mlt_drama_sync_mask_playtime(d); }, 0},
        {"mask transition", [](mlt_drama d) { return mlt_drama_plant_mask_transition(d, nullptr); }, -1},
    };
    for (const AbsentCase &c : cases)
        EXPECT_EQ(c.call(drama_), c.expected) << c.name;
    // None of them made a series.
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(mlt_drama_tractor_track_count(drama_, static_cast<mlt_drama_tractor_type>(type)), 0) << type;
    mlt_filter_close(filter);
}

TEST_F(DramaTest, ANullDramaIsRefusedEverywhere)
{
    EXPECT_EQ(mlt_drama_tractor_count(nullptr), 0);
    EXPECT_EQ(mlt_drama_track_producer_count(nullptr, kVideo, 0), 0);
    EXPECT_EQ(mlt_drama_track_producer_at_clip(nullptr, kVideo, 0, 0), nullptr);
    EXPECT_EQ(mlt_drama_track_ensure_series(nullptr, kVideo, 0), nullptr);
    EXPECT_EQ(mlt_drama_set_curtain(nullptr, Clip(1, 30000), mlt_curtain_opening), -1);
    EXPECT_EQ(mlt_drama_set_curtain(drama_, nullptr, mlt_curtain_opening), -1);
    EXPECT_EQ(mlt_drama_set_watermark(nullptr, Clip(1, 30000)), -1);
    EXPECT_EQ(mlt_drama_set_audio_fadein(nullptr, 1), -1);
    EXPECT_EQ(mlt_drama_print(nullptr), -1);
    EXPECT_EQ(mlt_drama_sync_watermark_playtime(nullptr), -1);
    EXPECT_EQ(mlt_drama_track_set_clip_in_and_out(nullptr, kVideo, 0, 0, 0), -1);
    EXPECT_EQ(mlt_drama_audio_mix_transition(nullptr), nullptr);
    mlt_drama_close(nullptr);
}

// --- editing ---------------------------------------------------------------------------------

TEST_F(DramaTest, InsertingAtAPositionStartsTheClipThereOrAfterABlankOnTheMainTrack)
{
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(1, 30000), kOverlay, 0, 90000), 0);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(2, 30000), kOverlay, 0, 30000), 0);
    EXPECT_EQ(Ids(kOverlay, 0), (std::vector<int>{2, 1}));
    EXPECT_EQ(Held(mlt_drama_track_producer_info(drama_, kOverlay, 0, 1))->frame_in, 90000);
    EXPECT_EQ(mlt_drama_track_producer_clip_at_position(drama_, kOverlay, 0, 45000), 0);
    EXPECT_EQ(mlt_drama_track_producer_clip_at_position(drama_, kOverlay, 0, 60000), 1);

    Append(kVideo, 0, 3, 30000);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(4, 30000), kVideo, 0, 15000), 0);
    EXPECT_EQ(mlt_drama_track_producer_position(drama_, kVideo, 0, 1, 0), 30000);
    EXPECT_EQ(mlt_drama_track_playtime(drama_, kVideo, 0), 75000);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_clip(drama_, Clip(5, 30000), kVideo, 0, 0), 0);
    EXPECT_EQ(Ids(kVideo, 0), (std::vector<int>{5, 3, 4}));
    EXPECT_EQ(mlt_drama_track_insert_producer_at_clip(drama_, Clip(6, 30000), kOverlay, 0, 0), -1);
    ASSERT_EQ(mlt_drama_track_move_producer_clip(drama_, kVideo, 0, 0, 2), 0);
    EXPECT_EQ(Ids(kVideo, 0), (std::vector<int>{3, 4, 5}));
    ASSERT_EQ(mlt_drama_track_replace_producer(drama_, Clip(9, 30000), kVideo, 0, 1), 0);
    EXPECT_EQ(Ids(kVideo, 0), (std::vector<int>{3, 9, 5}));
    EXPECT_EQ(Held(mlt_drama_track_producer_info(drama_, kVideo, 0, 1))->blank_before, 15000);
    mlt_position before = -1;
    mlt_position after = -1;
    ASSERT_EQ(mlt_drama_track_producer_blank_at_clip(drama_, kOverlay, 0, 1, &before, &after), 0);
    EXPECT_EQ(before, 30000);
}

TEST_F(DramaTest, MovingAClipToAPositionTakesItToTheTargetTrackOrLeavesItWhereItWas)
{
    Append(kOverlay, 0, 1, 30000);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(2, 30000), kOverlay, 0, 60000), 1);
    mlt_producer moved = mlt_drama_track_producer_at_clip(drama_, kOverlay, 0, 1);

    EXPECT_EQ(mlt_drama_move_producer_position(drama_, kOverlay, 0, 1, 2, -30000), -1);
    EXPECT_EQ(mlt_drama_move_producer_position(drama_, kOverlay, 0, 5, 2, 0), -1);
    EXPECT_EQ(mlt_drama_move_producer_position(drama_, kOverlay, 0, 1, -1, 0), -1);
    EXPECT_EQ(Ids(kOverlay, 0), (std::vector<int>{1, 2}));

    ASSERT_EQ(mlt_drama_move_producer_position(drama_, kOverlay, 0, 1, 2, 90000), 0);
    EXPECT_EQ(Ids(kOverlay, 0), std::vector<int>{1});
    EXPECT_EQ(mlt_drama_track_producer_at_clip(drama_, kOverlay, 2, 0), moved);
    EXPECT_EQ(Held(mlt_drama_track_producer_info(drama_, kOverlay, 2, 0))->frame_in, 90000);
    EXPECT_EQ(mlt_drama_track_producer_count(drama_, kOverlay, 1), -1);
    EXPECT_EQ(planted(subTractor(drama_, kOverlay)), std::vector<std::string>{"lumo.blend 0->2"});
    EXPECT_EQ(Playtime(), 120000);
}

TEST_F(DramaTest, TheMainTrackPolicyChangesOnlyWhileItIsEmpty)
{
    ASSERT_EQ(mlt_drama_set_video_prepare(drama_, 0), 0);
    mlt_series main = mlt_drama_track_ensure_series(drama_, kVideo, 0);
    EXPECT_EQ(main->prepare, 0);
    EXPECT_EQ(mlt_drama_track_set_main_track_continuous(drama_, 0), 0);
    EXPECT_EQ(main->parallel->policy, 1);
    EXPECT_EQ(mlt_drama_track_set_main_track_continuous(drama_, 1), 0);
    Append(kVideo, 0, 1, 30000);
    EXPECT_EQ(mlt_drama_track_set_main_track_continuous(drama_, 0), -1);
    EXPECT_EQ(main->parallel->policy, 0);
}

TEST_F(DramaTest, TheClipRangeOfTheDramaIsLimitedToOneClip)
{
    Append(kVideo, 0, 1, 300000, 3000, 6000);
    Append(kVideo, 0, 2, 30000);
    ASSERT_EQ(mlt_drama_track_insert_producer_at_position(drama_, Clip(7, 90000), kAudio, 0, 60000), 0);
    struct RangeCase
    {
        const char *name;
        mlt_drama_tractor_type type;
        int clip;
        int withoutBlank;
        int result;
        mlt_position in;
        mlt_position out;
    };
    const RangeCase cases[] = {
        {"with its blanks", kVideo, 0, 0, 0, 0, 308999},
        {"without its blanks", kVideo, 0, 1, 0, 3000, 302999},
        {"free track ignores the flag", kAudio, 0, 1, 0, 60000, 149999},
        {"no such clip", kVideo, 4, 1, -1, -1, -1},
    };
    for (const RangeCase &c : cases) {
        EXPECT_EQ(mlt_drama_track_set_clip_in_and_out(drama_, c.type, 0, c.clip, c.withoutBlank), c.result) << c.name;
        EXPECT_EQ(mlt_producer_get_clip_in(mlt_drama_producer(drama_)), c.in) << c.name;
        EXPECT_EQ(mlt_producer_get_clip_out(mlt_drama_producer(drama_)), c.out) << c.name;
    }
}

TEST_F(DramaTest, FiltersGoOnTheSubTractorTheSeriesOrItsLanes)
{
    Append(kVideo, 0, 1, 30000);
    mlt_filter first = mlt_filter_new();
    mlt_filter second = mlt_filter_new();
    ASSERT_EQ(mlt_drama_tractor_attach_filter(drama_, kVideo, first), 0);
    EXPECT_NE(mlt_drama_tractor_attach_filter(drama_, kVideo, first), 0);
    ASSERT_EQ(mlt_drama_tractor_insert_filter(drama_, kVideo, second, 0), 0);
    EXPECT_EQ(mlt_drama_tractor_filter(drama_, kVideo, 0), second);
    ASSERT_EQ(mlt_drama_tractor_move_filter(drama_, kVideo, 0, 1), 0);
    EXPECT_EQ(mlt_drama_tractor_filter(drama_, kVideo, 0), first);
    ASSERT_EQ(mlt_drama_tractor_detach_filter(drama_, kVideo, first), 0);
    EXPECT_EQ(mlt_drama_tractor_filter_count(drama_, kVideo), 1);

    ASSERT_EQ(mlt_drama_track_attach_filter(drama_, kVideo, 0, first), 0);
    EXPECT_EQ(mlt_service_filter(mlt_producer_service(mlt_drama_track_producer(drama_, kVideo, 0)), 0), first);
    ASSERT_EQ(mlt_drama_track_parallel_insert_filter(drama_, kVideo, 0, second, 0), 0);
    mlt_series main = mlt_drama_track_ensure_series(drama_, kVideo, 0);
    EXPECT_EQ(mlt_service_filter(mlt_parallel_service(main->parallel), 0), second);
    EXPECT_EQ(mlt_drama_track_parallel_track_filter(drama_, kVideo, 0, 0), second);
    EXPECT_EQ(mlt_drama_track_parallel_filter_count(drama_, kVideo, 0), 1);
    ASSERT_EQ(mlt_drama_track_parallel_detach_filter(drama_, kVideo, 0, second), 0);
    EXPECT_EQ(mlt_drama_track_parallel_filter_count(drama_, kVideo, 0), 0);
    mlt_filter_close(first);
    mlt_filter_close(second);
}

// --- curtains --------------------------------------------------------------------------------

struct CurtainStep
{
    int id;
    int curtain; // 0 for a plain clip
    int result;
};

struct CurtainCase
{
    const char *name;
    std::vector<CurtainStep> steps;
    std::vector<int> clips;
    int count;
    std::vector<int> afterClearing;
};

TEST_F(DramaTest, CurtainsKeepTheEndsOfTheMainTrack)
{
    const CurtainCase cases[] = {
        {"an opening curtain replaces the opening one", {{1, 0, 0}, {5, 1, 0}, {6, 1, 0}}, {6, 1}, 1, {1}},
        {"an ending curtain replaces the ending one", {{1, 0, 0}, {5, 2, 0}, {6, 2, 0}}, {1, 6}, 1, {1}},
        {"an ending curtain follows a lone opening one", {{5, 1, 0}, {6, 2, 0}}, {5, 6}, 2, {}},
        {"curtains around clips", {{1, 0, 0}, {2, 0, 0}, {5, 1, 0}, {6, 2, 0}}, {5, 1, 2, 6}, 2, {1, 2}},
        {"a lone curtain counts at both ends", {{5, 1, 0}}, {5}, 2, {}},
        {"an ending curtain before the main track exists", {{6, 2, -1}}, {}, 0, {}},
    };
    for (const CurtainCase &c : cases) {
        SCOPED_TRACE(c.name);
        Start(true);
        for (const CurtainStep &step : c.steps) {
            if (step.curtain)
                EXPECT_EQ(mlt_drama_set_curtain(drama_, Clip(step.id, 30000), static_cast<mlt_curtain_type>(step.curtain)),
                          step.result);
            else
                Append(kVideo, 0, step.id, 30000);
        }
        EXPECT_EQ(Ids(kVideo, 0), c.clips);
        EXPECT_EQ(mlt_drama_curtain_count(drama_), c.count);
        for (int clip = 0; clip <= static_cast<int>(c.clips.size()); ++clip) {
            const int id = clip < static_cast<int>(c.clips.size()) ? c.clips[clip] : 0;
            const bool curtain = id == 5 || id == 6;
            EXPECT_EQ(stampId(mlt_drama_curtain_producer(drama_, clip)), curtain ? id : 0) << clip;
            EXPECT_EQ(Held(mlt_drama_curtain_info(drama_, clip)) != nullptr, curtain) << clip;
        }
        EXPECT_EQ(mlt_drama_clear_curtain(drama_), 0);
        EXPECT_EQ(Ids(kVideo, 0), c.afterClearing);
    }
}

TEST_F(DramaTest, AccessoriesOfATractorCurtainShowOrHideTogether)
{
    mlt_tractor curtain = mlt_tractor_new();
    const int accessory[] = {0, 1, 1};
    for (int track = 0; track < 3; ++track) {
        mlt_producer part = Clip(20 + track, 30000);
        mlt_properties_set_int(mlt_producer_properties(part), "accessory", accessory[track]);
        ASSERT_EQ(mlt_tractor_set_track(curtain, part, track), 0);
    }
    ASSERT_EQ(mlt_drama_set_curtain(drama_, mlt_tractor_producer(curtain), mlt_curtain_opening), 0);
    ASSERT_EQ(mlt_drama_set_curtain(drama_, Clip(6, 30000), mlt_curtain_ending), 0);
    mlt_tractor_close(curtain);

    EXPECT_EQ(mlt_drama_curtain_accessory_visibility(drama_, 0), 0);
    ASSERT_EQ(mlt_drama_set_curtain_accessory_visibility(drama_, 0, 1), 0);
    EXPECT_EQ(mlt_drama_curtain_accessory_visibility(drama_, 0), 1);
    for (int track = 0; track < 3; ++track)
        EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(mlt_tractor_get_track(curtain, track)), "hide"),
                  accessory[track])
            << track;
    // A plain curtain, a missing one and a tractor without accessories have none.
    EXPECT_EQ(mlt_drama_set_curtain_accessory_visibility(drama_, 1, 1), -1);
    EXPECT_EQ(mlt_drama_set_curtain_accessory_visibility(drama_, 2, 1), -1);
    EXPECT_EQ(mlt_drama_curtain_accessory_visibility(drama_, 1), 0);
    mlt_properties_set_int(mlt_producer_properties(mlt_tractor_get_track(curtain, 1)), "accessory", 0);
    mlt_properties_set_int(mlt_producer_properties(mlt_tractor_get_track(curtain, 2)), "accessory", 0);
    EXPECT_EQ(mlt_drama_set_curtain_accessory_visibility(drama_, 0, 0), -1);
}

// --- watermark and play-time fitting ---------------------------------------------------------

TEST_F(DramaTest, TheWatermarkStartsAtZeroAndIsReplacedAsAWhole)
{
    ASSERT_EQ(mlt_drama_set_watermark(drama_, Clip(3, 90000)), 0);
    ASSERT_EQ(mlt_drama_set_watermark(drama_, Clip(4, 60000)), 0);
    EXPECT_EQ(mlt_drama_watermark_count(drama_), 1);
    EXPECT_EQ(stampId(mlt_drama_watermark_producer(drama_, 0)), 4);
    EXPECT_EQ(mlt_drama_watermark_producer(drama_, 1), nullptr);
    const HeldEntry watermark = Held(mlt_drama_watermark_info(drama_, 0));
    ASSERT_NE(watermark, nullptr);
    EXPECT_EQ(watermark->frame_in, 0);
    EXPECT_EQ(mlt_drama_watermark_playtime(drama_), 60000);
    ASSERT_EQ(mlt_drama_set_watermark_visibility(drama_, 1), 0);
    EXPECT_EQ(mlt_drama_watermark_visibility(drama_), 1);
    EXPECT_EQ(mlt_drama_track_invisibility(drama_, kCover, 0), 1);
}

TEST_F(DramaTest, CoverTracksFitTheLongestContentAndTheMaskFitsTheMainVideo)
{
    Append(kVideo, 0, 1, 300000);
    Append(kAudio, 0, 7, 450000);
    ASSERT_EQ(mlt_drama_set_watermark(drama_, Clip(3, 900000)), 0);
    Append(kCover, 2, 5, 900000);
    Append(kVideo, 1, 8, 600000);
    ASSERT_EQ(mlt_drama_tractor_playtime(drama_, kOverlay), 0);

    ASSERT_EQ(mlt_drama_sync_mask_playtime(drama_), 0);
    EXPECT_EQ(mlt_producer_get_out(mlt_drama_track_producer(drama_, kVideo, 1)), 299999);
    EXPECT_EQ(mlt_drama_tractor_playtime(drama_, kVideo), 300000);

    ASSERT_EQ(mlt_drama_sync_watermark_playtime(drama_), 0);
    EXPECT_EQ(mlt_producer_get_in(mlt_drama_track_producer(drama_, kCover, 0)), 0);
    EXPECT_EQ(mlt_producer_get_out(mlt_drama_track_producer(drama_, kCover, 0)), 449999);
    EXPECT_EQ(mlt_drama_watermark_playtime(drama_), 450000);
    EXPECT_EQ(mlt_drama_track_playtime(drama_, kCover, 2), 900000);

    ASSERT_EQ(mlt_drama_sync_cover_playtime(drama_), 0);
    EXPECT_EQ(mlt_drama_track_playtime(drama_, kCover, 2), 450000);
    EXPECT_EQ(Playtime(), 450000);

    // A mask that is shorter than the main video keeps its length.
    ASSERT_EQ(mlt_drama_track_clear(drama_, kVideo, 1), 0);
    Append(kVideo, 1, 9, 100000);
    const mlt_position mask = mlt_drama_track_playtime(drama_, kVideo, 1);
    ASSERT_EQ(mlt_drama_sync_mask_playtime(drama_), 0);
    EXPECT_EQ(mlt_drama_track_playtime(drama_, kVideo, 1), mask);
}

TEST_F(DramaTest, TheMaskBlendCanBeReplaced)
{
    Append(kVideo, 0, 1, 60000);
    Append(kVideo, 1, 8, 60000);
    mlt_transition replacement = stamp::transition(stamp::makeBlend());
    mlt_properties_set(mlt_transition_properties(replacement), "mlt_service", "mask.blend");
    ASSERT_EQ(mlt_drama_plant_mask_transition(drama_, replacement), 0);
    mlt_transition_close(replacement);
    EXPECT_EQ(planted(subTractor(drama_, kVideo)),
              (std::vector<std::string>{"mix 0->1+combine", "mask.blend 0->1 (not built-in)", "mix 0->0+combine"}));
    ExpectShots({{0, {18, 0, 9}}});
}

// --- audio fades -----------------------------------------------------------------------------

TEST_F(DramaTest, TheFadeFilterIsMadeOnceAndSwitchedByTheSign)
{
    EXPECT_EQ(mlt_drama_audio_fadein(drama_), 0);
    EXPECT_EQ(mlt_drama_audio_fadeout(drama_), 0);
    EXPECT_EQ(g_fadeFilters, 0);
    struct FadeCase
    {
        std::function<int(mlt_drama, int)> set;
        int argument;
        int fadeIn;
        int fadeOut;
    };
    const FadeCase cases[] = {
        {mlt_drama_set_audio_fadein, 0, 0, 0},   {mlt_drama_set_audio_fadein, 1, 1, 0},
        {mlt_drama_set_audio_fadeout, 7, 1, 1},  {mlt_drama_set_audio_fadein, -3, 0, 1},
        {mlt_drama_set_audio_fadeout, -1, 0, 0},
    };
    for (const FadeCase &c : cases) {
        ASSERT_EQ(c.set(drama_, c.argument), 0);
        EXPECT_EQ(mlt_drama_audio_fadein(drama_), c.fadeIn);
        EXPECT_EQ(mlt_drama_audio_fadeout(drama_), c.fadeOut);
    }
    EXPECT_EQ(g_fadeFilters, 1);
    ASSERT_EQ(mlt_service_filter_count(mlt_drama_service(drama_)), 1);
    EXPECT_EQ(mlt_service_filter(mlt_drama_service(drama_), 0), drama_->fade);
    Append(kVideo, 0, 1, 30000);
    At(0);
    EXPECT_EQ(g_fadeProcess, 1);
}

// --- dump ------------------------------------------------------------------------------------

std::vector<std::string> g_log;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    char line[512];
    std::vsnprintf(line, sizeof(line), format, arguments);
    if (level == MLT_LOG_ERROR && std::string(line).rfind("###", 0) == 0)
        g_log.push_back(line);
}

TEST_F(DramaTest, PrintingNamesEverySubTractorAndTrack)
{
    Append(kAudio, 1, 7, 30000);
    Append(kVideo, 0, 1, 30000);
    g_log.clear();
    mlt_log_set_callback(captureLog);
    const int result = mlt_drama_print(drama_);
    mlt_log_set_callback(nullptr);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "###mlt_drama, tractor(0)",
                         "######mlt_drama, tractor(0), series producer, track index(0)",
                         "######mlt_drama, tractor(0), series producer, track index(1)",
                         "###mlt_drama, tractor(1)",
                         "######mlt_drama, tractor(1), series producer, track index(0)",
                         "###mlt_drama, tractor(2)",
                         "###mlt_drama, tractor(3)",
                     }));
}

} // namespace
