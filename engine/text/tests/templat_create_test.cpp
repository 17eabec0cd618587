// Building a drama from a template: which fragment each user clip takes, the settings and
// lengths the clips get, the template's own media looped and cut to the main video, clips that
// are refused, and effects the engine does not have.
#include "templat_test_support.h"

#include "TemplatClipSettings.h"
#include "TemplatConfigPath.h"

#include <cfloat>

namespace {

using namespace templat_test;

const std::string kTransition = R"("transitions": {"id": "test.transition", "type": "transition", "length": 3000})";
const std::string kHead = R"(, {"name": "curtain_type", "value": 1, "value_type": 1})";
const std::string kTail = R"(, {"name": "curtain_type", "value": 2, "value_type": 1})";

// Five main fragments f0..f4; all but the last are followed by a transition.
std::string mainTrack(bool head, bool tail)
{
    std::vector<std::string> fragments;
    for (int index = 0; index < 5; ++index)
        fragments.push_back(fragment("f" + std::to_string(index), index < 4 ? kTransition : "",
                                     index == 0 && head ? kHead : index == 4 && tail ? kTail : ""));
    return track(fragments);
}

struct DistributionCase
{
    const char *name;
    bool head, tail;
    int clips;
    int noCountLimit;
    std::vector<std::string> marks;
    int lost;
    std::vector<int> transitions;
};

class TemplatCreateTest : public TemplatFixture
{
};

TEST_F(TemplatCreateTest, UserClipsTakeTheMainFragmentsInOrderLoopingBetweenTheCurtains)
{
    const DistributionCase cases[] = {
        {"fewer clips than fragments", false, false, 3, 0, {"f0", "f1", "f2"}, 1, {0, 1}},
        {"more clips without looping", false, false, 7, 0, {"f0", "f1", "f2", "f3", "f4"}, 0, {0, 1, 2, 3}},
        {"looping between curtains", true, true, 7, 1, {"f0", "f1", "f2", "f3", "f1", "f2", "f4"}, 0,
         {0, 1, 2, 3, 4, 5}},
        {"looping without a closing curtain", true, false, 7, 1, {"f0", "f1", "f2", "f3", "f4", "f1", "f2"}, 0,
         {0, 1, 2, 3, 5}},
    };
    for (const DistributionCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_drama drama = Build(version3({mainTrack(c.head, c.tail)}), Clips(c.clips, 30 * kFrame), c.noCountLimit);
        ASSERT_NE(drama, nullptr);
        EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 0), c.marks);
        EXPECT_EQ(mlt_properties_get_int(mlt_drama_properties(drama), "b_lost_producer"), c.lost);
        std::vector<int> planted = Transitions(drama);
        // Whether the last clip may carry a transition is the series' business.
        if (!planted.empty() && planted.back() == mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0) - 1)
            planted.pop_back();
        EXPECT_EQ(planted, c.transitions);
    }
}

