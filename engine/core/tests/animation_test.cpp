// Keyframe animations: parsing keyframe strings, lookups with each interpolation kind, editing,
// serialising, the easing table and animated reads and writes through value cells.
#include "mlt_animation.h"
#include "mlt_ease.h"
#include "mlt_profile.h"
#include "mlt_property.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr mlt_position kMinPosition = std::numeric_limits<mlt_position>::min();

// An animation parsed from a keyframe string, with helpers to read it back.
class AnimationTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        animation_ = mlt_animation_new();
        value_ = mlt_property_init();
        ASSERT_NE(animation_, nullptr);
        ASSERT_NE(value_, nullptr);
    }
    void TearDown() override
    {
        mlt_property_close(value_);
        mlt_animation_close(animation_);
    }

    void parse(const char *text, mlt_position length = 0, mlt_profile profile = nullptr)
    {
        ASSERT_EQ(mlt_animation_parse(animation_, text, length, profile, nullptr), 0);
    }

    double value_at(mlt_position position)
    {
        mlt_animation_item_s item{0, 0, value_, mlt_keyframe_linear};
        mlt_animation_get_item(animation_, &item, position);
        return mlt_property_get_double(value_, nullptr, nullptr);
    }

    std::vector<mlt_position> key_positions()
    {
        std::vector<mlt_position> positions;
        mlt_animation_item_s item{0, 0, nullptr, mlt_keyframe_linear};
        mlt_position from = kMinPosition;
        while (mlt_animation_next_key(animation_, &item, from) == 0) {
            positions.push_back(item.position);
            if (item.position == std::numeric_limits<mlt_position>::max())
                break;
            from = item.position + 1;
        }
        return positions;
    }

    mlt_animation_item_s key_at_or_after(mlt_position position)
    {
        mlt_animation_item_s item{0, 0, nullptr, mlt_keyframe_linear};
        EXPECT_EQ(mlt_animation_next_key(animation_, &item, position), 0);
        return item;
    }

    std::string serialise(mlt_position in = -1, mlt_position out = -1)
    {
        char *text = mlt_animation_serialize_cut(animation_, in, out);
        std::string result = text ? text : "(null)";
        free(text);
        return result;
    }

    void insert(mlt_position position, double value, mlt_keyframe_type type, bool backwards = true)
    {
        mlt_property cell = mlt_property_init();
        mlt_property_set_double(cell, value);
        mlt_animation_item_s item{0, position, cell, type};
        EXPECT_EQ(backwards ? mlt_animation_insert(animation_, &item) : mlt_animation_insert_v0(animation_, &item),
                  0);
        mlt_property_close(cell);
    }

    mlt_animation animation_ = nullptr;
    mlt_property value_ = nullptr;
};

// ---- Keyframe strings and lookups -------------------------------------------------------------

struct Lookup
{
    const char *keyframes;
    mlt_position position;
    double expected;
};

class LookupTest : public AnimationTest, public testing::WithParamInterface<Lookup>
{
};

TEST_P(LookupTest, InterpolatesBetweenKeyframes)
{
    const Lookup &c = GetParam();
    parse(c.keyframes);
    EXPECT_NEAR(value_at(c.position), c.expected, 1e-9) << c.keyframes << " at " << c.position;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LookupTest,
    testing::Values(
        // Linear, and held values outside the keyframes.
        Lookup{"0=0;100=10", 50, 5}, Lookup{"0=0;100=10", 150, 10}, Lookup{"0=0;100=10", -5, 0},
        Lookup{"0=0;100=10", 100, 10}, Lookup{"0=0;100=10;200=30", 150, 20},
        // Discrete marks hold the value up to the next keyframe.
        Lookup{"0|=0;100=10", 50, 0}, Lookup{"0|=0;100=10", 100, 10}, Lookup{"0!=0;100=10", 99, 0},
        // Easing curves applied to the progress.
        Lookup{"0~4~=0;100=10", 50, 2.5}, Lookup{"0~7~=0;100=10", 50, 1.25},
        Lookup{"0~37~=0;100=10", 25, 4.375}, Lookup{"0~39~=0;100=10", 25, 1.5625},
        Lookup{"0~34~=0;100=10", 30, 3}, // slerp on numbers is linear
        // Monotone spline: symmetric peak, flat tangent at the ends.
        Lookup{"0~=0;100~=10;200~=0", 50, 5}, Lookup{"0~3~=0;100~=10;200~=0", 150, 5},
        // Eased ends over two seconds of ticks: straight middle with slope 10/9.
        Lookup{"0~38~=0;60000=10", 30000, 5}, Lookup{"0~38~=0;60000=10", 18000, 2.7777777777777777},
        // A token without "=" is a value at 0 and keeps the type of the token before it.
        Lookup{"0|=0;7;100=10", 50, 7}, Lookup{"5", 1000, 5}));

