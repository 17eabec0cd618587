// Value cells: conversions between forms, text caching, time text, rectangles, data items
// and copying values between cells.
#include "mlt_profile.h"
#include "mlt_property.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// A profile with only the frame rate set: all the cell needs for time conversions.
mlt_profile_s make_profile(int num, int den)
{
    mlt_profile_s profile{};
    profile.frame_rate_num = num;
    profile.frame_rate_den = den;
    return profile;
}

class PropertyTest : public testing::Test
{
  protected:
    void SetUp() override { cell_ = mlt_property_init(); ASSERT_NE(cell_, nullptr); }
    void TearDown() override { mlt_property_close(cell_); }

    std::string text() const
    {
        const char *value = mlt_property_get_string(cell_);
        return value ? value : "(null)";
    }

    mlt_property cell_ = nullptr;
    mlt_profile_s fps30_ = make_profile(30, 1);
    mlt_profile_s ntsc_ = make_profile(30000, 1001);
};

int destroyed = 0;
void count_destruction(void *)
{
    ++destroyed;
}

char *serialise_marker(void *, int length)
{
    return strdup(("item of " + std::to_string(length)).c_str());
}

void expect_unset(double component)
{
    EXPECT_EQ(component, DBL_MIN);
}

// ---- Numbers and their text forms -------------------------------------------------------------

TEST_F(PropertyTest, IntegerCachesItsTextAndKeepsItsNumber)
{
    mlt_property_set_int(cell_, 5);
    EXPECT_EQ(text(), "5");
    // The cached text must not take over: the number still answers numeric reads.
    EXPECT_EQ(mlt_property_get_double(cell_, nullptr, nullptr), 5.0);
    const char *first = mlt_property_get_string(cell_);
    EXPECT_EQ(mlt_property_get_string(cell_), first) << "the text form is built once";
    mlt_property_set_int(cell_, 6);
    EXPECT_EQ(text(), "6") << "a new value drops the cached text";
}

TEST_F(PropertyTest, TextFormsOfEachNumber)
{
    mlt_property_set_double(cell_, 1234567.0);
    EXPECT_EQ(text(), "1.23457e+06");
    mlt_property_set_string(cell_, "1.23457e+06");
    EXPECT_EQ(mlt_property_get_double(cell_, nullptr, nullptr), 1234570.0);

    mlt_property_set_position(cell_, -9000000000LL);
    EXPECT_EQ(text(), "-9000000000");
    mlt_property_set_int64(cell_, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(text(), "9223372036854775807");
}

struct TextReading
{
    const char *text;
    int as_int;
    double as_double;
    int64_t as_int64;
    mlt_position as_position;
};

class TextReadingTest : public PropertyTest, public testing::WithParamInterface<TextReading>
{
};

TEST_P(TextReadingTest, ReadsEachNumericForm)
{
    const TextReading &c = GetParam();
    mlt_property_set_string(cell_, c.text);
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), c.as_int);
    EXPECT_DOUBLE_EQ(mlt_property_get_double(cell_, nullptr, nullptr), c.as_double);
    EXPECT_EQ(mlt_property_get_int64(cell_), c.as_int64);
    EXPECT_EQ(mlt_property_get_position(cell_, nullptr, nullptr), c.as_position);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextReadingTest,
    testing::Values(TextReading{"50%", 50, 0.5, 50, 50}, TextReading{"12abc", 12, 12.0, 12, 12},
                    TextReading{"-7.9", -7, -7.9, -7, -7},
                    // Colours become RRGGBBAA; the 64-bit reader knows no colours.
                    TextReading{"#FF0000", static_cast<int>(0xFF0000FFu), 0.0, 0,
                                static_cast<int32_t>(0xFF0000FFu)},
                    TextReading{"#80FF0000", static_cast<int>(0xFF000080u), 0.0, 0,
                                static_cast<int32_t>(0xFF000080u)},
                    TextReading{"0x10", 16, 16.0, 16, 16},
                    TextReading{"0xFFFFFFFF", -1, 4294967295.0, 4294967295LL, 4294967295LL},
                    // Positions keep the full 64-bit range, integers its low 32 bits.
                    TextReading{"8589934597", 5, 8589934597.0, 8589934597LL, 8589934597LL},
                    TextReading{"abc", 0, 0.0, 0, 0}));

