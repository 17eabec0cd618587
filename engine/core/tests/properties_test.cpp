#include <gtest/gtest.h>

#include "mlt_events.h"
#include "mlt_log.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_property.h"

#include <atomic>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class Bag : public ::testing::Test
{
protected:
    void SetUp() override { bag = mlt_properties_new(); }
    void TearDown() override { mlt_properties_close(bag); }

    // A 30 frames-per-second profile on the bag, used for time text.
    void addProfile()
    {
        mlt_profile profile = mlt_profile_new();
        ASSERT_NE(profile, nullptr);
        profile->frame_rate_num = 30000;
        profile->frame_rate_den = 1000;
        mlt_properties_set_data(bag, "_profile", profile, 0, reinterpret_cast<mlt_destructor>(mlt_profile_close),
                                nullptr);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (int i = 0; i < mlt_properties_count(bag); ++i)
            result.emplace_back(mlt_properties_get_name(bag, i));
        return result;
    }

    mlt_properties bag = nullptr;
};

// Collects log lines while a test runs; the file log comes back afterwards.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        mlt_log_set_callback(capture);
    }
    ~LogCapture() { mlt_log_set_output(1); }

    static std::vector<std::string> &lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }

private:
    static void capture(void *, int, const char *format, va_list arguments)
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        lines().emplace_back(text);
    }
};

TEST_F(Bag, NamesAreCaseSensitiveAndKeepTheirFirstIndex)
{
    mlt_properties_set(bag, "Speed", "1");
    mlt_properties_set(bag, "speed", "2");
    mlt_properties_set(bag, "other", "3");
    mlt_properties_set_int(bag, "Speed", 5);
    EXPECT_EQ(names(), (std::vector<std::string>{"Speed", "speed", "other"}));
    EXPECT_STREQ(mlt_properties_get(bag, "Speed"), "5");
    EXPECT_STREQ(mlt_properties_get(bag, "speed"), "2");
    EXPECT_STREQ(mlt_properties_get_value(bag, 0), "5");
}

TEST_F(Bag, RenameKeepsIndexAndCellAndRefusesATakenName)
{
    mlt_properties_set(bag, "a", "1");
    mlt_properties_set_rect(bag, "b", mlt_rect{1, 2, 3, 4, 5});
    mlt_properties_set(bag, "c", "3");
    mlt_property cell = mlt_properties_get_property(bag, "b");

    EXPECT_EQ(mlt_properties_rename(bag, "b", "c"), 1);
    EXPECT_EQ(mlt_properties_rename(bag, "b", "renamed"), 0);
    EXPECT_EQ(mlt_properties_rename(bag, "absent", "new"), 0);

    EXPECT_EQ(names(), (std::vector<std::string>{"a", "renamed", "c"}));
    EXPECT_EQ(mlt_properties_get_property(bag, "renamed"), cell);
    EXPECT_EQ(mlt_properties_get_property(bag, "b"), nullptr);
    EXPECT_EQ(mlt_properties_count(bag), 3);
}