TEST_F(AnimationTest, SplineThroughAPeakNeverOvershoots)
{
    parse("0~=0;100~=10;200~=0");
    for (mlt_position position = 0; position <= 200; position += 5) {
        const double value = value_at(position);
        EXPECT_GE(value, 0.0) << position;
        EXPECT_LE(value, 10.0) << position;
    }
}

TEST_F(AnimationTest, SplineOnMonotoneDataStaysMonotone)
{
    parse("0~=0;100~=1;200~=10;300~=10.5");
    double previous = value_at(100);
    for (mlt_position position = 105; position <= 200; position += 5) {
        const double value = value_at(position);
        EXPECT_GE(value, previous) << position;
        EXPECT_LE(value, 10.0) << position;
        previous = value;
    }
}

TEST_F(AnimationTest, EasedEndsStartFlatAndMeetTheStraightPart)
{
    parse("0~38~=0;60000=10");
    double previous = value_at(0);
    EXPECT_EQ(previous, 0.0);
    for (mlt_position position = 300; position <= 60000; position += 300) {
        const double value = value_at(position);
        EXPECT_GE(value, previous) << position;
        previous = value;
    }
    // Ramp of 0.2 s (6000 ticks) ends where the straight part 10/9 t - 1/18 begins.
    EXPECT_NEAR(value_at(6000), 10.0 * (10.0 / 9.0 * 0.1 - 1.0 / 18.0), 1e-3);
    EXPECT_NEAR(value_at(3000), 0.11764322277249852, 1e-3);
    EXPECT_NEAR(value_at(57000), 10.0 - 0.11764322277249852, 1e-3);
}

TEST_F(AnimationTest, TextValuesAreHeldNotBlended)
{
    parse("0=left;100=right");
    mlt_animation_item_s item{0, 0, value_, mlt_keyframe_linear};
    mlt_animation_get_item(animation_, &item, 50);
    EXPECT_STREQ(mlt_property_get_string(value_), "left");
    EXPECT_EQ(item.is_key, 0);
    mlt_animation_get_item(animation_, &item, 100);
    EXPECT_STREQ(mlt_property_get_string(value_), "right");
    EXPECT_EQ(item.is_key, 1);
}

TEST_F(AnimationTest, LookupReportsKeyFlagTypeAndPosition)
{
    parse("10|=1;20=2");
    struct
    {
        mlt_position position;
        int is_key;
        mlt_keyframe_type type;
    } const cases[] = {{0, 0, mlt_keyframe_discrete},
                       {10, 1, mlt_keyframe_discrete},
                       {15, 0, mlt_keyframe_discrete},
                       {20, 1, mlt_keyframe_linear},
                       {25, 0, mlt_keyframe_linear}};
    for (const auto &c : cases) {
        mlt_animation_item_s item{-1, -1, nullptr, mlt_keyframe_smooth};
        EXPECT_EQ(mlt_animation_get_item(animation_, &item, c.position), 0);
        EXPECT_EQ(item.is_key, c.is_key) << c.position;
        EXPECT_EQ(item.keyframe_type, c.type) << c.position;
        EXPECT_EQ(item.position, c.position);
    }
}