TEST_F(TemplatCreateTest, ClipsGetTheirFragmentsSettingsAndLengths)
{
    struct Case
    {
        const char *name;
        std::string fragment;
        int subtype;
        mlt_position clipLength;
        mlt_position in, out;
        const char *speed; // null: not looked at
        const char *scale, *translate;
    };
    const Case cases[] = {
        {"still image placed at its in point", fragment("a", R"("in": 10000, "length": 100000)"), kStill,
         30 * kFrame, 10000, 109999, nullptr, nullptr, nullptr},
        {"video fitted by speed", fragment("a", R"("length": 1500000)"), kVideo, 3000000, 0, 2999999,
         "2", nullptr, nullptr},
        {"video of the fragment's length", fragment("a", R"("length": 3000000)"), kVideo, 3000000, 0, 2999999,
         "1", nullptr, nullptr},
        {"template speed that fits", fragment("a", R"("length": 1500000, "speed": 2)"), kVideo, 3000000, 0,
         2999999, "2", nullptr, nullptr},
        {"output rectangle", fragment("a", "", R"(, {"name": "output_rect", "value": "0.5,0,0.5,0.5"})"), kVideo,
         30 * kFrame, 0, 30 * kFrame - 1, "1", "0.5, 0.5", "0.25,-0.25;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer clip = Clip(c.clipLength, c.subtype);
        ASSERT_NE(Build(version3({track({c.fragment})}), {clip}), nullptr);
        mlt_properties properties = mlt_producer_properties(clip);
        EXPECT_EQ(mlt_producer_get_in(clip), c.in);
        EXPECT_EQ(mlt_producer_get_out(clip), c.out);
        if (c.speed)
            EXPECT_NEAR(mlt_properties_get_double(properties, "speed"), std::stod(c.speed), 1e-5);
        if (c.scale) {
            EXPECT_STREQ(mlt_properties_get(properties, "scale"), c.scale);
            EXPECT_STREQ(mlt_properties_get(properties, "translate"), c.translate);
        }
        EXPECT_STREQ(mlt_properties_get(properties, "mark"), "a");
    }
}

TEST_F(TemplatCreateTest, SpeedThatDoesNotFitExactlyIsTheRatioOfPlayTimeToLength)
{
    mlt_producer clip = Clip(3000000);
    ASSERT_NE(Build(version3({track({fragment("a", R"("length": 1500000)")})}), {clip}), nullptr);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(mlt_producer_properties(clip), "speed"), 3000000 / 1500000.001);
}

TEST_F(TemplatCreateTest, CurveSpeedIsRescaledToTheClipAndItsLengthFitted)
{
    const std::string curve = R"("length": 3000, "speed_src_length": 3000,
        "speed": {"speed_array": [{"position": 0, "speed": 0.5}, {"position": 0, "speed": 0.3},
                                  {"position": 1500, "speed": 1.3}]})";
    mlt_producer clip = Clip(6000);
    ASSERT_NE(Build(version3({track({fragment("a", curve)})}), {clip}), nullptr);
    mlt_properties properties = mlt_producer_properties(clip);
    // Keys and speeds doubled (6000 / 3000); a repeated key moves one on; speeds below 1 to
    // 1/32, others to 1/8.
    EXPECT_STREQ(mlt_properties_get(properties, "speed"), "0=1.000000;1=0.593750;3000=2.625000;");
    EXPECT_EQ(mlt_properties_get_int(properties, "is_curve_speed"), 1);
    EXPECT_EQ(mlt_producer_get_playtime(clip), 3000);

    // A clip far shorter than the curve's source takes a constant speed instead.
    mlt_producer shortClip = Clip(6000);
    const std::string far = R"("length": 3000, "speed_src_length": 600000,
        "speed": {"speed_array": [{"position": 0, "speed": 0.5}]})";
    ASSERT_NE(Build(version3({track({fragment("a", far)})}), {shortClip}), nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(shortClip), "is_curve_speed"), 0);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(mlt_producer_properties(shortClip), "speed"), 6000 / 3000.001);
}

TEST(TemplatClipSettingsTest, OutputRectangleBecomesScaleAndTranslation)
{
    struct Case
    {
        const char *value;
        const char *id;
        const char *scale, *translate, *rect;
    };
    const Case cases[] = {
        {"0,0,1,1", nullptr, "1, 1", "0,0;", nullptr},
        {"garbage", nullptr, "1, 1", "0,0;", nullptr},
        {"0.25,0.5,0.5,0.25", nullptr, "0.25, 0.25", "0,0.125;", nullptr},
        {"0=0,0,1,1;30=0.5,0,0.5,0.5", nullptr, "0=1, 1;30=0.5, 0.5;", "0=0,0;30=0.25,-0.25;", nullptr},
        {"0,0,1,1", "lumo.geometry", nullptr, nullptr, "0,0,1,1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        mlt_properties element = mlt_properties_new();
        mlt_properties para = mlt_properties_new();
        mlt_properties item = mlt_properties_new();
        mlt_properties_set(item, "name", "output_rect");
        mlt_properties_set(item, "value", c.value);
        mlt_properties_set_int(item, "value_type", 4);
        mlt_properties_set_data(para, "0", item, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close), nullptr);
        mlt_properties_set_data(element, "para", para, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close),
                                nullptr);
        mlt_properties target = mlt_properties_new();
        EXPECT_EQ(TemplatClipSettings::setPara(element, target, c.id), 0);
        EXPECT_STREQ(mlt_properties_get(target, "scale"), c.scale);
        EXPECT_STREQ(mlt_properties_get(target, "translate"), c.translate);
        EXPECT_STREQ(mlt_properties_get(target, "output_rect"), c.rect);
        mlt_properties_close(target);
        mlt_properties_close(element);
    }
    EXPECT_EQ(TemplatClipSettings::setPara(nullptr, nullptr, nullptr), 6);
}

