// Profiles: defaults, loading from files, text and the environment, and the conversions between
// positions (ticks of 1/30000 s), frames and seconds.
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_log.h"
#include "mlt_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

const char *const kEnvironmentNames[] = {"MLT_PROFILE", "MLT_NORMALISATION", "MLT_PROFILES_PATH", "MLT_DATA"};

// Runs each test with the factory initialised over a clean process environment and a private
// folder for profile files, with the engine log silenced; restores all of it afterwards.
class ProfileTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char *name : kEnvironmentNames) {
            const char *value = getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        std::string pattern = (fs::temp_directory_path() / "profile_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        mlt_log_set_callback(nullptr); // keep start-up lines out of the user's log file
        mlt_factory_close();
        mlt_factory_init(nullptr);
    }

    void TearDown() override
    {
        mlt_factory_close();
        mlt_log_set_output(1);
        fs::remove_all(folder_);
        for (const auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::string Write(const fs::path &relative, const std::string &contents)
    {
        const fs::path path = folder_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << contents;
        return path.string();
    }

    static std::string Environment(const char *name)
    {
        const char *value = mlt_environment(name);
        return value ? value : "(null)";
    }

    fs::path folder_;

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The frame rate every complete profile file gives: 30 frames of 1000 ticks.
#define RATE_30 "frame_rate_num=30000\nframe_rate_den=1000\n"

const char *const kHd25 = "description=HD 1080p 25 fps\n"
                          "width=1920\nheight=1080\nprogressive=1\n"
                          "frame_rate_num=25\nframe_rate_den=1\n"
                          "sample_aspect_num=1\nsample_aspect_den=1\n"
                          "display_aspect_num=16\ndisplay_aspect_den=9\n"
                          "color_depth=10\n";

TEST_F(ProfileTest, NewProfileHasTheDefaults)
{
    mlt_profile profile = mlt_profile_new();
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->description, "PAL 16:9 DV or DVD");
    const struct
    {
        const char *name;
        int actual, expected;
    } fields[] = {
        {"is_explicit", profile->is_explicit, 0},
        {"width", profile->width, 1280},
        {"height", profile->height, 720},
        {"frame_rate_num", profile->frame_rate_num, 30000},
        {"frame_rate_den", profile->frame_rate_den, 1000},
        {"frame_explicit", profile->frame_explicit, 0},
        {"progressive", profile->progressive, 1},
        {"sample_aspect_num", profile->sample_aspect_num, 16},
        {"sample_aspect_den", profile->sample_aspect_den, 16},
        {"display_aspect_num", profile->display_aspect_num, 4},
        {"display_aspect_den", profile->display_aspect_den, 3},
        {"colorspace", profile->colorspace, 65793},
        {"color_depth", profile->color_depth, 8},
        {"audio_format", profile->audio_format, 1},
        {"frequency", profile->frequency, 48000},
        {"channels", profile->channels, 2},
        {"is_preview", profile->is_preview, 0},
        {"fill_level", profile->fill_level, 0},
    };
    for (const auto &field : fields)
        EXPECT_EQ(field.actual, field.expected) << field.name;
    EXPECT_EQ(mlt_profile_properties(profile), reinterpret_cast<mlt_properties>(profile));
    EXPECT_EQ(Environment("MLT_PROFILE"), "dv_pal");
    mlt_profile_close(profile);
}

struct FrameReadyCall
{
    int calls = 0;
    void *first = nullptr;
    void *second = nullptr;
};

void OnFrameReady(mlt_properties, FrameReadyCall *call, void *first, void *second)
{
    call->calls++;
    call->first = first;
    call->second = second;
}

void OnPlainEvent(mlt_properties, int *calls)
{
    ++*calls;
}

TEST_F(ProfileTest, ProducerFrameReadyHandsTheFirstTwoArgumentsToListeners)
{
    mlt_profile profile = mlt_profile_new();
    mlt_properties bag = mlt_profile_properties(profile);
    FrameReadyCall call;
    ASSERT_NE(mlt_events_listen(bag, &call, "producer-frame-ready", reinterpret_cast<mlt_listener>(OnFrameReady)),
              nullptr);
    int a = 0, b = 0, c = 0;
    mlt_events_fire(bag, "producer-frame-ready", &a, &b, &c, nullptr);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.first, &a);
    EXPECT_EQ(call.second, &b);

    // A fire without arguments must not read past the terminating null.
    mlt_events_fire(bag, "producer-frame-ready", nullptr);
    EXPECT_EQ(call.calls, 2);
    EXPECT_EQ(call.first, nullptr);
    EXPECT_EQ(call.second, nullptr);

    for (const char *plain : {"render-context-created", "render-context-will-destroyed", "android-consumer-stopped",
                              "profile-changed"}) {
        int calls = 0;
        mlt_events_listen(bag, &calls, plain, reinterpret_cast<mlt_listener>(OnPlainEvent));
        mlt_events_fire(bag, plain, &a, nullptr);
        EXPECT_EQ(calls, 1) << plain;
    }
    mlt_profile_close(profile);
}

TEST_F(ProfileTest, CloseFreesOnlyOnTheLastRelease)
{
    mlt_profile profile = mlt_profile_new();
    mlt_properties_inc_ref(mlt_profile_properties(profile));
    mlt_profile_close(profile);
    EXPECT_STREQ(profile->description, "PAL 16:9 DV or DVD"); // still alive
    mlt_profile_close(profile);
    mlt_profile_close(nullptr);
}

TEST_F(ProfileTest, SetFpsStoresWholeTicksPerFrame)
{
    const struct
    {
        double fps;
        int ticks;
    } cases[] = {
        {24, 1250}, {25, 1200}, {29.97, 1001}, {30, 1000}, {50, 600},
        {60, 500},  {120, 250}, {23.976, 1251}, {59.94, 500},
    };
    mlt_profile profile = mlt_profile_new();
    for (const auto &c : cases) {
        mlt_profile_set_frame_rate(profile, 1, 1);
        mlt_profile_set_fps(profile, c.fps);
        EXPECT_EQ(profile->frame_rate_num, 30000) << c.fps;
        EXPECT_EQ(profile->frame_rate_den, c.ticks) << c.fps;
        EXPECT_EQ(profile->frame_explicit, 1) << "set_fps leaves frame_explicit alone";
    }
    mlt_profile_close(profile);
}

TEST_F(ProfileTest, SetFpsRefusesRatesWithoutAWholeTickFrame)
{
    mlt_profile profile = mlt_profile_new();
    // 0 and below change nothing; so do rates whose frame would be shorter than one tick or
    // longer than the field holds.
    for (double fps : {0.0, -25.0, std::nan(""), 40000.0, 1e-9}) {
        mlt_profile_set_fps(profile, fps);
        EXPECT_EQ(profile->frame_rate_num, 30000) << fps;
        EXPECT_EQ(profile->frame_rate_den, 1000) << fps;
    }
    mlt_profile_close(profile);
}

// Tick, frame and second conversions at the common rates, both from a frames-per-second figure
// and from the explicit fraction.
struct RateCase
{
    double fps;
    int ticks_per_frame;
};

class ProfileConversionTest : public ProfileTest, public testing::WithParamInterface<RateCase>
{
};

TEST_P(ProfileConversionTest, TicksFramesAndSecondsAgree)
{
    const RateCase rate = GetParam();
    mlt_profile from_fps = mlt_profile_new();
    mlt_profile_set_fps(from_fps, rate.fps);
    mlt_profile explicit_rate = mlt_profile_new();
    mlt_profile_set_frame_rate(explicit_rate, 30000, rate.ticks_per_frame);

    for (mlt_profile profile : {from_fps, explicit_rate}) {
        SCOPED_TRACE(profile->frame_explicit ? "explicit fraction" : "fps figure");
        EXPECT_DOUBLE_EQ(mlt_profile_fps(profile), 30000.0 / rate.ticks_per_frame);
        EXPECT_DOUBLE_EQ(mlt_profile_speed(profile), rate.ticks_per_frame);
        for (int frame : {0, 1, 7, 100, -3}) {
            const mlt_position start = static_cast<mlt_position>(frame) * rate.ticks_per_frame;
            EXPECT_EQ(mlt_profile_position_for_frame(profile, frame), start);
            EXPECT_DOUBLE_EQ(mlt_profile_frame_for_position(profile, start), frame);
            EXPECT_DOUBLE_EQ(mlt_profile_time_for_position(profile, start), start / 30000.0);
            // Any time inside the frame brings the position down to the frame's start.
            const double inside = (start + rate.ticks_per_frame / 2) / 30000.0;
            EXPECT_EQ(mlt_profile_frame_position_for_time(profile, inside), frame < 0 ? start + rate.ticks_per_frame
                                                                                      : start);
        }
        EXPECT_EQ(mlt_profile_position_for_time(profile, 1.0), 30000);
        EXPECT_EQ(mlt_profile_position_for_time(profile, -2.5), -75000);
        EXPECT_DOUBLE_EQ(mlt_profile_frame_for_position(profile, 30000), 30000.0 / rate.ticks_per_frame);
    }
    mlt_profile_close(from_fps);
    mlt_profile_close(explicit_rate);
}

INSTANTIATE_TEST_SUITE_P(CommonRates, ProfileConversionTest,
                         testing::Values(RateCase{30, 1000}, RateCase{25, 1200}, RateCase{29.97, 1001},
                                         RateCase{60, 500}, RateCase{24, 1250}),
                         [](const testing::TestParamInfo<RateCase> &info) {
                             return "ticks" + std::to_string(info.param.ticks_per_frame);
                         });

TEST_F(ProfileTest, FramePositionForTimeKeepsTheSignOfThePosition)
{
    mlt_profile profile = mlt_profile_new();
    EXPECT_EQ(mlt_profile_frame_position_for_time(profile, 1.02), 30000);
    EXPECT_EQ(mlt_profile_frame_position_for_time(profile, -1.02), -30000);
    mlt_profile_close(profile);
}

TEST_F(ProfileTest, ConversionsFallBackWithoutAProfileOrRate)
{
    EXPECT_EQ(mlt_profile_fps(nullptr), 0.0);
    EXPECT_EQ(mlt_profile_speed(nullptr), 1000.0);
    EXPECT_EQ(mlt_profile_sar(nullptr), 0.0);
    EXPECT_EQ(mlt_profile_dar(nullptr), 0.0);
    EXPECT_EQ(mlt_profile_time_for_position(nullptr, 45), 45.0);
    EXPECT_EQ(mlt_profile_frame_for_position(nullptr, 45), 45.0);
    EXPECT_EQ(mlt_profile_position_for_frame(nullptr, 2.7), 2);
    EXPECT_EQ(mlt_profile_position_for_time(nullptr, -2.7), -2);
    EXPECT_EQ(mlt_profile_frame_position_for_time(nullptr, 3.0), 0);
    mlt_profile_set_fps(nullptr, 25);
    mlt_profile_set_frame_rate(nullptr, 25, 1);

    // A profile with no rate at all (as loaded from a file without one) never divides by zero.
    mlt_profile empty = mlt_profile_new();
    mlt_profile_set_frame_rate(empty, 0, 0);
    empty->frame_explicit = 0;
    empty->sample_aspect_den = 0;
    empty->display_aspect_den = 0;
    EXPECT_EQ(mlt_profile_fps(empty), 0.0);
    EXPECT_EQ(mlt_profile_speed(empty), 0.0);
    EXPECT_EQ(mlt_profile_sar(empty), 16.0);
    EXPECT_EQ(mlt_profile_dar(empty), 4.0);
    EXPECT_EQ(mlt_profile_time_for_position(empty, 45), 45.0);
    EXPECT_EQ(mlt_profile_frame_for_position(empty, 45), 45.0);
    EXPECT_EQ(mlt_profile_position_for_frame(empty, -2.7), -2);
    EXPECT_EQ(mlt_profile_frame_position_for_time(empty, 3.0), 0);
    mlt_profile_close(empty);
}

TEST_F(ProfileTest, ConversionsSaturateOutOfRangeInput)
{
    constexpr mlt_position kMax = std::numeric_limits<mlt_position>::max();
    constexpr mlt_position kMin = std::numeric_limits<mlt_position>::min();
    mlt_profile profile = mlt_profile_new();
    EXPECT_EQ(mlt_profile_position_for_time(profile, 1e300), kMax);
    EXPECT_EQ(mlt_profile_position_for_time(profile, -1e300), kMin);
    EXPECT_EQ(mlt_profile_position_for_time(profile, std::nan("")), 0);
    EXPECT_EQ(mlt_profile_position_for_frame(profile, 1e300), kMax);
    EXPECT_EQ(mlt_profile_position_for_frame(nullptr, -1e300), kMin);
    mlt_profile_close(profile);
}

TEST_F(ProfileTest, SpeedOfALoadedRateDependsOnFrameExplicit)
{
    mlt_profile implicit = mlt_profile_load_file(Write("hd_25", kHd25).c_str());
    ASSERT_NE(implicit, nullptr);
    EXPECT_DOUBLE_EQ(mlt_profile_speed(implicit), 1200.0);
    mlt_profile explicit_rate =
        mlt_profile_load_file(Write("hd_25_explicit", std::string(kHd25) + "frame_explicit=1\n").c_str());
    ASSERT_NE(explicit_rate, nullptr);
    EXPECT_DOUBLE_EQ(mlt_profile_speed(explicit_rate), 1.0);
    mlt_profile_close(implicit);
    mlt_profile_close(explicit_rate);
}

TEST_F(ProfileTest, LoadFileReadsTheFieldsAndNamesTheEnvironmentAfterTheFile)
{
    const std::string path = Write("sub/hd_1080p_25", kHd25);
    mlt_environment_set("MLT_NORMALISATION", "NTSC");
    mlt_profile profile = mlt_profile_load_file(path.c_str());
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->description, "HD 1080p 25 fps");
    EXPECT_EQ(profile->width, 1920);
    EXPECT_EQ(profile->height, 1080);
    EXPECT_EQ(profile->frame_rate_num, 25);
    EXPECT_EQ(profile->frame_rate_den, 1);
    EXPECT_EQ(profile->frame_explicit, 0);
    EXPECT_EQ(profile->sample_aspect_num, 1);
    EXPECT_EQ(profile->display_aspect_num, 16);
    EXPECT_EQ(profile->display_aspect_den, 9);
    EXPECT_EQ(profile->color_depth, 10);
    EXPECT_EQ(profile->colorspace, 0) << "a missing key reads as 0, not the new-profile default";
    EXPECT_EQ(profile->frequency, 48000) << "audio fields keep their defaults";
    EXPECT_EQ(profile->channels, 2);
    EXPECT_EQ(Environment("MLT_PROFILE"), "hd_1080p_25");
    EXPECT_EQ(Environment("MLT_NORMALISATION"), "PAL");
    mlt_profile_close(profile);
}