TEST_F(Bag, MissingNamesReadAsTheirEmptyValues)
{
    mlt_rect rect = mlt_properties_get_rect(bag, "missing");
    for (double component : {rect.x, rect.y, rect.w, rect.h, rect.o})
        EXPECT_EQ(component, DBL_MIN);
    mlt_color color = mlt_properties_get_color(bag, "missing");
    EXPECT_EQ((std::vector<int>{color.r, color.g, color.b, color.a}), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(mlt_properties_get_int(bag, "missing"), 0);
    EXPECT_EQ(mlt_properties_get_double(bag, "missing"), 0.0);
    EXPECT_EQ(mlt_properties_get(bag, "missing"), nullptr);
    int length = 7;
    EXPECT_EQ(mlt_properties_get_data(bag, "missing", &length), nullptr);
    EXPECT_EQ(mlt_properties_get_name(bag, 0), nullptr);
    EXPECT_EQ(mlt_properties_get_name(bag, -1), nullptr);
    EXPECT_EQ(mlt_properties_get_value(bag, 0), nullptr);
    EXPECT_EQ(mlt_properties_get_data_at(bag, 0, nullptr), nullptr);
}

TEST(BagNull, NullBagsAndNamesAreTolerated)
{
    mlt_properties bag = mlt_properties_new();
    EXPECT_EQ(mlt_properties_set(nullptr, "a", "1"), 1);
    EXPECT_EQ(mlt_properties_set(bag, nullptr, "1"), 1);
    EXPECT_EQ(mlt_properties_set_int(nullptr, "a", 1), 1);
    EXPECT_EQ(mlt_properties_set_data(bag, nullptr, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(mlt_properties_parse(nullptr, "a=1"), 1);
    EXPECT_EQ(mlt_properties_count(nullptr), -1);
    EXPECT_EQ(mlt_properties_get_int(nullptr, "a"), 0);
    EXPECT_EQ(mlt_properties_get(bag, nullptr), nullptr);
    EXPECT_EQ(mlt_properties_inc_ref(nullptr), 0);
    EXPECT_EQ(mlt_properties_inherit(nullptr, bag), 1);
    EXPECT_EQ(mlt_properties_pass_list(bag, nullptr, "a"), 1);
    EXPECT_EQ(mlt_properties_is_sequence(nullptr), 1);
    EXPECT_EQ(mlt_properties_get_lcnumeric(bag), nullptr);
    EXPECT_EQ(mlt_properties_set_lcnumeric(bag, "C"), 1);
    EXPECT_EQ(mlt_properties_count(bag), 0);
    mlt_properties_close(nullptr);
    mlt_properties_close(bag);
}

struct TextConversion
{
    const char *text;
    int asInt;
    double asDouble;
    int64_t asInt64;
};

TEST_F(Bag, TextReadsAsNumbers)
{
    const TextConversion cases[] = {
        {"50%", 50, 0.5, 50},
        {"0x10", 16, 0.0, 16},
        {"#FF0000", static_cast<int>(0xFF0000FFu), 0.0, 0},
        {"#80FF0000", static_cast<int>(0xFF000080u), 0.0, 0},
        {"12abc", 12, 12.0, 12},
    };
    for (const TextConversion &c : cases) {
        SCOPED_TRACE(c.text);
        mlt_properties_set(bag, "value", c.text);
        EXPECT_EQ(mlt_properties_get_int(bag, "value"), c.asInt);
        if (c.asDouble != 0.0) {
            EXPECT_DOUBLE_EQ(mlt_properties_get_double(bag, "value"), c.asDouble);
        }
        EXPECT_EQ(mlt_properties_get_int64(bag, "value"), c.asInt64);
    }
}

TEST_F(Bag, NumbersReadAsText)
{
    mlt_properties_set_int(bag, "int", 5);
    mlt_properties_set_double(bag, "double", 1234567.0);
    mlt_properties_set_int64(bag, "int64", INT64_C(9000000000));
    mlt_properties_set_position(bag, "position", 30000);
    EXPECT_STREQ(mlt_properties_get(bag, "int"), "5");
    EXPECT_STREQ(mlt_properties_get(bag, "double"), "1.23457e+06");
    EXPECT_STREQ(mlt_properties_get(bag, "int64"), "9000000000");
    EXPECT_STREQ(mlt_properties_get(bag, "position"), "30000");
    EXPECT_EQ(mlt_properties_get_int64(bag, "int64"), INT64_C(9000000000));
    EXPECT_EQ(mlt_properties_get_position(bag, "position"), 30000);
}

struct ColorCase
{
    const char *text;
    mlt_color expected;
};

TEST_F(Bag, ColoursReadFromNamesAndNumbers)
{
    const ColorCase cases[] = {
        {"red", {255, 0, 0, 255}},        {"green", {0, 255, 0, 255}},       {"blue", {0, 0, 255, 255}},
        {"black", {0, 0, 0, 255}},        {"white", {255, 255, 255, 255}},   {"#102030", {0x10, 0x20, 0x30, 0xff}},
        {"#80102030", {0x10, 0x20, 0x30, 0x80}}, {"0x11223344", {0x11, 0x22, 0x33, 0x44}},
        {"Red", {0, 0, 0, 0}},
    };
    for (const ColorCase &c : cases) {
        SCOPED_TRACE(c.text);
        mlt_properties_set(bag, "colour", c.text);
        mlt_color color = mlt_properties_get_color(bag, "colour");
        EXPECT_EQ((std::vector<int>{color.r, color.g, color.b, color.a}),
                  (std::vector<int>{c.expected.r, c.expected.g, c.expected.b, c.expected.a}));
    }
}

TEST_F(Bag, ColourIsStoredAsRrggbbaaAndReadBack)
{
    mlt_properties_set_color(bag, "colour", mlt_color{0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(mlt_properties_get_int(bag, "colour"), 0x01020304);
    mlt_color color = mlt_properties_get_color(bag, "colour");
    EXPECT_EQ((std::vector<int>{color.r, color.g, color.b, color.a}), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Bag, RectanglesConvertToAndFromText)
{
    mlt_properties_set(bag, "text", "10 20 30 40");
    mlt_rect rect = mlt_properties_get_rect(bag, "text");
    EXPECT_EQ((std::vector<double>{rect.x, rect.y, rect.w, rect.h}), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(rect.o, DBL_MIN);

    mlt_properties_set_rect(bag, "rect", mlt_rect{1.5, 2, 3, 4, DBL_MIN});
    EXPECT_STREQ(mlt_properties_get(bag, "rect"), "1.5 2 3 4");
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(bag, "rect"), 1.5);
}

struct TimeCase
{
    const char *text;
    int frames;
};

TEST_F(Bag, TimeTextIsReadThroughTheBagsProfile)
{
    mlt_properties_set(bag, "clock", "00:00:02.000");
    EXPECT_EQ(mlt_properties_get_int(bag, "clock"), 0) << "no profile, no time";

    addProfile();
    const TimeCase cases[] = {{"00:00:02.000", 60}, {"00:00:01:15", 45}, {"00:00:01;15", 45}, {"90", 90}};
    for (const TimeCase &c : cases) {
        SCOPED_TRACE(c.text);
        mlt_properties_set(bag, "time", c.text);
        EXPECT_EQ(mlt_properties_get_int(bag, "time"), c.frames);
        EXPECT_EQ(mlt_properties_get_position(bag, "time"), c.frames);
        EXPECT_DOUBLE_EQ(mlt_properties_get_double(bag, "time"), c.frames);
    }
}

TEST_F(Bag, FrameCountsAreWrittenAsTimeText)
{
    addProfile();
    mlt_properties_set_int(bag, "frames", 45);
    EXPECT_STREQ(mlt_properties_get_time(bag, "frames", mlt_time_clock), "00:00:01.500");
    EXPECT_STREQ(mlt_properties_get_time(bag, "frames", mlt_time_smpte_ndf), "00:00:01:15");
    mlt_properties_set(bag, "text", "00:00:02.000");
    EXPECT_STREQ(mlt_properties_get_time(bag, "text", mlt_time_smpte_ndf), "00:00:02:00");
    EXPECT_EQ(mlt_properties_get_time(bag, "missing", mlt_time_clock), nullptr);
}

TEST_F(Bag, AnimatedValuesGoThroughTheCell)
{
    mlt_properties_anim_set_double(bag, "level", 0.0, 0, 100, mlt_keyframe_linear);
    mlt_properties_anim_set_double(bag, "level", 10.0, 100, 100, mlt_keyframe_linear);
    EXPECT_DOUBLE_EQ(mlt_properties_anim_get_double(bag, "level", 50, 100), 5.0);
    EXPECT_NE(mlt_properties_get_animation(bag, "level"), nullptr);
    EXPECT_EQ(mlt_properties_animatable(bag, "level"), 1);
    EXPECT_EQ(mlt_properties_animatable(bag, "missing"), 0);
    EXPECT_EQ(mlt_properties_anim_get_int(bag, "missing", 0, 0), 0);
}

// Passes the first fire argument (the property name) on to the listener.
void nameTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    reinterpret_cast<void (*)(mlt_properties, mlt_service, const char *)>(listener)(
        owner, service, static_cast<const char *>(args[0]));
}

struct SeenChange
{
    std::vector<std::string> names;
    std::vector<std::string> values;
};

void recordChange(mlt_properties owner, SeenChange *seen, const char *name)
{
    seen->names.emplace_back(name);
    const char *value = mlt_properties_get(owner, name);
    seen->values.emplace_back(value ? value : "(null)");
}

TEST_F(Bag, EveryTypedWriteAnnouncesTheChangeWithTheNewValue)
{
    mlt_events_init(bag);
    mlt_events_register(bag, "property-changed", nameTransmitter);
    SeenChange seen;
    mlt_events_listen(bag, &seen, "property-changed", reinterpret_cast<mlt_listener>(recordChange));

    mlt_properties_set(bag, "text", "hello");
    mlt_properties_set_int(bag, "int", 7);
    mlt_properties_set_double(bag, "double", 0.5);
    mlt_properties_set_rect(bag, "rect", mlt_rect{1, 2, 3, 4, 5});
    mlt_properties_parse(bag, "parsed=\"quoted\"");
    mlt_properties_set(bag, "text", nullptr);

    EXPECT_EQ(seen.names, (std::vector<std::string>{"text", "int", "double", "rect", "parsed", "text"}));
    EXPECT_EQ(seen.values, (std::vector<std::string>{"hello", "7", "0.5", "1 2 3 4 5", "quoted", "(null)"}));

    // Passing a value between bags is not a typed write.
    mlt_properties other = mlt_properties_new();
    mlt_properties_set(other, "passed", "1");
    mlt_properties_pass_property(bag, other, "passed");
    EXPECT_EQ(seen.names.size(), 6u);
    mlt_properties_close(other);
}

struct CloseRecord
{
    int hookCalls = 0;
    std::vector<std::string> destroyed;
};

CloseRecord *g_closeRecord = nullptr;

void countingHook(void *bag)
{
    ++g_closeRecord->hookCalls;
}

void closingAgainHook(void *bag)
{
    ++g_closeRecord->hookCalls;
    mlt_properties_close(static_cast<mlt_properties>(bag));
}

void recordDestroyed(void *name)
{
    g_closeRecord->destroyed.emplace_back(static_cast<const char *>(name));
}

TEST(BagLife, ThreeExtraReferencesNeedFourClosesAndReleaseOnce)
{
    CloseRecord record;
    g_closeRecord = &record;
    mlt_properties bag = mlt_properties_new();
    bag->close = countingHook;
    for (int expected = 2; expected <= 4; ++expected)
        EXPECT_EQ(mlt_properties_inc_ref(bag), expected);
    for (int close = 1; close <= 3; ++close) {
        mlt_properties_close(bag);
        EXPECT_EQ(record.hookCalls, 0);
        EXPECT_EQ(mlt_properties_ref_count(bag), 4 - close);
    }
    mlt_properties_close(bag);
    EXPECT_EQ(record.hookCalls, 1);
    g_closeRecord = nullptr;
}

TEST(BagLife, CloseHookThatClosesAgainOnlyLogsTheException)
{
    LogCapture log;
    CloseRecord record;
    g_closeRecord = &record;
    mlt_properties bag = mlt_properties_new();
    bag->close = closingAgainHook;
    mlt_properties_close(bag);
    EXPECT_EQ(record.hookCalls, 1);
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_NE(LogCapture::lines()[0].find(">>>>>  close properties exception! pointer: "), std::string::npos);
    EXPECT_NE(LogCapture::lines()[0].find("count: -1"), std::string::npos);
    g_closeRecord = nullptr;
}

TEST(BagLife, DataItemsAreDestroyedLastAddedFirst)
{
    CloseRecord record;
    g_closeRecord = &record;
    static char first[] = "first", second[] = "second", third[] = "third";
    mlt_properties bag = mlt_properties_new();
    mlt_properties_set_data(bag, "1", first, 0, recordDestroyed, nullptr);
    mlt_properties_set_data(bag, "2", second, 0, recordDestroyed, nullptr);
    mlt_properties_set(bag, "plain", "x");
    mlt_properties_set_data(bag, "3", third, 0, recordDestroyed, nullptr);
    mlt_properties_close(bag);
    EXPECT_EQ(record.destroyed, (std::vector<std::string>{"third", "second", "first"}));
    g_closeRecord = nullptr;
}

struct Reader
{
    mlt_properties bag;
    std::vector<std::string> seen;
};

void readOthersOnDestroy(void *data)
{
    auto reader = static_cast<Reader *>(data);
    const char *later = mlt_properties_get(reader->bag, "later");
    reader->seen.emplace_back(later ? later : "(absent)");
}

TEST(BagLife, DestructorReadingTheClosingBagSeesClosedNamesAsAbsent)
{
    Reader reader;
    reader.bag = mlt_properties_new();
    mlt_properties_set_data(reader.bag, "reader", &reader, 0, readOthersOnDestroy, nullptr);
    mlt_properties_set(reader.bag, "later", "value");
    mlt_properties_close(reader.bag);
    EXPECT_EQ(reader.seen, (std::vector<std::string>{"(absent)"}));
}

struct ParseCase
{
    const char *line;
    const char *name;
    const char *value;
};

TEST_F(Bag, ParseSplitsAtTheFirstEqualsAndDropsQuotes)
{
    const ParseCase cases[] = {
        {"title=\"A quoted value\"", "title", "A quoted value"},
        {"plain=value", "plain", "value"},
        {"nested=a=b", "nested", "a=b"},
        {"open=\"no closing", "open", "no closing"},
        {"lone=\"", "lone", ""},
        {"empty=", "empty", ""},
        {"flag", "flag", ""},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mlt_properties_parse(bag, c.line), 0);
        EXPECT_STREQ(mlt_properties_get(bag, c.name), c.value);
    }
}

TEST_F(Bag, PassListKeepsTheFormOfEachValue)
{
    mlt_properties source = mlt_properties_new();
    mlt_properties_set_int(source, "in", 10);
    mlt_properties_set_int(source, "out", 20);
    mlt_properties_set_rect(source, "length", mlt_rect{1, 2, 3, 4, 5});
    mlt_properties_set(source, "other", "not passed");

    EXPECT_EQ(mlt_properties_pass_list(bag, source, "in, out,length\n\tmissing"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"in", "out", "length"}));
    EXPECT_EQ(mlt_properties_get_int(bag, "out"), 20);
    mlt_properties_close(source);
    mlt_rect rect = mlt_properties_get_rect(bag, "length");
    EXPECT_EQ((std::vector<double>{rect.x, rect.y, rect.w, rect.h, rect.o}), (std::vector<double>{1, 2, 3, 4, 5}));

    mlt_properties_pass_property(bag, bag, "in");
    EXPECT_EQ(mlt_properties_get_int(bag, "in"), 10);
}

TEST_F(Bag, InheritAndPassCopyTextForms)
{
    mlt_properties source = mlt_properties_new();
    mlt_properties_set(source, "video.width", "1920");
    mlt_properties_set_int(source, "video.height", 1080);
    mlt_properties_set(source, "audio.rate", "48000");
    mlt_properties_set_data(source, "video.opaque", source, 0, nullptr, nullptr);

    EXPECT_EQ(mlt_properties_pass(bag, source, "video."), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"width", "height"}));
    EXPECT_EQ(mlt_properties_get_int(bag, "height"), 1080);

    mlt_properties copy = mlt_properties_new();
    EXPECT_EQ(mlt_properties_inherit(copy, source), 0);
    EXPECT_EQ(mlt_properties_count(copy), 3);
    EXPECT_STREQ(mlt_properties_get(copy, "audio.rate"), "48000");
    EXPECT_EQ(mlt_properties_get_data(copy, "video.opaque", nullptr), nullptr);
    mlt_properties_close(copy);
    mlt_properties_close(source);
}

TEST_F(Bag, MirrorTargetReceivesReadableCopies)
{
    mlt_properties target = mlt_properties_new();
    mlt_properties_mirror(bag, target);
    mlt_properties_mirror(bag, bag);
    mlt_properties_set_int(bag, "count", 3);
    mlt_properties_set(bag, "name", "x");
    mlt_properties_set_data(bag, "data", bag, 0, nullptr, nullptr);
    EXPECT_EQ(mlt_properties_get_int(target, "count"), 3);
    EXPECT_STREQ(mlt_properties_get(target, "name"), "x");
    EXPECT_EQ(mlt_properties_get(target, "data"), nullptr);
    EXPECT_EQ(mlt_properties_count(target), 2);
    mlt_properties_close(target);
}

struct SequenceCase
{
    std::vector<const char *> names;
    int expected;
};

TEST(BagSequence, EveryNameMustStartWithADigit)
{
    const SequenceCase cases[] = {
        {{}, 1}, {{"0", "1", "2"}, 1}, {{"10x", "2"}, 1}, {{"0", "a"}, 0}, {{"", "1"}, 0},
    };
    for (const SequenceCase &c : cases) {
        mlt_properties bag = mlt_properties_new();
        for (const char *name : c.names)
            mlt_properties_set(bag, name, "v");
        EXPECT_EQ(mlt_properties_is_sequence(bag), c.expected) << c.names.size() << " names";
        mlt_properties_close(bag);
    }
}

TEST_F(Bag, NameFromIndexSurvivesLaterWrites)
{
    mlt_properties_set(bag, "first", "1");
    const char *name = mlt_properties_get_name(bag, 0);
    for (int i = 0; i < 200; ++i)
        mlt_properties_set_int(bag, ("name" + std::to_string(i)).c_str(), i);
    EXPECT_STREQ(name, "first");
}

TEST_F(Bag, ConcurrentWritersKeepEveryNameOnce)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kNames; ++i) {
                std::string name = "n" + std::to_string(i);
                mlt_properties_set_int(bag, name.c_str(), i);
                EXPECT_EQ(mlt_properties_get_int(bag, name.c_str()), i);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mlt_properties_count(bag), kNames);
}

TEST(BagUtility, ZeroAllocGivesAZeroedBlock)
{
    auto block = static_cast<unsigned char *>(mlt_zero_alloc(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], 0);
    free(block);
}

} // namespace