TEST_F(AnimationTest, EmptyAnimationHasNoItem)
{
    parse("");
    mlt_animation_item_s item{1, 0, value_, mlt_keyframe_linear};
    EXPECT_EQ(mlt_animation_get_item(animation_, &item, 0), 1);
    EXPECT_EQ(item.is_key, 0);
    EXPECT_EQ(mlt_animation_next_key(animation_, &item, 0), 1);
    EXPECT_EQ(mlt_animation_prev_key(animation_, &item, 0), 1);
    EXPECT_EQ(serialise(), "");
    EXPECT_EQ(mlt_animation_parse_item(animation_, &item, ""), 1);
    EXPECT_EQ(mlt_animation_parse_item(animation_, &item, nullptr), 1);
}

TEST_F(AnimationTest, MarksChooseTheKeyframeType)
{
    parse("0=1;10|=1;20!=1;30~=1;40~25~=1;50~100~=1");
    const mlt_keyframe_type expected[] = {mlt_keyframe_linear, mlt_keyframe_discrete, mlt_keyframe_discrete,
                                          mlt_keyframe_smooth, mlt_keyframe_elastic_in,
                                          static_cast<mlt_keyframe_type>(100)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(key_at_or_after(i * 10).keyframe_type, expected[i]) << i;
}

TEST_F(AnimationTest, PerCentAndNegativePositionsUseTheLength)
{
    struct
    {
        const char *keyframes;
        mlt_position length;
        std::vector<mlt_position> keys;
    } const cases[] = {
        {"50%=4", 200, {100}},
        {"-10=4", 200, {190}},
        {"-10%=4", 200, {180}},
        // Without a length, the largest position inserted so far is the length.
        {"0=0;300=1;50%=2", 0, {0, 150, 300}},
        {"-1=0", 0, {-1}},
    };
    for (const auto &c : cases) {
        parse(c.keyframes, c.length);
        EXPECT_EQ(key_positions(), c.keys) << c.keyframes;
    }
}

TEST_F(AnimationTest, TimeTextPositionsUseTheProfile)
{
    mlt_profile_s profile{};
    profile.frame_rate_num = 30;
    profile.frame_rate_den = 1;
    parse("00:00:01.000=1;00:00:02:00|=2", 0, &profile);
    EXPECT_EQ(key_positions(), (std::vector<mlt_position>{30, 60}));
    EXPECT_EQ(key_at_or_after(31).keyframe_type, mlt_keyframe_discrete);
}

// ---- Editing ----------------------------------------------------------------------------------

TEST_F(AnimationTest, InsertKeepsOrderAndReplacesSamePosition)
{
    for (bool backwards : {true, false}) {
        parse("");
        insert(50, 1, mlt_keyframe_linear, backwards);
        insert(0, 2, mlt_keyframe_linear, backwards);
        insert(100, 3, mlt_keyframe_linear, backwards);
        insert(75, 4, mlt_keyframe_linear, backwards);
        EXPECT_EQ(key_positions(), (std::vector<mlt_position>{0, 50, 75, 100}));
        insert(50, 9, mlt_keyframe_discrete, backwards);
        EXPECT_EQ(key_positions(), (std::vector<mlt_position>{0, 50, 75, 100})) << "count unchanged";
        EXPECT_EQ(value_at(50), 9.0);
        EXPECT_EQ(value_at(60), 9.0) << "the replacement brought its discrete type";
        EXPECT_EQ(value_at(100), 3.0);
        EXPECT_EQ(mlt_animation_get_length(animation_), 100) << "the last node stays current";
    }
}

TEST_F(AnimationTest, InsertedValueIsACopy)
{
    parse("");
    mlt_property cell = mlt_property_init();
    mlt_property_set_string(cell, "a");
    mlt_animation_item_s item{0, 5, cell, mlt_keyframe_linear};
    mlt_animation_insert(animation_, &item);
    mlt_property_set_string(cell, "b");
    mlt_property_close(cell);
    item.property = value_;
    mlt_animation_get_item(animation_, &item, 5);
    EXPECT_STREQ(mlt_property_get_string(value_), "a");
    EXPECT_EQ(item.is_key, 1);
}

TEST_F(AnimationTest, RemoveRelinksNeighbours)
{
    parse("0=0;50=5;100=10");
    EXPECT_EQ(mlt_animation_remove(animation_, 25), 1);
    EXPECT_EQ(mlt_animation_remove(animation_, 50), 0);
    EXPECT_EQ(value_at(50), 5.0) << "now interpolated between 0 and 100";
    EXPECT_EQ(mlt_animation_remove(animation_, 100), 0);
    EXPECT_EQ(mlt_animation_get_length(animation_), 0) << "the first keyframe is now the last";
    EXPECT_EQ(mlt_animation_remove(animation_, 0), 0);
    EXPECT_TRUE(key_positions().empty());
    insert(7, 1, mlt_keyframe_linear);
    EXPECT_EQ(key_positions(), std::vector<mlt_position>{7});
}

TEST_F(AnimationTest, NextAndPreviousKeys)
{
    parse("10=1;20=2;30=3");
    struct
    {
        mlt_position position;
        mlt_position next; // -1: none
        mlt_position prev;
    } const cases[] = {{0, 10, 10}, {10, 10, 10}, {11, 20, 10}, {25, 30, 20}, {30, 30, 30}, {31, -1, 30}};
    for (const auto &c : cases) {
        mlt_animation_item_s item{0, 0, value_, mlt_keyframe_linear};
        const int has_next = mlt_animation_next_key(animation_, &item, c.position);
        EXPECT_EQ(has_next == 0 ? item.position : -1, c.next) << c.position;
        if (has_next == 0) {
            EXPECT_EQ(mlt_property_get_double(value_, nullptr, nullptr), item.position / 10);
        }
        ASSERT_EQ(mlt_animation_prev_key(animation_, &item, c.position), 0);
        EXPECT_EQ(item.position, c.prev) << c.position;
        EXPECT_EQ(item.is_key, 1);
    }
}

TEST_F(AnimationTest, RefreshReparsesOnlyOnChange)
{
    parse("50%=4", 100);
    insert(7, 1, mlt_keyframe_linear); // disappears when the text is parsed again
    EXPECT_EQ(mlt_animation_refresh(animation_, "50%=4", 100), 0);
    EXPECT_EQ(mlt_animation_refresh(animation_, nullptr, 0), 0);
    EXPECT_EQ(key_positions(), (std::vector<mlt_position>{7, 50}));
    mlt_animation_refresh(animation_, nullptr, 200);
    EXPECT_EQ(key_positions(), std::vector<mlt_position>{100});
    mlt_animation_refresh(animation_, "0=1", 0);
    EXPECT_EQ(key_positions(), std::vector<mlt_position>{0});
}

TEST_F(AnimationTest, LengthFallsBackToTheLastKeyframe)
{
    EXPECT_EQ(mlt_animation_get_length(nullptr), 0);
    parse("0=0;80=1");
    EXPECT_EQ(mlt_animation_get_length(animation_), 80);
    mlt_animation_set_length(animation_, 300);
    EXPECT_EQ(mlt_animation_get_length(animation_), 300);
}

// ---- Serialising ------------------------------------------------------------------------------

TEST_F(AnimationTest, SerialisesRanges)
{
    struct
    {
        const char *keyframes;
        mlt_position in, out;
        const char *expected;
    } const cases[] = {
        {"0=0;100=10", -1, -1, "0=0;100=10"},
        {"0=0;100=10", 50, 150, "0=5;50=10"},
        {"0|=0;50~=5;100=10", -1, -1, "0|=0;50~=5;100=10"},
        {"0~34~=0;100=10", -1, -1, "0=0;100=10"}, // only discrete and smooth have marks
        {"10=1;20=2", 0, -1, "10=1;20=2"},        // nothing written before the first keyframe
        // A cut ending between keyframes keeps the value reached at its end.
        {"0=0;100=10", 0, 50, "0=0;50=5"},
    };
    for (const auto &c : cases) {
        parse(c.keyframes);
        EXPECT_EQ(serialise(c.in, c.out), c.expected) << c.keyframes << " [" << c.in << ", " << c.out << "]";
    }
}

TEST_F(AnimationTest, SerialiseReplacesTheStoredText)
{
    parse("0=0;100=10");
    insert(50, 7, mlt_keyframe_linear);
    char *text = mlt_animation_serialize(animation_);
    EXPECT_STREQ(text, "0=0;50=7;100=10");
    // The stored text now matches: refreshing with it must keep the inserted keyframe.
    mlt_animation_refresh(animation_, text, 0);
    EXPECT_EQ(key_positions(), (std::vector<mlt_position>{0, 50, 100}));
    free(text);
}

// ---- Interpolation functions ------------------------------------------------------------------

class InterpolateTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        for (mlt_property &cell : points_)
            cell = mlt_property_init();
        dest_ = mlt_property_init();
    }
    void TearDown() override
    {
        for (mlt_property cell : points_)
            mlt_property_close(cell);
        mlt_property_close(dest_);
    }
    void set_values(double y0, double y1, double y2, double y3)
    {
        const double values[] = {y0, y1, y2, y3};
        for (int i = 0; i < 4; ++i)
            mlt_property_set_double(points_[i], values[i]);
    }
    // A destination that interpolates rectangles.
    void make_rect_destination() { mlt_property_set_rect(dest_, mlt_rect{0, 0, 0, 0, 0}); }

    mlt_property points_[4] = {};
    mlt_property dest_ = nullptr;
};