TEST_F(ProfileTest, LoadFileRefusesFilesWithoutAWidth)
{
    EXPECT_EQ(mlt_profile_load_file(Write("no_width", "height=576\n").c_str()), nullptr);
    EXPECT_EQ(mlt_profile_load_file(Write("zero_width", "width=0\nheight=576\n").c_str()), nullptr);
    EXPECT_EQ(mlt_profile_load_file((folder_ / "missing").c_str()), nullptr);
    EXPECT_EQ(mlt_profile_load_file(nullptr), nullptr);
}

// Damaged or hostile profile files: every one is refused, none changes the engine's profile
// name, a width that an int cannot hold is not read as another number, and no profile has a
// picture without rows or frames that last no time or run backwards.
TEST_F(ProfileTest, LoadFileRefusesSizesAndNumbersOutOfRange)
{
    struct Case
    {
        const char *name;
        const char *text;
    };
    const Case cases[] = {
        {"negative width", "width=-1920\nheight=1080\n"},
        {"negative height", "width=1920\nheight=-1080\n"},
        {"width beyond the int range", "width=4294969216\nheight=1080\n"},
        {"width far beyond", "width=99999999999999999999999\nheight=1080\n"},
        {"width above the picture limit", "width=16385\nheight=1080\n"},
        {"height above the picture limit", "width=1920\nheight=1000000\n"},
        {"rate beyond the int range", "width=1920\nheight=1080\nframe_rate_num=3000000000\n"},
        {"negative rate beyond the int range", "width=1920\nheight=1080\nframe_rate_den=-3000000000\n"},
        {"frames of no length", "width=1920\nheight=1080\nframe_rate_num=30000\nframe_rate_den=0\n"},
        {"no frame rate", "width=1920\nheight=1080\n"},
        {"negative frame length", "width=1920\nheight=1080\nframe_rate_num=30000\nframe_rate_den=-1000\n"},
        {"negative rate", "width=1920\nheight=1080\nframe_rate_num=-30000\nframe_rate_den=1000\n"},
        {"no height", "width=1920\n" RATE_30},
        {"zero height", "width=1920\nheight=0\n" RATE_30},
        {"width alone", "width=640\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_environment_set("MLT_PROFILE", "before");
        const std::string path = Write("damaged", c.text);
        EXPECT_EQ(mlt_profile_load_file(path.c_str()), nullptr);
        EXPECT_EQ(mlt_profile_select(path.c_str()), nullptr);
        EXPECT_EQ(mlt_profile_load_string(c.text), nullptr);
        EXPECT_EQ(Environment("MLT_PROFILE"), "before");
    }
    mlt_profile largest = mlt_profile_load_string("width=16384\nheight=16384\n" RATE_30);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->width, 16384);
    mlt_profile_close(largest);
}