TEST_F(PropertyTest, OutOfRangeDoublesSaturateInsteadOfOverflowing)
{
    mlt_property_set_double(cell_, 1e300);
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), std::numeric_limits<int>::max());
    EXPECT_EQ(mlt_property_get_position(cell_, nullptr, nullptr), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(mlt_property_get_int64(cell_), std::numeric_limits<int64_t>::max());
    mlt_property_set_double(cell_, -1e300);
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), std::numeric_limits<int>::min());
    mlt_property_set_double(cell_, std::nan(""));
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), 0);
    mlt_property_set_position(cell_, (int64_t{1} << 32) + 3);
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), 3);
}

TEST_F(PropertyTest, EmptyCellReadsAsZeroAndNoText)
{
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), 0);
    EXPECT_EQ(mlt_property_get_double(cell_, nullptr, nullptr), 0.0);
    EXPECT_EQ(mlt_property_get_string(cell_), nullptr);
    const mlt_rect rect = mlt_property_get_rect(cell_);
    for (double component : {rect.x, rect.y, rect.w, rect.h, rect.o})
        expect_unset(component);
}

// ---- Time text --------------------------------------------------------------------------------

struct TimeReading
{
    const char *text;
    bool with_profile;
    int frames;
};

class TimeReadingTest : public PropertyTest, public testing::WithParamInterface<TimeReading>
{
};

TEST_P(TimeReadingTest, ReadsTimeTextAsFrames)
{
    const TimeReading &c = GetParam();
    mlt_property_set_string(cell_, c.text);
    mlt_profile profile = c.with_profile ? &fps30_ : nullptr;
    EXPECT_EQ(mlt_property_get_int(cell_, profile, nullptr), c.frames);
    EXPECT_EQ(mlt_property_get_position(cell_, profile, nullptr), c.frames);
    if (c.with_profile) {
        EXPECT_EQ(mlt_property_get_double(cell_, profile, nullptr), c.frames);
    }
}

INSTANTIATE_TEST_SUITE_P(Times, TimeReadingTest,
                         testing::Values(TimeReading{"00:00:02.000", true, 60},
                                         TimeReading{"00:00:01:15", true, 45},
                                         TimeReading{"00:00:01;15", true, 45},
                                         TimeReading{"00:00:02.000", false, 0},
                                         TimeReading{"01:02.5", true, 1875},      // minutes:seconds
                                         TimeReading{"1:00:00:00", true, 108000}, // one hour
                                         TimeReading{"2:10", true, 70}));        // seconds:frames

struct TimeWriting
{
    int frames;
    mlt_time_format format;
    bool ntsc;
    const char *text;
};

class TimeWritingTest : public PropertyTest, public testing::WithParamInterface<TimeWriting>
{
};

TEST_P(TimeWritingTest, FormatsFramesAsTime)
{
    const TimeWriting &c = GetParam();
    mlt_property_set_int(cell_, c.frames);
    const char *result = mlt_property_get_time(cell_, c.format, c.ntsc ? &ntsc_ : &fps30_, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, c.text);
}

INSTANTIATE_TEST_SUITE_P(Times, TimeWritingTest,
                         testing::Values(TimeWriting{45, mlt_time_clock, false, "00:00:01.500"},
                                         TimeWriting{45, mlt_time_smpte_ndf, false, "00:00:01:15"},
                                         TimeWriting{45, mlt_time_frames, false, "45"},
                                         TimeWriting{108000 + 1830, mlt_time_smpte_ndf, false, "01:01:01:00"},
                                         TimeWriting{1800, mlt_time_smpte_df, true, "00:01:00;02"},
                                         TimeWriting{18000, mlt_time_smpte_df, true, "00:10:00;18"}));

TEST_F(PropertyTest, TimeOfTimeTextConvertsTheCellToFrames)
{
    mlt_property_set_string(cell_, "00:00:01:15");
    EXPECT_STREQ(mlt_property_get_time(cell_, mlt_time_clock, &fps30_, nullptr), "00:00:01.500");
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), 45);
}

TEST_F(PropertyTest, TimeWithoutProfileCountsThirtyFramesPerSecondAndIsRepeatable)
{
    mlt_property_set_int(cell_, 90);
    EXPECT_STREQ(mlt_property_get_time(cell_, mlt_time_clock, nullptr, nullptr), "00:00:03.000");
    // The cached clock text must not be read back as the value (it reads as 0 without a rate).
    EXPECT_STREQ(mlt_property_get_time(cell_, mlt_time_clock, nullptr, nullptr), "00:00:03.000");
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), 90);
}

