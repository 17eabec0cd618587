#include "SpeedConvertCacheTable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SpeedConvertCacheTableTest, KeepsPairsBothWaysAndForgetsThemOnClear)
{
    SpeedConvertCacheTable table;
    bool hit = true;
    EXPECT_EQ(table.query(0, true, &hit), -1);
    EXPECT_FALSE(hit);
    hit = true;
    EXPECT_EQ(table.query(0, false, &hit), -1);
    EXPECT_FALSE(hit);

    table.update(-1, 5);
    table.update(5, -1);
    table.query(5, true, &hit);
    EXPECT_FALSE(hit);
    table.query(5, false, &hit);
    EXPECT_FALSE(hit);
    table.update(0, 0);
    EXPECT_EQ(table.query(0, true, &hit), 0);
    EXPECT_TRUE(hit);

    table.update(1000, 4000);
    EXPECT_EQ(table.query(1000, true, &hit), 4000);
    EXPECT_TRUE(hit);
    EXPECT_EQ(table.query(4000, false, &hit), 1000);
    EXPECT_TRUE(hit);
    // 4000 is a speed position only.
    table.query(4000, true, &hit);
    EXPECT_FALSE(hit);

    // Two origin positions that convert to one speed position: the later pair answers for it.
    table.update(1500, 4000);
    EXPECT_EQ(table.query(4000, false, &hit), 1500);
    EXPECT_EQ(table.query(1000, true, &hit), 4000);
    EXPECT_EQ(table.query(1500, true, &hit), 4000);

    table.clear();
    for (const qint64 key : {0, 1000, 1500, 4000}) {
        table.query(key, true, &hit);
        EXPECT_FALSE(hit);
        table.query(key, false, &hit);
        EXPECT_FALSE(hit);
    }
}

TEST(SpeedConvertCacheTableTest, ThreadsMayStoreAndAskAtOnce)
{
    SpeedConvertCacheTable table;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&table, t] {
            for (qint64 i = 0; i < 500; ++i) {
                table.update(i * 2 + t, i + t);
                bool hit = false;
                table.query(i, t % 2 == 0, &hit);
            }
        });
    for (auto &thread : threads)
        thread.join();
    bool hit = false;
    EXPECT_EQ(table.query(998 + 3, true, &hit), 499 + 3);
    EXPECT_TRUE(hit);
}

} // namespace
