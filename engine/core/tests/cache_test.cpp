#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "mlt_cache.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

namespace {

// Counts destructor calls per data pointer.
std::map<void *, int> g_destroyed;

void countDestroy(void *data)
{
    ++g_destroyed[data];
}

void *key(intptr_t k)
{
    return reinterpret_cast<void *>(k);
}

class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_destroyed.clear();
        cache = mlt_cache_init();
    }
    void TearDown() override { mlt_cache_close(cache); }

    void put(int k) { mlt_cache_put(cache, key(k), &data[k], k, countDestroy); }

    bool holds(int k)
    {
        mlt_cache_item item = mlt_cache_get(cache, key(k));
        mlt_cache_item_close(item);
        return item != nullptr;
    }

    mlt_cache cache = nullptr;
    int data[10] = {};
};

TEST_F(CacheTest, EvictsTheLeastRecentlyUsedEntry)
{
    EXPECT_EQ(mlt_cache_get_size(cache), 4);
    for (int k = 1; k <= 5; ++k)
        put(k);
    EXPECT_EQ(g_destroyed[&data[1]], 1);
    EXPECT_FALSE(holds(1));
    for (int k = 2; k <= 5; ++k)
        EXPECT_TRUE(holds(k)) << k;
}

TEST_F(CacheTest, AGetMakesAnEntryTheMostRecentlyUsed)
{
    for (int k = 1; k <= 4; ++k)
        put(k);
    ASSERT_TRUE(holds(1));
    put(5);
    EXPECT_EQ(g_destroyed[&data[2]], 1);
    EXPECT_EQ(g_destroyed[&data[1]], 0);
    EXPECT_TRUE(holds(1));
}

TEST_F(CacheTest, AHandleKeepsReplacedDataAliveUntilItIsClosed)
{
    int replacement = 0;
    put(1);
    mlt_cache_item old = mlt_cache_get(cache, key(1));
    mlt_cache_put(cache, key(1), &replacement, 99, countDestroy);

    EXPECT_EQ(g_destroyed[&data[1]], 0);
    int size = 0;
    EXPECT_EQ(mlt_cache_item_data(old, &size), &data[1]);
    EXPECT_EQ(size, 1);

    mlt_cache_item current = mlt_cache_get(cache, key(1));
    EXPECT_EQ(mlt_cache_item_data(current, &size), &replacement);
    EXPECT_EQ(size, 99);
    mlt_cache_item_close(current);

    mlt_cache_item_close(old);
    EXPECT_EQ(g_destroyed[&data[1]], 1);
    EXPECT_EQ(g_destroyed[&replacement], 0);
    mlt_cache_close(cache);
    cache = nullptr;
    EXPECT_EQ(g_destroyed[&replacement], 1);
}

TEST_F(CacheTest, ShrinkingKeepsOnlyTheMostRecentlyUsed)
{
    for (int k = 1; k <= 4; ++k)
        put(k);
    ASSERT_TRUE(holds(2));
    mlt_cache_set_size(cache, 1);
    EXPECT_EQ(mlt_cache_get_size(cache), 1);
    for (int k : {1, 3, 4})
        EXPECT_EQ(g_destroyed[&data[k]], 1) << k;
    EXPECT_TRUE(holds(2));

    mlt_cache_set_size(cache, 0);
    EXPECT_EQ(g_destroyed[&data[2]], 1);
    put(5); // a zero limit has nothing to evict and must not fault
    mlt_cache_set_size(cache, 100);
    EXPECT_EQ(mlt_cache_get_size(cache), 100);
}

TEST_F(CacheTest, PurgeAndCloseRunEachDestructorOnce)
{
    for (int k = 1; k <= 3; ++k)
        put(k);
    mlt_cache_purge(cache, key(2));
    mlt_cache_purge(cache, key(2));
    mlt_cache_purge(cache, nullptr);
    EXPECT_EQ(g_destroyed[&data[2]], 1);
    EXPECT_FALSE(holds(2));

    mlt_cache_item held = mlt_cache_get(cache, key(3));
    mlt_cache_close(cache);
    cache = nullptr;
    EXPECT_EQ(g_destroyed[&data[1]], 1);
    EXPECT_EQ(g_destroyed[&data[3]], 0) << "a held item outlives its cache";
    EXPECT_EQ(mlt_cache_item_data(held, nullptr), &data[3]);
    mlt_cache_item_close(held);
    EXPECT_EQ(g_destroyed[&data[3]], 1);
}

TEST_F(CacheTest, ItemsWithoutDataOrDestructorAreJustDropped)
{
    mlt_cache_put(cache, key(1), nullptr, 0, countDestroy);
    mlt_cache_put(cache, key(2), &data[2], 0, nullptr);
    mlt_cache_purge(cache, key(1));
    mlt_cache_purge(cache, key(2));
    EXPECT_TRUE(g_destroyed.empty());
}

mlt_cache g_reentrant = nullptr;

void destroyAndAskTheCache(void *data)
{
    countDestroy(data);
    mlt_cache_get_size(g_reentrant);
}

TEST_F(CacheTest, ADestructorMayCallBackIntoTheCache)
{
    g_reentrant = cache;
    mlt_cache_put(cache, key(1), &data[1], 0, destroyAndAskTheCache);
    mlt_cache_purge(cache, key(1));
    mlt_cache_put(cache, key(2), &data[2], 0, destroyAndAskTheCache);
    mlt_cache_set_size(cache, 0);
    EXPECT_EQ(g_destroyed[&data[1]], 1);
    EXPECT_EQ(g_destroyed[&data[2]], 1);
    g_reentrant = nullptr;
}

TEST(Cache, NullCacheAndHandlesAreHarmless)
{
    EXPECT_EQ(mlt_cache_get_size(nullptr), 0);
    EXPECT_EQ(mlt_cache_get(nullptr, key(1)), nullptr);
    EXPECT_EQ(mlt_cache_item_data(nullptr, nullptr), nullptr);
    mlt_cache_put(nullptr, key(1), nullptr, 0, nullptr);
    mlt_cache_set_size(nullptr, 3);
    mlt_cache_purge(nullptr, key(1));
    mlt_cache_item_close(nullptr);
    mlt_cache_close(nullptr);

    mlt_cache cache = mlt_cache_init();
    EXPECT_EQ(mlt_cache_get(cache, key(7)), nullptr);
    mlt_cache_close(cache);
}

TEST(Cache, FramesAreCachedAsDeepClonesByPosition)
{
    mlt_cache cache = mlt_cache_init();
    mlt_frame frame = mlt_frame_init(nullptr);
    mlt_frame_set_position(frame, 3000);
    mlt_properties_set(mlt_frame_properties(frame), "marker", "first");
    mlt_cache_put_frame(cache, frame);
    mlt_properties_set(mlt_frame_properties(frame), "marker", "changed");
    mlt_frame_close(frame);

    mlt_frame hit = mlt_cache_get_frame(cache, 3000);
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_frame_properties(hit), "marker"), "first");
    mlt_frame again = mlt_cache_get_frame(cache, 3000);
    EXPECT_NE(again, hit) << "every hit is a clone of its own";
    EXPECT_EQ(mlt_cache_get_frame(cache, 1000), nullptr);

    mlt_cache_put_frame(cache, nullptr);
    mlt_cache_put_frame(nullptr, hit);
    mlt_frame_close(again);
    mlt_frame_close(hit);
    mlt_cache_close(cache);
}

} // namespace
