#include "DurationFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FormatCase
{
    double frames;
    int fps;
    bool showFps;
    bool showHours;
    const char *expected;
};

class DurationFormatterTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DurationFormatterTest, FormatsClockText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(pc_editor::DurationFormatter::getInstance()->format(c.frames, c.fps, c.showFps, c.showHours),
              QString::fromLatin1(c.expected))
        << c.frames << " frames at " << c.fps;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DurationFormatterTest,
    ::testing::Values(FormatCase{0, 30, true, true, "00:00:00:00"}, FormatCase{0, 30, false, false, "00:00"},
                      FormatCase{45, 30, true, true, "00:00:01:15"}, FormatCase{45, 30, false, true, "00:00:01"},
                      // The hours show once they are above 0, whatever the flag says.
                      FormatCase{111697, 30, true, false, "01:02:03:07"},
                      FormatCase{29.9, 30, true, true, "00:00:00:29"},
                      FormatCase{360000.0 * 30, 30, true, true, "100:00:00:00"},
                      FormatCase{119, 120, true, true, "00:00:00:119"}, FormatCase{-1, 30, true, true, ""},
                      FormatCase{10, 0, true, true, ""}, FormatCase{10, -25, true, true, ""},
                      FormatCase{std::numeric_limits<double>::quiet_NaN(), 30, true, true, ""},
                      FormatCase{std::numeric_limits<double>::infinity(), 30, true, true, ""},
                      FormatCase{1e300, 30, true, true, ""}));

// QML calls it with two, three or four arguments.
TEST(DurationFormatterInvokeTest, OmittedFlagsAreTrue)
{
    QString text;
    ASSERT_TRUE(QMetaObject::invokeMethod(pc_editor::DurationFormatter::getInstance(), "format", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, text), Q_ARG(double, 45), Q_ARG(int, 30)));
    EXPECT_EQ(text, QStringLiteral("00:00:01:15"));
    ASSERT_TRUE(QMetaObject::invokeMethod(pc_editor::DurationFormatter::getInstance(), "format", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, text), Q_ARG(double, 45), Q_ARG(int, 30),
                                          Q_ARG(bool, false)));
    EXPECT_EQ(text, QStringLiteral("00:00:01"));
}

} // namespace