TEST_F(InterpolateTest, CatmullRomUsesTheOuterPoints)
{
    set_values(0, 0, 10, 20);
    mlt_property_interpolate(dest_, points_, nullptr, nullptr, mlt_keyframe_smooth, 0.5);
    EXPECT_DOUBLE_EQ(mlt_property_get_double(dest_, nullptr, nullptr), 4.375);
    // Missing outer points count 0.
    mlt_property outer_missing[4] = {nullptr, points_[1], points_[2], nullptr};
    mlt_property_interpolate(dest_, outer_missing, nullptr, nullptr, mlt_keyframe_smooth, 0.5);
    EXPECT_DOUBLE_EQ(mlt_property_get_double(dest_, nullptr, nullptr), 5.625);
}

TEST_F(InterpolateTest, SlerpOfRectanglesIsNormalised)
{
    struct
    {
        mlt_keyframe_type type;
        mlt_rect to;
        double x, y;
    } const cases[] = {
        {mlt_keyframe_slerp, {0, 1, 0, 0, 0}, std::sqrt(0.5), std::sqrt(0.5)},
        {mlt_keyframe_slerp_36, {0, 1, 0, 0, 0}, std::sqrt(0.5), std::sqrt(0.5)},
        {mlt_keyframe_slerp, {-0.6, 0.8, 0, 0, 0}, 0.4 / std::sqrt(0.8), 0.8 / std::sqrt(0.8)},
        // The shorter arc turns the far end around first.
        {mlt_keyframe_slerp_short, {-0.6, 0.8, 0, 0, 0}, 1.6 / std::sqrt(3.2), -0.8 / std::sqrt(3.2)},
        // Nearly parallel ends blend linearly before normalising.
        {mlt_keyframe_slerp, {2, 0, 0, 0, 0}, 1, 0},
    };
    for (const auto &c : cases) {
        mlt_property_set_rect(points_[1], mlt_rect{1, 0, 0, 0, 0.7});
        mlt_property_set_rect(points_[2], c.to);
        make_rect_destination();
        mlt_property_interpolate(dest_, points_, nullptr, nullptr, c.type, 0.5);
        const mlt_rect r = mlt_property_get_rect(dest_);
        EXPECT_NEAR(r.x, c.x, 1e-12) << c.type;
        EXPECT_NEAR(r.y, c.y, 1e-12) << c.type;
        EXPECT_NEAR(r.w, 0.0, 1e-12);
        EXPECT_EQ(r.o, 0.0) << "opacity is not carried by the rotation";
    }
}

