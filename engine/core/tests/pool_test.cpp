#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "internal/Pool.h"
#include "mlt_pool.h"

using mlt::internal::Pool;

namespace {

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { mlt_pool_init(); }
    void TearDown() override { mlt_pool_close(); }

    static int sizePowerOf(void *block) { return Pool::ownerOf(block)->getSizePower(); }
};

struct SizeClassCase
{
    int size;
    int power; // 0: no block
};

TEST_F(PoolTest, AllocationTakesTheSmallestClassThatHoldsTheHeaderToo)
{
    const SizeClassCase cases[] = {
        {0, 8}, {1, 8}, {240, 8}, {241, 9}, {496, 9}, {497, 10}, {1 << 20, 21},
        {(1 << 30) - 15, 0}, {INT_MAX, 0}, {-1, 0},
    };
    for (const SizeClassCase &c : cases) {
        void *block = mlt_pool_alloc(c.size);
        if (c.power == 0) {
            EXPECT_EQ(block, nullptr) << "size " << c.size;
            continue;
        }
        ASSERT_NE(block, nullptr) << "size " << c.size;
        EXPECT_EQ(sizePowerOf(block), c.power) << "size " << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << "size " << c.size;
        std::memset(block, 0xAB, std::size_t(c.size)); // the caller's bytes are all writable
        mlt_pool_release(block);
    }
}

TEST_F(PoolTest, ReleasedBlocksAreReusedLastInFirstOut)
{
    void *first = mlt_pool_alloc(1000);
    void *second = mlt_pool_alloc(1000);
    ASSERT_NE(first, second);
    Pool *pool = Pool::ownerOf(first);
    EXPECT_EQ(pool->getCount(), 2);

    mlt_pool_release(first);
    mlt_pool_release(second);
    EXPECT_EQ(pool->getStackCount(), 2);

    EXPECT_EQ(mlt_pool_alloc(1000), second);
    EXPECT_EQ(mlt_pool_alloc(900), first);
    EXPECT_EQ(pool->getStackCount(), 0);
    EXPECT_EQ(pool->getCount(), 2) << "reuse must not make new blocks";
    mlt_pool_release(first);
    mlt_pool_release(second);
}

TEST_F(PoolTest, ASecondReleaseOfTheSameBlockIsIgnored)
{
    void *block = mlt_pool_alloc(100);
    Pool *pool = Pool::ownerOf(block);
    mlt_pool_release(block);
    mlt_pool_release(block);
    EXPECT_EQ(pool->getStackCount(), 1);

    // Were the block stacked twice, two callers would now share it.
    void *again = mlt_pool_alloc(100);
    void *other = mlt_pool_alloc(100);
    EXPECT_EQ(again, block);
    EXPECT_NE(other, block);
    mlt_pool_release(again);
    mlt_pool_release(other);
    mlt_pool_release(nullptr);
}

TEST_F(PoolTest, ReallocKeepsABlockThatFitsAndMovesTheWholeUsableSizeOtherwise)
{
    unsigned char *block = static_cast<unsigned char *>(mlt_pool_alloc(10));
    for (int i = 0; i < 240; ++i)
        block[i] = static_cast<unsigned char>(i);

    EXPECT_EQ(mlt_pool_realloc(block, 200), block);
    EXPECT_EQ(mlt_pool_realloc(block, 240), block);

    Pool *small = Pool::ownerOf(block);
    unsigned char *grown = static_cast<unsigned char *>(mlt_pool_realloc(block, 300));
    ASSERT_NE(grown, nullptr);
    ASSERT_NE(grown, block);
    EXPECT_EQ(sizePowerOf(grown), 9);
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ(grown[i], i) << "byte " << i;
    EXPECT_EQ(small->getStackCount(), 1) << "the old block goes back to its pool";

    // A failed grow leaves the old block usable.
    EXPECT_EQ(mlt_pool_realloc(grown, INT_MAX), nullptr);
    EXPECT_EQ(grown[239], 239);
    mlt_pool_release(grown);

    void *fresh = mlt_pool_realloc(nullptr, 5000);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(sizePowerOf(fresh), 13);
    mlt_pool_release(fresh);
}

TEST_F(PoolTest, PurgeGivesBackOnlyFreeBlocksOfEveryClass)
{
    std::vector<void *> small = {mlt_pool_alloc(16), mlt_pool_alloc(16), mlt_pool_alloc(16)};
    void *large = mlt_pool_alloc(100000);
    Pool *smallPool = Pool::ownerOf(small[0]);
    Pool *largePool = Pool::ownerOf(large);
    mlt_pool_release(small[0]);
    mlt_pool_release(small[1]);
    mlt_pool_release(large);

    EXPECT_EQ(mlt_pool_purge(), 23);
    EXPECT_EQ(smallPool->getStackCount(), 0);
    EXPECT_EQ(smallPool->getCount(), 1) << "the block still handed out stays counted";
    EXPECT_EQ(largePool->getCount(), 0);

    mlt_pool_release(small[2]);
    EXPECT_EQ(smallPool->getStackCount(), 1);
}

TEST_F(PoolTest, ABlockWhoseHeaderNamesNoPoolGoesBackToTheSystem)
{
    // Under the leak checker this fails unless the release frees the whole allocation.
    void *memory = std::aligned_alloc(16, Pool::kHeaderSize + 64);
    std::memset(memory, 0, Pool::kHeaderSize);
    mlt_pool_release(static_cast<char *>(memory) + Pool::kHeaderSize);
}

TEST(PoolLifetime, WithoutTheRegistryNothingIsHandedOut)
{
    EXPECT_EQ(mlt_pool_alloc(100), nullptr);
    EXPECT_EQ(mlt_pool_purge(), 0);
    mlt_pool_close();

    mlt_pool_init();
    mlt_pool_init(); // a second start-up keeps the first registry
    void *block = mlt_pool_alloc(100);
    ASSERT_NE(block, nullptr);
    mlt_pool_release(block);
    mlt_pool_close();
    EXPECT_EQ(mlt_pool_alloc(100), nullptr);
}

TEST(PoolClass, CountsBlocksUntilTheyAreGivenBack)
{
    Pool pool(12);
    EXPECT_EQ(pool.getSizePower(), 12);
    EXPECT_EQ(pool.usableSize(), 4096u - 16u);
    void *a = pool.acquire();
    void *b = pool.acquire();
    EXPECT_EQ(Pool::ownerOf(a), &pool);
    pool.release(a);
    EXPECT_EQ(pool.getCount(), 2);
    pool.purge();
    EXPECT_EQ(pool.getCount(), 1);
    pool.release(b); // the destructor purges it
}

} // namespace
