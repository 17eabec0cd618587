// Which source time the video head link reads for an engine position.
#include "AdaptorTestSupport.h"

#include "adaptors/ReaderFilterVideoTimeRemapping.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

namespace {

struct RemapCase
{
    double speed; // 0: the producer has no "speed"
    int64_t position;
    TarvoRational expected;
};

class RemappingTimestamp : public ::testing::TestWithParam<RemapCase>
{
};

TEST_P(RemappingTimestamp, FollowsTheSpeedCurveOnlyWhenTheProducerHasOne)
{
    const RemapCase c = GetParam();
    TestProducer producer;
    if (c.speed > 0)
        producer.setSpeed(c.speed);
    ReaderFilterVideoTimeRemapping filter(nullptr, nullptr, nullptr, nullptr, producer.producer());
    int32_t segment = -1;
    const TarvoRational time = filter.getRemappingTimestamp(c.position, &segment);
    EXPECT_EQ(tarvo_rational_eq(time, c.expected), 1) << time.num << "/" << time.den;
    EXPECT_EQ(segment, 0);
}

INSTANTIATE_TEST_SUITE_P(ReaderFilterVideoTimeRemappingTest, RemappingTimestamp,
                         ::testing::Values(RemapCase{0, 12345, TarvoRational{12345, 30000}},
                                           RemapCase{1, 9000, TarvoRational{9000, 30000}},
                                           RemapCase{0.5, 9000, TarvoRational{4500, 30000}},
                                           RemapCase{2, 9000, TarvoRational{18000, 30000}}));

} // namespace