TEST_F(InterpolateTest, RectanglesBlendPerComponent)
{
    mlt_property_set_rect(points_[1], mlt_rect{0, 0, 100, 100, 0});
    mlt_property_set_rect(points_[2], mlt_rect{10, 20, 200, 300, 1});
    make_rect_destination();
    mlt_property_interpolate(dest_, points_, nullptr, nullptr, mlt_keyframe_quadratic_in, 0.5);
    const mlt_rect r = mlt_property_get_rect(dest_);
    EXPECT_DOUBLE_EQ(r.x, 2.5);
    EXPECT_DOUBLE_EQ(r.y, 5);
    EXPECT_DOUBLE_EQ(r.w, 125);
    EXPECT_DOUBLE_EQ(r.h, 150);
    EXPECT_DOUBLE_EQ(r.o, 0.25);
}

TEST_F(InterpolateTest, HermiteAndEasedEndsCopyNonNumbersAndOtherTypes)
{
    mlt_property_set_string(points_[1], "abc");
    mlt_property_set_double(points_[2], 10);
    mlt_position positions[4] = {0, 0, 100, 100};
    mlt_property_hermite_interpolate(dest_, points_, positions, 50, nullptr, nullptr);
    EXPECT_STREQ(mlt_property_get_string(dest_), "abc");
    mlt_property_set_double(points_[1], 0);
    mlt_property_linear_ease_in_out_interpolate(dest_, points_, 0, 100, 50, nullptr, nullptr, mlt_keyframe_linear);
    EXPECT_EQ(mlt_property_get_double(dest_, nullptr, nullptr), 0.0);
}