TEST_F(PropertyTest, TimeOfCellWithoutNumberKeepsItsText)
{
    EXPECT_EQ(mlt_property_get_time(cell_, mlt_time_clock, &fps30_, nullptr), nullptr);
    mlt_property_set_data(cell_, &destroyed, 4, nullptr, serialise_marker);
    EXPECT_EQ(mlt_property_get_time(cell_, mlt_time_clock, &fps30_, nullptr), nullptr);
}

// ---- Rectangles -------------------------------------------------------------------------------

struct RectReading
{
    const char *text;
    double x, y, w, h, o; // DBL_MIN: unset
};

class RectReadingTest : public PropertyTest, public testing::WithParamInterface<RectReading>
{
};

TEST_P(RectReadingTest, ParsesComponents)
{
    const RectReading &c = GetParam();
    mlt_property_set_string(cell_, c.text);
    const mlt_rect rect = mlt_property_get_rect(cell_);
    EXPECT_DOUBLE_EQ(rect.x, c.x);
    EXPECT_DOUBLE_EQ(rect.y, c.y);
    EXPECT_DOUBLE_EQ(rect.w, c.w);
    EXPECT_DOUBLE_EQ(rect.h, c.h);
    EXPECT_DOUBLE_EQ(rect.o, c.o);
}

constexpr double U = DBL_MIN;

INSTANTIATE_TEST_SUITE_P(Rects, RectReadingTest,
                         testing::Values(RectReading{"10 20 30 40", 10, 20, 30, 40, U},
                                         RectReading{"50%", 0.5, U, U, U, U},
                                         RectReading{"10% 20%", 0.1, 0.2, U, U, U},
                                         // A separator after a per-cent sign counts as a component.
                                         RectReading{"10%/20%", 0.1, U, 0.2, U, U},
                                         RectReading{"1,2,3,4,5,6,7", 1, 2, 3, 4, 5},
                                         RectReading{"  7", 7, U, U, U, U}, RectReading{"", U, U, U, U, U}));

TEST_F(PropertyTest, RectangleTextSkipsUnsetComponents)
{
    mlt_property_set_string(cell_, "10 20 30 40");
    mlt_property_set_rect(cell_, mlt_property_get_rect(cell_));
    EXPECT_EQ(text(), "10 20 30 40");
    mlt_property_set_rect(cell_, mlt_rect{U, 2.5, U, U, 1});
    EXPECT_EQ(text(), "2.5 1");
    mlt_property_set_rect(cell_, mlt_rect{-1, 2, 3, 4, 0.5});
    EXPECT_EQ(text(), "-1 2 3 4 0.5");
}

TEST_F(PropertyTest, RectangleAndNumbersConvertThroughX)
{
    mlt_property_set_rect(cell_, mlt_rect{12.75, 1, 2, 3, 4});
    EXPECT_EQ(mlt_property_get_double(cell_, nullptr, nullptr), 12.75);
    EXPECT_EQ(mlt_property_get_int(cell_, nullptr, nullptr), 12);
    int length = 0;
    EXPECT_NE(mlt_property_get_data(cell_, &length), nullptr);
    EXPECT_EQ(length, 40);

    mlt_property_set_int(cell_, 3);
    const mlt_rect rect = mlt_property_get_rect(cell_);
    EXPECT_EQ(rect.x, 3.0);
    expect_unset(rect.y);
    expect_unset(rect.o);
}

// ---- Text and data items ----------------------------------------------------------------------

TEST_F(PropertyTest, NullTextIsReportedAndReadsAsNull)
{
    EXPECT_EQ(mlt_property_set_string(cell_, nullptr), 1);
    EXPECT_EQ(mlt_property_get_string(cell_), nullptr);
    EXPECT_EQ(mlt_property_set_string(cell_, "x"), 0);
}

TEST_F(PropertyTest, SettingTheCellsOwnTextKeepsIt)
{
    mlt_property_set_int(cell_, 42);
    char *own = mlt_property_get_string(cell_);
    EXPECT_EQ(mlt_property_set_string(cell_, own), 0);
    EXPECT_EQ(mlt_property_get_string(cell_), own);
    EXPECT_EQ(text(), "42");
}

class DataItemTest : public PropertyTest
{
  protected:
    void SetUp() override
    {
        PropertyTest::SetUp();
        destroyed = 0;
    }
    int item_ = 7;
};