TEST(TemplatClipSettingsTest, CropIsNormalisedToTheCanvasOfTheSource)
{
    mlt_profile profile = mlt_profile_new();
    profile->width = 1920;
    profile->height = 1080;
    mlt_properties properties = mlt_properties_new();
    mlt_properties_set(properties, "crop_rect", "0,0,1,1");
    const mlt_rect portrait = TemplatClipSettings::normalizeCrop(properties, profile, 1080, 1920);
    EXPECT_DOUBLE_EQ(portrait.x, 0);
    EXPECT_DOUBLE_EQ(portrait.y, 0.341796875);
    EXPECT_DOUBLE_EQ(portrait.w, 1);
    EXPECT_DOUBLE_EQ(portrait.h, 0.31640625);
    // A source turned by 90 degrees is laid out with its sides swapped.
    mlt_properties_set_int(properties, "meta.media.rotate", 90);
    const mlt_rect rotated = TemplatClipSettings::normalizeCrop(properties, profile, 1920, 1080);
    EXPECT_DOUBLE_EQ(rotated.y, portrait.y);
    EXPECT_DOUBLE_EQ(rotated.h, portrait.h);
    mlt_properties_close(properties);
    mlt_profile_close(profile);
}

TEST(TemplatClipSettingsTest, FilterRangeIsNarrowedByTheElementsOwnValidRange)
{
    struct Case
    {
        mlt_position defaultIn, defaultOut, in, out, expectedIn, expectedOut;
    };
    const Case cases[] = {
        {100, 900, 0, 1200, 100, 900}, {100, 900, 200, 300, 200, 300}, {100, 900, 50, 20, 100, 900},
        {100, 900, 0, 0, 100, 900},    {0, 0, 50, 200, 50, 200},       {0, 0, -1, -1, 0, 0},
    };
    for (const Case &c : cases) {
        mlt_properties element = mlt_properties_new();
        mlt_properties_set_position(element, "in", c.in);
        mlt_properties_set_position(element, "out", c.out);
        mlt_position in = c.defaultIn, out = c.defaultOut;
        TemplatClipSettings::narrowRange(element, &in, &out);
        EXPECT_EQ(in, c.expectedIn) << c.in << ".." << c.out;
        EXPECT_EQ(out, c.expectedOut) << c.in << ".." << c.out;
        mlt_properties_close(element);
    }
}

TEST_F(TemplatCreateTest, BackgroundMusicLoopsPassByPassAndIsCutToTheMainVideo)
{
    Media("music.mp3", 40000);
    const std::string audio = track({fragment("m", R"("type": 256, "path": "music.mp3")")});
    mlt_drama drama = Build(version3({track({fragment("a"), fragment("b"), fragment("c")})}, {audio}),
                            Clips(3, 30000), 1);
    ASSERT_NE(drama, nullptr);
    ASSERT_EQ(mlt_drama_track_producer_count(drama, mlt_drama_tractor_audio, 0), 3);
    for (int clip = 0; clip < 3; ++clip) {
        mlt_parallel_entry entry = mlt_drama_track_producer_info(drama, mlt_drama_tractor_audio, 0, clip);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->blank_before, clip * 40000);
        mlt_parallel_entry_close(entry);
    }
    EXPECT_EQ(mlt_producer_get_playtime(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_audio, 0, 2)), 10000);
    EXPECT_EQ(mlt_drama_track_playtime(drama, mlt_drama_tractor_audio, 0), 90000);
    EXPECT_EQ(mlt_properties_get_position(mlt_drama_properties(drama), "frame_in_loop_overlay"), 40000);
    auto fade = static_cast<mlt_filter>(
        mlt_properties_get_data(mlt_drama_properties(drama), "audio_fadeinout_filter", nullptr));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(fade), "fade_out"), 1);
    EXPECT_EQ(mlt_filter_get_in(fade), 0);
    EXPECT_EQ(mlt_filter_get_out(fade), 89999);
}