TEST_F(InterpolateTest, EasedEndsUseTheProfileTickRate)
{
    set_values(0, 0, 10, 10);
    mlt_profile_s profile{};
    profile.frame_rate_num = 30;
    profile.frame_rate_den = 1;
    // 60 units at 30 per second: the same two-second span as 60000 ticks.
    mlt_property_linear_ease_in_out_interpolate(dest_, points_, 0, 60, 18, &profile, nullptr,
                                                mlt_keyframe_linear_eased_ends);
    EXPECT_NEAR(mlt_property_get_double(dest_, &profile, nullptr), 2.7777777777777777, 1e-12);
}

// ---- Easing table -----------------------------------------------------------------------------

struct EaseCase
{
    int type;
    double t;
    double expected;
};

class EaseTest : public testing::TestWithParam<EaseCase>
{
};

TEST_P(EaseTest, TableValue)
{
    const EaseCase &c = GetParam();
    const double tolerance = c.type == 38 ? 1e-3 : 1e-7;
    EXPECT_NEAR(mlt_ease_interpolation(static_cast<mlt_keyframe_type>(c.type), c.t), c.expected, tolerance)
        << "type " << c.type << " at " << c.t;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EaseTest,
    testing::Values(EaseCase{0, 0.3, 0}, EaseCase{1, 0.3, 0.3}, EaseCase{2, 0.25, 0.15625},
                    EaseCase{3, 0.5, 0.5}, EaseCase{4, 0.5, 0.25}, EaseCase{5, 0.5, 0.75},
                    EaseCase{6, 0.25, 0.125}, EaseCase{6, 0.75, 0.875}, EaseCase{7, 0.5, 0.125},
                    EaseCase{8, 0.5, 0.875}, EaseCase{9, 0.25, 0.0625}, EaseCase{9, 0.75, 0.9375},
                    EaseCase{10, 0.5, 0.0625}, EaseCase{11, 0.5, 0.9375}, EaseCase{12, 0.25, 0.03125},
                    EaseCase{12, 0.75, 0.96875}, EaseCase{13, 0.5, 0.03125}, EaseCase{14, 0.5, 0.96875},
                    EaseCase{15, 0.25, 0.015625}, EaseCase{15, 0.75, 0.984375},
                    EaseCase{16, 0.5, 0.29289321881}, EaseCase{17, 0.5, 0.70710678119},
                    EaseCase{18, 0.25, 0.14644660941}, EaseCase{19, 0.5, 0.13397459622},
                    EaseCase{20, 0.5, 0.86602540378}, EaseCase{21, 0.25, 0.06698729811},
                    EaseCase{21, 0.75, 0.93301270189}, EaseCase{22, 0, 0}, EaseCase{22, 0.5, 0.03125},
                    EaseCase{23, 1, 1}, EaseCase{23, 0.5, 0.96875}, EaseCase{24, 0, 0}, EaseCase{24, 1, 1},
                    EaseCase{24, 0.25, 0.015625}, EaseCase{24, 0.75, 0.984375}, EaseCase{25, 1, 1},
                    EaseCase{25, 0.5, -0.02209708691}, EaseCase{26, 0, 0}, EaseCase{26, 1, 1},
                    EaseCase{27, 0.5, 0.5}, EaseCase{28, 0.5, -0.375}, EaseCase{29, 0.5, 1.125},
                    EaseCase{30, 0.25, -0.1875}, EaseCase{30, 0.75, 1.1875}, EaseCase{31, 0.5, 0.28125},
                    EaseCase{32, 0.2, 0.3025}, EaseCase{32, 0.5, 0.71875}, EaseCase{32, 0.95, 0.973},
                    EaseCase{32, 1, 1}, EaseCase{33, 0.25, 0.140625}, EaseCase{33, 0.75, 0.859375},
                    EaseCase{34, 0.3, 0.3}, EaseCase{35, 0.3, 0.3}, EaseCase{36, 0.3, 0.3},
                    EaseCase{37, 0.25, 0.4375}, EaseCase{37, 0.5, 0.5}, EaseCase{38, 0.1, 0.07234498},
                    EaseCase{38, 0.25, 0.22539345}, EaseCase{38, 0.5, 0.5}, EaseCase{39, 0.25, 0.15625},
                    // Types past the table take its last entry, the smooth step.
                    EaseCase{100, 0.25, 0.15625}));

