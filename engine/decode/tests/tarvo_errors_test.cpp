#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <cerrno>

TEST(TarvoErrors, FFmpegCodesBecomeTheEnginesNumbersAtTheBoundary)
{
    const struct { int av; int expected; } cases[] = {
        {0, 0},
        {17, 17},
        {AVERROR(EAGAIN), -35},
        {AVERROR(EINVAL), -22},
        {AVERROR(ENOMEM), -12},
        {AVERROR(ENOSYS), -78},
        {AVERROR(ENOTSUP), -45},
        {AVERROR(EIO), -5},
        {AVERROR_EOF, AVERROR_EOF},
        {AVERROR_INVALIDDATA, AVERROR_INVALIDDATA},
        {AVERROR_EXIT, AVERROR_EXIT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarvo_error_from_av(c.av), c.expected) << c.av;
}
