#include <gtest/gtest.h>

#include <vector>

#include "mlt_deque.h"

namespace {

class DequeTest : public ::testing::Test
{
protected:
    void SetUp() override { deque = mlt_deque_init(); }
    void TearDown() override { mlt_deque_close(deque); }

    std::vector<void *> contents() const
    {
        std::vector<void *> out;
        for (int i = 0; i < mlt_deque_count(deque); ++i)
            out.push_back(mlt_deque_peek(deque, i));
        return out;
    }

    mlt_deque deque = nullptr;
    int values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

int compareInts(void *a, void *b)
{
    return *static_cast<int *>(a) - *static_cast<int *>(b);
}

TEST_F(DequeTest, EmptyAndNullDequesGiveZeroValues)
{
    for (mlt_deque d : {deque, mlt_deque(nullptr)}) {
        EXPECT_EQ(mlt_deque_count(d), 0);
        EXPECT_EQ(mlt_deque_pop_back(d), nullptr);
        EXPECT_EQ(mlt_deque_pop_front(d), nullptr);
        EXPECT_EQ(mlt_deque_peek_back(d), nullptr);
        EXPECT_EQ(mlt_deque_peek_front(d), nullptr);
        EXPECT_EQ(mlt_deque_peek(d, 0), nullptr);
        EXPECT_EQ(mlt_deque_pop_back_int(d), 0);
        EXPECT_EQ(mlt_deque_pop_front_int(d), 0);
        EXPECT_EQ(mlt_deque_peek_back_int(d), 0);
        EXPECT_EQ(mlt_deque_peek_front_int(d), 0);
        EXPECT_EQ(mlt_deque_pop_back_double(d), 0.0);
        EXPECT_EQ(mlt_deque_pop_front_double(d), 0.0);
        EXPECT_EQ(mlt_deque_peek_back_double(d), 0.0);
        EXPECT_EQ(mlt_deque_peek_front_double(d), 0.0);
        EXPECT_EQ(mlt_deque_remove_at(d, 0), 1);
    }
    EXPECT_EQ(mlt_deque_push_back(nullptr, values), 1);
    EXPECT_EQ(mlt_deque_push_front_int(nullptr, 1), 1);
    EXPECT_EQ(mlt_deque_push_back_double(nullptr, 1.0), 1);
    EXPECT_EQ(mlt_deque_insert_at(nullptr, values, 0), 1);
    EXPECT_EQ(mlt_deque_insert(nullptr, values, compareInts), 1);
    mlt_deque_close(nullptr);
}

TEST_F(DequeTest, BothEndsPushAndPopInOrder)
{
    EXPECT_EQ(mlt_deque_push_back(deque, &values[1]), 0);
    EXPECT_EQ(mlt_deque_push_back(deque, &values[2]), 0);
    EXPECT_EQ(mlt_deque_push_front(deque, &values[0]), 0);
    EXPECT_EQ(contents(), (std::vector<void *>{&values[0], &values[1], &values[2]}));
    EXPECT_EQ(mlt_deque_peek_front(deque), &values[0]);
    EXPECT_EQ(mlt_deque_peek_back(deque), &values[2]);
    EXPECT_EQ(mlt_deque_pop_back(deque), &values[2]);
    EXPECT_EQ(mlt_deque_pop_front(deque), &values[0]);
    EXPECT_EQ(mlt_deque_pop_front(deque), &values[1]);
    EXPECT_EQ(mlt_deque_count(deque), 0);
}

TEST_F(DequeTest, IntsAndDoublesComeBackExactly)
{
    mlt_deque_push_back_int(deque, -7);
    mlt_deque_push_front_int(deque, 2147483647);
    EXPECT_EQ(mlt_deque_peek_front_int(deque), 2147483647);
    EXPECT_EQ(mlt_deque_peek_back_int(deque), -7);
    EXPECT_EQ(mlt_deque_pop_back_int(deque), -7);
    EXPECT_EQ(mlt_deque_pop_front_int(deque), 2147483647);

    mlt_deque_push_back_double(deque, -0.1);
    mlt_deque_push_front_double(deque, 1e300);
    EXPECT_EQ(mlt_deque_peek_front_double(deque), 1e300);
    EXPECT_EQ(mlt_deque_peek_back_double(deque), -0.1);
    EXPECT_EQ(mlt_deque_pop_back_double(deque), -0.1);
    EXPECT_EQ(mlt_deque_pop_front_double(deque), 1e300);
}

TEST_F(DequeTest, IndexOperationsCheckTheirRange)
{
    for (int i : {1, 3})
        mlt_deque_push_back(deque, &values[i]);

    struct InsertCase
    {
        int index;
        int value;
        int result;
    } const inserts[] = {{-1, 9, 1}, {3, 9, 1}, {0, 0, 0}, {2, 2, 0}, {4, 4, 0}, {6, 9, 1}};
    for (const InsertCase &c : inserts)
        EXPECT_EQ(mlt_deque_insert_at(deque, &values[c.value], c.index), c.result) << "index " << c.index;
    EXPECT_EQ(contents(), (std::vector<void *>{&values[0], &values[1], &values[2], &values[3], &values[4]}));

    EXPECT_EQ(mlt_deque_peek(deque, -1), nullptr);
    EXPECT_EQ(mlt_deque_peek(deque, 5), nullptr);
    EXPECT_EQ(mlt_deque_remove_at(deque, 5), 1);
    EXPECT_EQ(mlt_deque_remove_at(deque, -1), 1);
    EXPECT_EQ(mlt_deque_remove_at(deque, 2), 0);
    EXPECT_EQ(mlt_deque_remove_at(deque, 0), 0);
    EXPECT_EQ(contents(), (std::vector<void *>{&values[1], &values[3], &values[4]}));
}

TEST_F(DequeTest, SortedInsertGoesBeforeEqualEntries)
{
    int five = 5;
    for (int i : {1, 5, 9})
        mlt_deque_insert(deque, &values[i], compareInts);
    EXPECT_EQ(mlt_deque_insert(deque, &five, compareInts), 0);
    EXPECT_EQ(contents(), (std::vector<void *>{&values[1], &five, &values[5], &values[9]}));

    int ten = 10;
    mlt_deque_insert(deque, &ten, compareInts);
    mlt_deque_insert(deque, &values[0], compareInts);
    EXPECT_EQ(mlt_deque_peek_front(deque), &values[0]);
    EXPECT_EQ(mlt_deque_peek_back(deque), &ten);
    EXPECT_EQ(mlt_deque_count(deque), 6);
    EXPECT_EQ(mlt_deque_insert(deque, &values[2], nullptr), 1);
    EXPECT_EQ(mlt_deque_count(deque), 6);
}

TEST_F(DequeTest, IndexesStayRightAcrossManyEntries)
{
    std::vector<int> items(3000);
    for (int i = 0; i < int(items.size()); ++i) {
        items[i] = i;
        if (i % 2)
            mlt_deque_push_back(deque, &items[i]);
        else
            mlt_deque_push_front(deque, &items[i]);
    }
    const int total = int(items.size());
    ASSERT_EQ(mlt_deque_count(deque), total);
    // Evens descend at the front, odds ascend at the back.
    for (int i = 0; i < total; ++i) {
        const int expected = i < total / 2 ? total - 2 - 2 * i : 2 * (i - total / 2) + 1;
        ASSERT_EQ(*static_cast<int *>(mlt_deque_peek(deque, i)), expected) << "index " << i;
    }
    EXPECT_EQ(mlt_deque_remove_at(deque, total / 2), 0);
    EXPECT_EQ(*static_cast<int *>(mlt_deque_peek(deque, total / 2)), 3);
    EXPECT_EQ(mlt_deque_count(deque), total - 1);
}

} // namespace
