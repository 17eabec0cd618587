// Editing a drama made from a template: the codes of replace and add, clips added one by one
// with their transitions and the other tracks rebuilt, and tracks fitted to the main video.
#include "templat_test_support.h"

#include <functional>

namespace {

using namespace templat_test;

const std::string kTransition = R"("transitions": {"id": "test.transition", "type": "transition", "length": 3000})";

std::string threeMainFragments()
{
    return track({fragment("f0", kTransition), fragment("f1", kTransition), fragment("f2")},
                 R"({"id": "test.filter", "index": 4})");
}

class TemplatEditTest : public TemplatFixture
{
};

TEST_F(TemplatEditTest, ReplaceChecksItsArgumentsAndTheTemplateBeforeChangingAnything)
{
    struct Case
    {
        const char *name;
        std::function<int(mlt_drama, mlt_producer)> call;
        int code;
    };
    mlt_drama plain = mlt_drama_new(profile_);
    dramas_.push_back(plain);
    const Case cases[] = {
        {"null drama", [](mlt_drama, mlt_producer clip) { return templat_replace_video_clip(nullptr, clip, 0); }, 6},
        {"null clip", [](mlt_drama drama, mlt_producer) { return templat_replace_video_clip(drama, nullptr, 0); }, 6},
        {"negative index", [](mlt_drama drama, mlt_producer clip) { return templat_replace_video_clip(drama, clip, -1); },
         6},
        {"index past the fragments",
         [](mlt_drama drama, mlt_producer clip) { return templat_replace_video_clip(drama, clip, 3); }, 2},
        {"clip shorter than a frame",
         [this](mlt_drama drama, mlt_producer) { return templat_replace_video_clip(drama, Clip(kFrame - 1), 0); }, 2},
        {"drama not made from a template",
         [plain](mlt_drama, mlt_producer clip) { return templat_replace_video_clip(plain, clip, 0); }, 6},
        {"adding to a drama not made from a template",
         [plain](mlt_drama, mlt_producer clip) { return templat_add_video_clip(plain, clip, 0); }, 6},
    };
    mlt_drama drama = Build(version3({threeMainFragments()}), Clips(3, 30000));
    ASSERT_NE(drama, nullptr);
    const std::vector<mlt_producer> before = {mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 0),
                                              mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 1),
                                              mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 2)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer clip = Clip(30000);
        EXPECT_EQ(c.call(drama, clip), c.code);
        EXPECT_EQ(mlt_properties_get(mlt_producer_properties(clip), "mark"), nullptr);
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, index), before[index]);
    }
}

TEST_F(TemplatEditTest, ReplaceTakesTheFragmentsSettingsAndUnknownVersionsAreRefused)
{
    mlt_drama drama = Build(version3({threeMainFragments()}), Clips(3, 30000));
    ASSERT_NE(drama, nullptr);
    mlt_producer clip = Clip(60000);
    EXPECT_EQ(templat_replace_video_clip(drama, clip, 1), 0);
    EXPECT_EQ(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 1), clip);
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 0), (std::vector<std::string>{"f0", "f1", "f2"}));
    // The template's main filter follows the main video's new length.
    mlt_filter filter = mlt_drama_track_filter(drama, mlt_drama_tractor_video, 0, 0);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(mlt_filter_get_out(filter), mlt_drama_track_playtime(drama, mlt_drama_tractor_video, 0) - 1);

    mlt_properties_set(mlt_drama_properties(drama), "version", "4.0");
    EXPECT_EQ(templat_replace_video_clip(drama, Clip(30000), 0), 5);
    EXPECT_EQ(templat_add_video_clip(drama, Clip(30000), 3), 5);
}