TEST_F(TemplatCreateTest, TracksFromFilesWithoutLoopingAreLeftAsTheTemplateHasThem)
{
    Media("long.mp3", 150000);
    Media("mask.mp4", 30000);
    // The second music file is missing: the track ends after its first clip.
    const std::string audio = track({fragment("m", R"("path": "long.mp3")"), fragment("x", R"("path": "gone.mp3")")});
    const std::string mask = track({fragment("k", R"("path": "mask.mp4")")});
    mlt_drama drama = Build(version3({track({fragment("a")}), mask}, {audio}), Clips(1, 30000));
    ASSERT_NE(drama, nullptr);
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_audio, 0), std::vector<std::string>{"m"});
    EXPECT_EQ(mlt_drama_track_playtime(drama, mlt_drama_tractor_audio, 0), 150000);
    EXPECT_EQ(mlt_properties_get_data(mlt_drama_properties(drama), "audio_fadeinout_filter", nullptr), nullptr);
    // Further video tracks are masks, marked on the track and on its clips.
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 1), std::vector<std::string>{"k"});
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(mlt_drama_track_producer(drama, mlt_drama_tractor_video, 1)),
                                     "useForMask"),
              1);
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 1, "useForMask"), std::vector<std::string>{"1"});
}

TEST_F(TemplatCreateTest, ImageSequencesAreFoundByTheirFirstPictureAndKeepTheirPattern)
{
    Media("pic_005.png", 30000);
    mediaLengths()["pic_%03d.png?begin=5"] = 30000;
    Media("pic_%s%n.png", 30000);
    mediaLengths()["pic_%s%n.png?begin=5"] = 30000;
    const std::string sequence = R"("type": 3, "path": "pic_%03d.png?begin=5")";
    const std::string hostile = R"("type": 3, "path": "pic_%s%n.png?begin=5")";
    mlt_drama drama = Build(version3({track({fragment("a")})}, {},
                                     {track({fragment("s", sequence)}), track({fragment("h", hostile)})}),
                            Clips(1, 30000));
    ASSERT_NE(drama, nullptr);
    ASSERT_EQ(mlt_drama_track_producer_count(drama, mlt_drama_tractor_overlay, 0), 1);
    const char *resource = mlt_properties_get(
        mlt_producer_properties(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_overlay, 0, 0)), "resource");
    EXPECT_STREQ(resource, (folder_ / "pic_%03d.png?begin=5").c_str());
    // A pattern that is no plain numbered name is never used as a format.
    EXPECT_LE(mlt_drama_track_producer_count(drama, mlt_drama_tractor_overlay, 1), 0);
}

TEST_F(TemplatCreateTest, RefusedClipsGiveNoDramaAndKeepTheirReferences)
{
    const std::string json = version3({track({fragment("a"), fragment("b")})});
    mlt_properties tree = Parse(json);
    ASSERT_NE(tree, nullptr);
    mlt_producer good = Clip(30000);
    mlt_producer tooShort = Clip(kFrame - 1);
    mlt_producer pastItsEnd = Clip(30000);
    mlt_properties_set_position(mlt_producer_properties(pastItsEnd), "length", 100);
    for (mlt_producer refused : {tooShort, pastItsEnd}) {
        EXPECT_EQ(Create(tree, {good, refused}), nullptr);
        EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(good)), 1);
        EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(refused)), 1);
    }
    EXPECT_EQ(mlt_properties_ref_count(tree), 1);
    EXPECT_EQ(Create(nullptr, {good}), nullptr);
    EXPECT_EQ(Create(tree, {}), nullptr);
    // A tree that did not come from a file has no folders to find media in.
    mlt_properties bare = mlt_properties_new();
    mlt_properties_pass_list(bare, tree, "templat");
    EXPECT_EQ(Create(bare, {good}), nullptr);
    mlt_properties_close(bare);

    // The drama holds its own references to the tree and the clips.
    mlt_drama drama = Create(tree, {good});
    ASSERT_NE(drama, nullptr);
    EXPECT_EQ(mlt_properties_ref_count(tree), 2);
    EXPECT_GT(mlt_properties_ref_count(mlt_producer_properties(good)), 1);
}