TEST_F(ProfileTest, NormalisationFollowsTheProfileName)
{
    const struct
    {
        const char *name;
        const char *normalisation;
    } cases[] = {
        {"dv_ntsc", "NTSC"}, {"hd_720p_60", "NTSC"}, {"hd_720p_5994", "NTSC"}, {"hd_1080_2997", "NTSC"},
        {"hd_1080_30", "NTSC"}, {"dv_pal", "PAL"}, {"hd_720p_50", "PAL"}, {"hd_1080p_25", "PAL"},
        {"square", "unchanged"},
    };
    for (const auto &c : cases) {
        mlt_environment_set("MLT_NORMALISATION", "unchanged");
        mlt_profile profile = mlt_profile_load_file(Write(c.name, "width=640\nheight=360\n" RATE_30).c_str());
        ASSERT_NE(profile, nullptr) << c.name;
        EXPECT_EQ(Environment("MLT_NORMALISATION"), c.normalisation) << c.name;
        mlt_profile_close(profile);
    }
}

TEST_F(ProfileTest, SelectFindsProfilesByPathAndInTheProfileFolders)
{
    Write("profiles_path/atsc_720p_30", "width=1280\nheight=720\n" RATE_30);
    Write("data/profiles/data_pal", "width=720\nheight=576\n" RATE_30);
    const std::string direct = Write("direct_file", "width=320\nheight=240\n" RATE_30);

    mlt_profile by_path = mlt_profile_select(direct.c_str());
    ASSERT_NE(by_path, nullptr);
    EXPECT_EQ(by_path->width, 320);
    EXPECT_EQ(Environment("MLT_PROFILE"), "direct_file");

    // The engine data folder is used while "MLT_PROFILES_PATH" is unset.
    mlt_environment_set("MLT_DATA", (folder_ / "data").c_str());
    mlt_profile from_data = mlt_profile_select("data_pal");
    ASSERT_NE(from_data, nullptr);
    EXPECT_EQ(from_data->width, 720);

    // The profiles path is joined with one slash whether or not it ends in one.
    for (const std::string &path : {(folder_ / "profiles_path").string(), (folder_ / "profiles_path").string() + "/"}) {
        setenv("MLT_PROFILES_PATH", path.c_str(), 1);
        mlt_profile from_path = mlt_profile_select("atsc_720p_30");
        ASSERT_NE(from_path, nullptr) << path;
        EXPECT_EQ(from_path->height, 720);
        EXPECT_EQ(Environment("MLT_PROFILE"), "atsc_720p_30");
        EXPECT_EQ(Environment("MLT_NORMALISATION"), "NTSC");
        mlt_profile_close(from_path);
    }
    EXPECT_EQ(mlt_profile_select("data_pal"), nullptr) << "the data folder is not searched once a path is set";
    EXPECT_EQ(mlt_profile_select(nullptr), nullptr);
    mlt_profile_close(by_path);
    mlt_profile_close(from_data);
}

