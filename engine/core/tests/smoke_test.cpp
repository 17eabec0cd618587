#include <gtest/gtest.h>

#include "mlt.h"

TEST(EngineCore, PositionsCountTicksOfOneThirtyThousandthSecond)
{
    EXPECT_EQ(MLT_TICKS_PER_SECOND, 30000);
}