TEST_F(TemplatCreateTest, AMissingUserClipEndsTheMainTrack)
{
    mlt_drama drama = Build(version3({mainTrack(false, false)}), {Clip(30000), nullptr, Clip(30000)});
    ASSERT_NE(drama, nullptr);
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 0), std::vector<std::string>{"f0"});
}

TEST_F(TemplatCreateTest, EffectsTheEngineLacksEndATrackButNotTheDrama)
{
    const std::string missingFilter = R"("filters": [{"id": "no.such.filter"}])";
    const std::string fragments =
        track({fragment("a", R"("filters": [{"id": "test.filter", "usefortype": 65536}])"), fragment("b", missingFilter),
               fragment("c")},
              R"({"id": "no.such.filter"}, {"id": "test.filter", "in": 0, "out": 500})");
    mlt_drama drama = Build(version3({fragments}), Clips(3, 30000));
    ASSERT_NE(drama, nullptr);
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 0), std::vector<std::string>{"a"});
    mlt_producer first = mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, 0);
    ASSERT_NE(mlt_producer_filter(first, 0), nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_filter_properties(mlt_producer_filter(first, 0)), "mlt_service"), "test.filter");
    // The track's filters are still attached; one that cannot be made is passed over.
    ASSERT_EQ(mlt_drama_track_filter_count(drama, mlt_drama_tractor_video, 0), 1);
    mlt_filter trackFilter = mlt_drama_track_filter(drama, mlt_drama_tractor_video, 0, 0);
    EXPECT_EQ(mlt_filter_get_in(trackFilter), 0);
    EXPECT_EQ(mlt_filter_get_out(trackFilter), 500);
}

TEST_F(TemplatCreateTest, VersionTwoTemplatesPlaceTheirNamedTracks)
{
    Media("music.mp3", 200000);
    Media("mask.mp4", 30000);
    Media("sticker.png", 30000);
    const std::string drama2 = R"({"video": )" + track({fragment("a"), fragment("b")}) + R"(, "audio": )" +
                               track({fragment("m", R"("path": "music.mp3")")}) + R"(, "mask": )" +
                               track({fragment("k", R"("path": "mask.mp4")")}) + R"(, "sticker": )" +
                               track({fragment("s", R"("type": 1, "path": "sticker.png")")}) +
                               R"(, "track_transition": {"transitions": [{"id": "lumo.blit",
                                   "para": [{"name": "opacity", "value": 0.5, "value_type": 2}]}]}})";
    mlt_drama drama = Build(header("2.1", drama2), Clips(2, 30000));
    ASSERT_NE(drama, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_drama_properties(drama), "version"), "2.1");
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_audio, 0), std::vector<std::string>{"m"});
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 1), std::vector<std::string>{"k"});
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 1, "blend_mode"), std::vector<std::string>{"normal"});
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_video, 1, "opacity"), std::vector<std::string>{"0.5"});
    EXPECT_EQ(Marks(drama, mlt_drama_tractor_overlay, 0), std::vector<std::string>{"s"});
}