TEST_F(ProfileTest, InitUsesTheNameThenTheEnvironmentThenTheDefaults)
{
    Write("dv_pal", "width=720\nheight=576\n" RATE_30);
    Write("dv_ntsc", "width=720\nheight=480\n" RATE_30);
    Write("custom", "width=100\nheight=100\n" RATE_30);
    setenv("MLT_PROFILES_PATH", folder_.c_str(), 1);

    const struct
    {
        const char *name;
        const char *profile_variable;
        const char *normalisation_variable;
        int height;
    } cases[] = {
        {"custom", "dv_ntsc", nullptr, 100},  // the name wins
        {"missing", "custom", nullptr, 100},  // then "MLT_PROFILE"
        {nullptr, nullptr, "NTSC", 480},      // then the normalisation picks dv_ntsc
        {nullptr, nullptr, "", 480},          // set to anything but PAL
        {nullptr, nullptr, "PAL", 576},
        {nullptr, nullptr, nullptr, 576},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : "(null)") << " "
                                        << (c.profile_variable ? c.profile_variable : "(unset)") << " "
                                        << (c.normalisation_variable ? c.normalisation_variable : "(unset)"));
        c.profile_variable ? setenv("MLT_PROFILE", c.profile_variable, 1) : unsetenv("MLT_PROFILE");
        c.normalisation_variable ? setenv("MLT_NORMALISATION", c.normalisation_variable, 1)
                                 : unsetenv("MLT_NORMALISATION");
        mlt_profile profile = mlt_profile_init(c.name);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->height, c.height);
        mlt_profile_close(profile);
    }
}

