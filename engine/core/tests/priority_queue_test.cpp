#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mlt_priority_queue.h"

namespace {

int greater(void *a, void *b)
{
    return *static_cast<int *>(a) > *static_cast<int *>(b);
}

int valueOf(void *element)
{
    return *static_cast<int *>(element);
}

TEST(PriorityQueue, TheSmallestComesOutFirstUnderAGreaterComparison)
{
    int values[] = {3, 1, 2};
    mlt_priority_queue queue = mlt_priority_queue_create(greater);
    for (int &v : values)
        mlt_priority_queue_push(queue, &v);
    std::vector<int> out;
    while (mlt_priority_queue_count(queue) > 0) {
        out.push_back(valueOf(mlt_priority_queue_top(queue)));
        mlt_priority_queue_pop(queue);
    }
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    mlt_priority_queue_destory(queue);
}

TEST(PriorityQueue, InterleavedPushesAndPopsStayOrdered)
{
    // Deterministic pseudo-random values with duplicates; a sorted copy is the reference.
    std::vector<int> values(500);
    unsigned seed = 12345;
    for (int &v : values) {
        seed = seed * 1103515245u + 12345u;
        v = int((seed >> 16) % 97);
    }
    mlt_priority_queue queue = mlt_priority_queue_create(greater);
    std::vector<int> reference;
    for (std::size_t i = 0; i < values.size(); ++i) {
        mlt_priority_queue_push(queue, &values[i]);
        reference.push_back(values[i]);
        if (i % 3 == 2) {
            const auto smallest = std::min_element(reference.begin(), reference.end());
            ASSERT_EQ(valueOf(mlt_priority_queue_top(queue)), *smallest) << "step " << i;
            reference.erase(smallest);
            mlt_priority_queue_pop(queue);
        }
        ASSERT_EQ(mlt_priority_queue_count(queue), int(reference.size()));
    }
    std::sort(reference.begin(), reference.end());
    for (int expected : reference) {
        ASSERT_EQ(valueOf(mlt_priority_queue_top(queue)), expected);
        mlt_priority_queue_pop(queue);
    }
    EXPECT_EQ(mlt_priority_queue_count(queue), 0);
    mlt_priority_queue_destory(queue);
}

TEST(PriorityQueue, EmptyAndNullQueuesAreHarmless)
{
    mlt_priority_queue queue = mlt_priority_queue_create(greater);
    EXPECT_EQ(mlt_priority_queue_count(queue), 0);
    EXPECT_EQ(mlt_priority_queue_top(queue), nullptr);
    mlt_priority_queue_pop(queue);
    mlt_priority_queue_print(queue);
    mlt_priority_queue_destory(queue);

    int value = 1;
    mlt_priority_queue_push(nullptr, &value);
    mlt_priority_queue_pop(nullptr);
    EXPECT_EQ(mlt_priority_queue_count(nullptr), 0);
    EXPECT_EQ(mlt_priority_queue_top(nullptr), nullptr);
    mlt_priority_queue_destory(nullptr);
}

struct Counted
{
    int32_t ref;
    int destroyed;
};

void destroyCounted(void *counter)
{
    ++static_cast<Counted *>(counter)->destroyed;
}

TEST(RefCounter, TheLastReleaseDestroysTheOwner)
{
    struct Case
    {
        int32_t start;
        int result;
        int destroyed;
        int32_t after;
    } const cases[] = {{2, 0, 0, 1}, {1, 1, 1, 0}, {0, 1, 1, -1}, {5, 0, 0, 4}};
    for (const Case &c : cases) {
        Counted owner = {c.start, 0};
        EXPECT_EQ(mlt_ref_release(&owner.ref, destroyCounted), c.result) << "from " << c.start;
        EXPECT_EQ(owner.destroyed, c.destroyed) << "from " << c.start;
        EXPECT_EQ(mlt_ref_count(&owner.ref), c.after) << "from " << c.start;
    }

    Counted owner = {7, 0};
    EXPECT_EQ(mlt_ref_init(&owner.ref), 7);
    mlt_ref_retain(&owner.ref);
    EXPECT_EQ(mlt_ref_count(&owner.ref), 2);
    EXPECT_EQ(mlt_ref_release(&owner.ref, nullptr), 0);
    EXPECT_EQ(mlt_ref_release(&owner.ref, nullptr), 1);
}

} // namespace