TEST_F(DataItemTest, DestructorRunsOnceWhenReplaced)
{
    mlt_property_set_data(cell_, &item_, 4, count_destruction, nullptr);
    EXPECT_EQ(mlt_property_get_string(cell_), nullptr) << "no serialiser, no text form";
    mlt_property_set_int(cell_, 1);
    EXPECT_EQ(destroyed, 1);
    mlt_property_set_int(cell_, 2);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(DataItemTest, SameItemAgainIsNotDestroyed)
{
    mlt_property_set_data(cell_, &item_, 4, count_destruction, nullptr);
    mlt_property_set_data(cell_, &item_, 4, count_destruction, nullptr);
    EXPECT_EQ(destroyed, 0);
    int length = 0;
    EXPECT_EQ(mlt_property_get_data(cell_, &length), &item_);
    EXPECT_EQ(length, 4);
    mlt_property_close(cell_);
    cell_ = nullptr;
    EXPECT_EQ(destroyed, 1) << "the destructor given last still owns the item";
}

TEST_F(DataItemTest, ReplacingWithTextReleasesTheItem)
{
    // Both the null text and the cell's own cached text used to leave the item behind.
    mlt_property_set_data(cell_, &item_, 4, count_destruction, serialise_marker);
    mlt_property_set_string(cell_, nullptr);
    EXPECT_EQ(destroyed, 1);

    mlt_property_set_data(cell_, &item_, 4, count_destruction, serialise_marker);
    char *own = mlt_property_get_string(cell_);
    EXPECT_STREQ(own, "item of 4");
    mlt_property_set_string(cell_, own);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(text(), "item of 4");
}

// ---- Passing values ---------------------------------------------------------------------------

class PassTest : public PropertyTest
{
  protected:
    void SetUp() override
    {
        PropertyTest::SetUp();
        dest_ = mlt_property_init();
        ASSERT_NE(dest_, nullptr);
        destroyed = 0;
    }
    void TearDown() override
    {
        mlt_property_close(dest_);
        PropertyTest::TearDown();
    }
    mlt_property dest_ = nullptr;
};

TEST_F(PassTest, RectangleIsCopiedNotShared)
{
    mlt_property_set_rect(cell_, mlt_rect{1, 2, 3, 4, 5});
    mlt_property_pass(dest_, cell_);
    EXPECT_NE(mlt_property_get_data(dest_, nullptr), mlt_property_get_data(cell_, nullptr));
    mlt_property_close(cell_);
    cell_ = nullptr;
    const mlt_rect rect = mlt_property_get_rect(dest_);
    EXPECT_EQ(rect.x, 1.0);
    EXPECT_EQ(rect.o, 5.0);
    EXPECT_STREQ(mlt_property_get_string(dest_), "1 2 3 4 5");
}

TEST_F(PassTest, NumberKeepsItsFormAndText)
{
    mlt_property_set_double(cell_, 2.5);
    mlt_property_get_string(cell_);
    mlt_property_pass(dest_, cell_);
    EXPECT_EQ(mlt_property_get_double(dest_, nullptr, nullptr), 2.5);
    EXPECT_STREQ(mlt_property_get_string(dest_), "2.5");
    EXPECT_NE(mlt_property_get_string(dest_), mlt_property_get_string(cell_));
}

TEST_F(PassTest, DataItemPassesOnlyAsText)
{
    int item = 3;
    mlt_property_set_data(cell_, &item, 4, count_destruction, serialise_marker);
    mlt_property_pass(dest_, cell_);
    EXPECT_EQ(mlt_property_get_data(dest_, nullptr), nullptr);
    EXPECT_STREQ(mlt_property_get_string(dest_), "item of 4");
    mlt_property_close(dest_);
    dest_ = nullptr;
    EXPECT_EQ(destroyed, 0) << "the destination never owned the item";
}

TEST_F(PassTest, EmptySourceAndSelfPassAreHarmless)
{
    mlt_property_set_int(dest_, 9);
    mlt_property_pass(dest_, cell_);
    EXPECT_EQ(mlt_property_get_string(dest_), nullptr);
    EXPECT_EQ(mlt_property_get_int(dest_, nullptr, nullptr), 0);
    mlt_property_set_int(dest_, 9);
    mlt_property_pass(dest_, dest_); // would deadlock on the cell's own lock
    EXPECT_EQ(mlt_property_get_int(dest_, nullptr, nullptr), 9);
}

} // namespace