TEST_F(ProfileTest, InitFallsBackToANewProfileWhenNothingLoads)
{
    setenv("MLT_PROFILES_PATH", folder_.c_str(), 1); // empty folder
    setenv("MLT_PROFILE", "nowhere", 1);
    mlt_profile profile = mlt_profile_init("missing");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->width, 1280);
    EXPECT_EQ(profile->colorspace, 65793);
    mlt_profile_close(profile);
}

TEST_F(ProfileTest, LoadStringSkipsCommentsAndBlankLines)
{
    mlt_profile profile = mlt_profile_load_string("# a custom profile\n"
                                                  "name=custom_2997\n"
                                                  "\n"
                                                  "description=Custom\n"
                                                  "width=1920\nheight=1080\n"
                                                  "#width=1\n"
                                                  "frame_rate_num=30000\nframe_rate_den=1001\nframe_explicit=1\n"
                                                  "colorspace=594441");
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->description, "Custom");
    EXPECT_EQ(profile->width, 1920);
    EXPECT_EQ(profile->frame_rate_den, 1001);
    EXPECT_EQ(profile->frame_explicit, 1);
    EXPECT_EQ(profile->colorspace, MLT_COLORSPACE_BT2020_HLG);
    EXPECT_EQ(Environment("MLT_PROFILE"), "custom_2997");
    mlt_profile_close(profile);

    EXPECT_EQ(mlt_profile_load_string("height=1080\n# width=1920\n"), nullptr);
    EXPECT_EQ(mlt_profile_load_string(""), nullptr);
    EXPECT_EQ(mlt_profile_load_string(nullptr), nullptr);
}