TEST(EaseEndsTest, ShortSpansStaySmoothAndBounded)
{
    // At 0.2 seconds or less there is no straight part; the curve must stay finite and monotone.
    for (double seconds : {0.0, 0.1, 0.2, 0.25, 0.4}) {
        double previous = mlt_ease_linear_eased_ends(0.0, seconds);
        EXPECT_NEAR(previous, 0.0, 1e-3) << seconds;
        for (int step = 1; step <= 20; ++step) {
            const double t = step / 20.0;
            const double value = mlt_ease_linear_eased_ends(t, seconds);
            ASSERT_TRUE(std::isfinite(value)) << seconds << " at " << t;
            EXPECT_GE(value, previous - 1e-9) << seconds << " at " << t;
            previous = value;
        }
        EXPECT_NEAR(mlt_ease_linear_eased_ends(0.5, seconds), 0.5, 1e-3) << seconds;
        EXPECT_NEAR(previous, 1.0, 1e-3) << seconds;
    }
}

// ---- Animated values in cells -----------------------------------------------------------------

class AnimatedCellTest : public testing::Test
{
  protected:
    void SetUp() override { cell_ = mlt_property_init(); }
    void TearDown() override { mlt_property_close(cell_); }
    double at(mlt_position position, mlt_position length = 0)
    {
        return mlt_property_anim_get_double(cell_, nullptr, nullptr, position, length);
    }
    std::string text() const
    {
        const char *value = mlt_property_get_string(cell_);
        return value ? value : "(null)";
    }
    mlt_property cell_ = nullptr;
};

TEST_F(AnimatedCellTest, ReadsKeyframeTextAtPositions)
{
    mlt_property_set_string(cell_, "0=0;100=10");
    EXPECT_EQ(mlt_property_animatable(cell_), 1);
    EXPECT_EQ(at(50), 5.0);
    EXPECT_EQ(mlt_property_anim_get_int(cell_, nullptr, nullptr, 75, 0), 7);
    EXPECT_NE(mlt_property_get_animation(cell_), nullptr);
    // A plain number is not animatable until it has a text form.
    mlt_property_set_int(cell_, 3);
    EXPECT_EQ(mlt_property_animatable(cell_), 0);
    EXPECT_EQ(at(50), 3.0);
    EXPECT_EQ(mlt_property_get_animation(cell_), nullptr);
}