TEST_F(TemplatEditTest, AddedClipsPlantTheTransitionsBeforeThemAndRebuildTheOtherTracks)
{
    Media("music.mp3", 200000);
    Media("mask.mp4", 20000);
    const std::string layout = R"({"video": )" + threeMainFragments() + R"(, "audio": )" +
                               track({fragment("m", R"("path": "music.mp3")")}, R"({"id": "test.filter"})") +
                               R"(, "mask": )" + track({fragment("k", R"("path": "mask.mp4")")}) + "}";
    mlt_drama drama = Build(header("2.0", layout), Clips(1, 30000));
    ASSERT_NE(drama, nullptr);
    mlt_properties bag = mlt_drama_properties(drama);
    EXPECT_EQ(mlt_properties_get_int(bag, "b_lost_producer"), 1);
    EXPECT_TRUE(Transitions(drama).empty());
    // The template's filter and the fade of the music that was cut to the main video.
    EXPECT_EQ(mlt_drama_track_filter_count(drama, mlt_drama_tractor_audio, 0), 2);

    struct Step
    {
        int index;
        int code;
        int clips;
        int lost;
    };
    const Step steps[] = {{1, 0, 2, 1}, {2, 0, 3, 0}, {3, 2, 3, 0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.index);
        EXPECT_EQ(templat_add_video_clip(drama, Clip(30000), step.index), step.code);
        EXPECT_EQ(mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0), step.clips);
        EXPECT_EQ(mlt_properties_get_int(bag, "b_lost_producer"), step.lost);
        // Each rebuild replaces the track's clips and the filters it attached.
        EXPECT_EQ(Marks(drama, mlt_drama_tractor_audio, 0), std::vector<std::string>{"m"});
        EXPECT_EQ(mlt_drama_track_filter_count(drama, mlt_drama_tractor_audio, 0), 2);
        EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 1), std::vector<std::string>{"k"});
    }
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 0), (std::vector<std::string>{"f0", "f1", "f2"}));
    std::vector<int> planted = Transitions(drama);
    EXPECT_EQ(planted, (std::vector<int>{0, 1}));
}

TEST_F(TemplatEditTest, SyncCutsTracksThatOutlastTheMainVideoAndNeverTouchesIt)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, mlt_position>> music; // file and its length
        std::vector<mlt_position> framein;
        mlt_position main;
        std::vector<mlt_position> playtimes;
    };
    const Case cases[] = {
        {"last clip shortened", {{"a.mp3", 30100}}, {0}, 30000, {30000}},
        {"last clip shorter than the excess", {{"a.mp3", 60000}, {"b.mp3", 20000}}, {0, 60000}, 50000, {50000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> fragments;
        for (size_t index = 0; index < c.music.size(); ++index) {
            Media(c.music[index].first, c.music[index].second);
            fragments.push_back(fragment(c.music[index].first, std::string(R"("path": ")") + c.music[index].first +
                                                                   R"(", "framein": )" +
                                                                   std::to_string(c.framein[index])));
        }
        mlt_drama drama = Build(version3({track({fragment("v")})}, {track(fragments)}), Clips(1, c.main));
        ASSERT_NE(drama, nullptr);
        mlt_producer main = mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 0);
        mlt_properties tree =
            static_cast<mlt_properties>(mlt_properties_get_data(mlt_drama_properties(drama), "json_properties", nullptr));
        EXPECT_EQ(templat_sync_to_main_video_playtime(drama, tree), 0);
        EXPECT_EQ(mlt_drama_track_playtime(drama, mlt_drama_tractor_audio, 0), c.main);
        std::vector<mlt_position> playtimes;
        for (int clip = 0; clip < mlt_drama_track_producer_count(drama, mlt_drama_tractor_audio, 0); ++clip)
            playtimes.push_back(
                mlt_producer_get_playtime(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_audio, 0, clip)));
        EXPECT_EQ(playtimes, c.playtimes);
        auto fade = static_cast<mlt_filter>(mlt_properties_get_data(mlt_drama_properties(drama), "audio_fadeinout_filter", nullptr));
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(fade), "fade_out"), 1);
        EXPECT_EQ(mlt_filter_get_out(fade), c.main - 1);
        EXPECT_EQ(mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0), 1);
        EXPECT_EQ(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 0), main);
        EXPECT_EQ(mlt_drama_track_playtime(drama, mlt_drama_tractor_video, 0), c.main);
    }
}

TEST_F(TemplatEditTest, SyncNeedsADramaAndATemplateLayout)
{
    mlt_drama drama = Build(version3({track({fragment("v")})}), Clips(1, 30000));
    ASSERT_NE(drama, nullptr);
    EXPECT_EQ(templat_sync_to_main_video_playtime(nullptr, trees_.back()), 6);
    EXPECT_EQ(templat_sync_to_main_video_playtime(drama, nullptr), 2);
    mlt_properties empty = mlt_properties_new();
    EXPECT_EQ(templat_sync_to_main_video_playtime(drama, empty), 2);
    mlt_properties_close(empty);
}

} // namespace