TEST_F(ProfileTest, ListMapsFileNamesToTheirProperties)
{
    Write("profiles/hd_25", kHd25);
    Write("profiles/.hidden", "width=1\n");
    Write("profiles/backup~", "width=2\n");
    Write("profiles/Makefile", "width=3\n");
    mlt_environment_set("MLT_DATA", folder_.c_str());

    mlt_properties list = mlt_profile_list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(mlt_properties_count(list), 1);
    EXPECT_STREQ(mlt_properties_get_name(list, 0), "hd_25");
    mlt_properties hd = static_cast<mlt_properties>(mlt_properties_get_data(list, "hd_25", nullptr));
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(mlt_properties_get_int(hd, "width"), 1920);
    mlt_properties_close(list);
}

TEST_F(ProfileTest, CloneCopiesEveryFieldButThePreviewFlag)
{
    mlt_profile source = mlt_profile_load_string(kHd25);
    ASSERT_NE(source, nullptr);
    source->is_explicit = 1;
    source->is_preview = 1;
    source->fill_level = 7;
    source->channels = 6;
    mlt_profile clone = mlt_profile_clone(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->description, source->description);
    EXPECT_STREQ(clone->description, "HD 1080p 25 fps");
    EXPECT_EQ(clone->is_explicit, 1);
    EXPECT_EQ(clone->width, 1920);
    EXPECT_EQ(clone->frame_rate_num, 25);
    EXPECT_EQ(clone->colorspace, 0);
    EXPECT_EQ(clone->channels, 6);
    EXPECT_EQ(clone->fill_level, 7);
    EXPECT_EQ(clone->is_preview, 0);
    mlt_profile_close(source);
    EXPECT_STREQ(clone->description, "HD 1080p 25 fps"); // owns its own copy
    mlt_profile_close(clone);
    EXPECT_EQ(mlt_profile_clone(nullptr), nullptr);
}

} // namespace