TEST(TemplatConfigPathTest, ServiceIdsAndTheirParaNameTheConfiguration)
{
    struct Case
    {
        const char *kind; // "f" filter, "t" transition
        const char *id;
        const char *input;
        const char *paraName;
        const char *paraValue; // integer when it parses as one
        const char *expected;
    };
    const Case cases[] = {
        {"f", "lumo.mosaic", nullptr, nullptr, nullptr, "filter/FT_Mosaic/config.json"},
        {"f", "lumo.split_screen", nullptr, "type", "13", "filter/FT_SplitScreenLeftRight/config.json"},
        {"f", "lumo.split_screen", nullptr, "type", "12", "filter/FT_CopyNineScreenDeraction/config.json"},
        {"f", "lumo.curtain_sliding", nullptr, "type", "2", "filter/FT_EndCurtainSlidingVertical/config.json"},
        {"f", "lumo.style_yaml", "res/filter/style/warm/filter.yml", nullptr, nullptr,
         "filter/FT_StyleWarm/config.json"},
        {"f", "lumo.style_yaml", "res/filter/style//filter.yml", nullptr, nullptr, ""},
        {"f", "lumo.style_yaml", "res/style/warm/filter.yml", nullptr, nullptr, ""},
        {"f", "no.such.filter", nullptr, nullptr, nullptr, ""},
        {"t", "lumo.slide", nullptr, "direction", "1, 0", "transition/TR_SlideRight/config.json"},
        {"t", "lumo.slide_motion_blur", nullptr, nullptr, nullptr, "transition/TR_MotionBlurLeft/config.json"},
        {"t", "lumo.pure_color", nullptr, "color", "1,1,1,1", "transition/TR_White/config.json"},
        {"t", "lumo.pure_color", nullptr, nullptr, nullptr, "transition/TR_Black/config.json"},
        {"t", "lumo.erase", nullptr, "type", "5", "transition/TR_EraseMidToUpDown/config.json"},
        {"t", "lumo.zoom", nullptr, "zoom", "1", "transition/TR_ZoomIn/config.json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + (c.paraValue ? c.paraValue : ""));
        mlt_properties element = mlt_properties_new();
        mlt_properties_set(element, "id", c.id);
        if (c.input)
            mlt_properties_set(element, "input", c.input);
        if (c.paraName) {
            mlt_properties para = mlt_properties_new();
            mlt_properties item = mlt_properties_new();
            mlt_properties_set(item, "name", c.paraName);
            char *end = nullptr;
            const long number = std::strtol(c.paraValue, &end, 10);
            if (*end == '\0') {
                mlt_properties_set_int(item, "value", static_cast<int>(number));
                mlt_properties_set_int(item, "value_type", 1);
            } else {
                mlt_properties_set(item, "value", c.paraValue);
                mlt_properties_set_int(item, "value_type", 4);
            }
            mlt_properties_set_data(para, "0", item, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close),
                                    nullptr);
            mlt_properties_set_data(element, "para", para, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close),
                                    nullptr);
        }
        const std::string path = *c.kind == 'f' ? TemplatConfigPath::forFilter(element)
                                                : TemplatConfigPath::forTransition(element);
        EXPECT_EQ(path, c.expected);
        mlt_properties_close(element);
    }
}

void *makeConfiguredFilter(mlt_profile, mlt_service_type, const char *, const void *input)
{
    mlt_filter filter = mlt_filter_new();
    mlt_properties_set(mlt_filter_properties(filter), "config", static_cast<const char *>(input));
    return filter;
}

TEST_F(TemplatCreateTest, WithConfigurationFilesEnabledTemplateFiltersAreJsonConfigured)
{
    mlt_repository_register(mlt_factory_init(nullptr), mlt_service_filter_type, "lumo.json", makeConfiguredFilter);
    disable_template_config_json = 0;
    const std::string filters = R"("filters": [{"id": "lumo.mosaic"}, {"id": "no.config.filter"}])";
    mlt_producer clip = Clip(30000);
    mlt_drama drama = Build(version3({track({fragment("a", filters)})}), {clip});
    disable_template_config_json = 1;
    ASSERT_NE(drama, nullptr);
    mlt_filter mosaic = mlt_producer_filter(clip, 0);
    ASSERT_NE(mosaic, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_filter_properties(mosaic), "mlt_service"), "lumo.json");
    EXPECT_STREQ(mlt_properties_get(mlt_filter_properties(mosaic), "config"), "filter/FT_Mosaic/config.json");
    mlt_filter other = mlt_producer_filter(clip, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_filter_properties(other), "config"), "");
}

} // namespace