TEST_F(AnimatedCellTest, RectangleReadInterpolatesComponents)
{
    mlt_property_set_string(cell_, "0=0;100=10 20 30 40");
    const mlt_rect middle = mlt_property_anim_get_rect(cell_, nullptr, nullptr, 50, 0);
    EXPECT_DOUBLE_EQ(middle.x, 5);
    EXPECT_DOUBLE_EQ(middle.y, 10);
    EXPECT_DOUBLE_EQ(middle.w, 15);
    EXPECT_DOUBLE_EQ(middle.h, 20);
    EXPECT_EQ(middle.o, DBL_MIN);
    const mlt_rect start = mlt_property_anim_get_rect(cell_, nullptr, nullptr, 0, 0);
    EXPECT_EQ(start.x, 0.0);
    EXPECT_EQ(start.y, DBL_MIN) << "unset components of the first keyframe read as DBL_MIN";
}

TEST_F(AnimatedCellTest, TextReadKeepsTheKeyframeString)
{
    mlt_property_set_string(cell_, "0=0;100=10");
    EXPECT_STREQ(mlt_property_anim_get_string(cell_, nullptr, nullptr, 50, 0), "5");
    EXPECT_STREQ(mlt_property_anim_get_string(cell_, nullptr, nullptr, 100, 0), "10");
    EXPECT_EQ(text(), "0=0;100=10");
    EXPECT_EQ(at(25), 2.5) << "the keyframes survive the text read";
}

TEST_F(AnimatedCellTest, WritesAddKeyframesAndUpdateTheText)
{
    mlt_property_set_string(cell_, "0=0;100=10");
    EXPECT_EQ(mlt_property_anim_set_double(cell_, 20, nullptr, nullptr, 50, 0, mlt_keyframe_linear), 0);
    EXPECT_EQ(at(25), 10.0);
    EXPECT_EQ(text(), "0=0;50=20;100=10");
    EXPECT_EQ(mlt_property_anim_set_int(cell_, 30, nullptr, nullptr, 50, 0, mlt_keyframe_discrete), 0);
    EXPECT_EQ(at(75), 30.0);
    EXPECT_EQ(text(), "0=0;50|=30;100=10");
    EXPECT_EQ(at(25), 15.0);
}

TEST_F(AnimatedCellTest, WritesToAnEmptyCellBuildAKeyframeString)
{
    mlt_property_anim_set_rect(cell_, mlt_rect{0, 0, 10, 10, 1}, nullptr, nullptr, 0, 100, mlt_keyframe_linear);
    mlt_property_anim_set_rect(cell_, mlt_rect{10, 10, 20, 20, 1}, nullptr, nullptr, 100, 100,
                               mlt_keyframe_linear);
    EXPECT_EQ(text(), "0=0 0 10 10 1;100=10 10 20 20 1");
    const mlt_rect middle = mlt_property_anim_get_rect(cell_, nullptr, nullptr, 50, 100);
    EXPECT_DOUBLE_EQ(middle.x, 5);
    EXPECT_DOUBLE_EQ(middle.w, 15);

    mlt_property other = mlt_property_init();
    mlt_property_anim_set_string(other, "a", nullptr, nullptr, 0, 0);
    mlt_property_anim_set_string(other, "b", nullptr, nullptr, 10, 0);
    EXPECT_STREQ(mlt_property_get_string(other), "0|=a;10|=b");
    // A value passed on carries the keyframe text, not the animation itself.
    mlt_property copy = mlt_property_init();
    mlt_property_pass(copy, other);
    mlt_property_close(other);
    EXPECT_STREQ(mlt_property_anim_get_string(copy, nullptr, nullptr, 5, 0), "a");
    mlt_property_close(copy);
}

TEST_F(AnimatedCellTest, LengthChangeReparsesRelativePositions)
{
    mlt_property_set_string(cell_, "0=0;50%=10");
    EXPECT_EQ(at(50, 100), 10.0);
    EXPECT_EQ(at(50, 200), 5.0);
}

} // namespace
