#include "Observable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using Change = std::pair<int, int>;

class ObservableTest : public ::testing::Test
{
protected:
    Observable<int>::Handle record()
    {
        return m_value.registerListener([this](const int &previous, const int &current) {
            m_changes.push_back({previous, current});
        });
    }

    Observable<int> m_value{0};
    std::vector<Change> m_changes;
};

TEST_F(ObservableTest, OnlyChangesReachTheListenersWithPreviousAndNewValue)
{
    const auto handle = record();
    Observable<int> &result = (m_value = 0);
    EXPECT_EQ(&result, &m_value);
    m_value = 3;
    m_value = 3;
    m_value = 5;
    EXPECT_EQ(m_changes, (std::vector<Change>{{0, 3}, {3, 5}}));
    EXPECT_EQ(static_cast<int>(m_value), 5);
}

TEST(ObservableNanTest, NanNeverEqualsItselfSoEveryAssignmentNotifies)
{
    Observable<double> value(std::numeric_limits<double>::quiet_NaN());
    int calls = 0;
    const auto handle = value.registerListener([&](const double &, const double &) { ++calls; });
    value = std::numeric_limits<double>::quiet_NaN();
    value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(calls, 2);
}

TEST_F(ObservableTest, IdsCountUpAndEmptyCallbacksStoreNothing)
{
    auto first = record();
    auto second = record();
    EXPECT_EQ(first.id(), 1UL);
    EXPECT_EQ(second.id(), 2UL);
    first.cancel();
    auto empty = m_value.registerListener({});
    EXPECT_EQ(empty.id(), std::numeric_limits<unsigned long>::max());
    empty.cancel();
    EXPECT_EQ(record().id(), 3UL);

    m_value = 1;
    // Only the second listener is left; the dropped third one went with its handle.
    EXPECT_EQ(m_changes, (std::vector<Change>{{0, 1}}));
}

TEST_F(ObservableTest, HandlesEndTheirSubscriptionOnceWhereverTheyLive)
{
    auto handle = record();
    auto moved = std::move(handle);
    handle.cancel();
    m_value = 1;
    moved.cancel();
    moved.cancel();
    m_value = 2;
    EXPECT_EQ(m_changes, (std::vector<Change>{{0, 1}}));

    {
        const auto scoped = record();
        m_value = 3;
    }
    m_value = 4;
    EXPECT_EQ(m_changes, (std::vector<Change>{{0, 1}, {2, 3}}));
}

TEST(ObservableLifetimeTest, HandleOfADestroyedObservableDoesNothing)
{
    auto value = std::make_unique<Observable<int>>(0);
    auto handle = value->registerListener([](const int &, const int &) {});
    value.reset();
    handle.cancel();
    EXPECT_NE(handle.id(), 0UL);
}

TEST_F(ObservableTest, AListenerCancelledDuringAPassIsStillCalledInThatPass)
{
    Observable<int>::Handle second;
    int secondCalls = 0;
    std::vector<Observable<int>::Handle> handles;
    // Which listener runs first depends on the hash map, so each cancels the other.
    handles.push_back(m_value.registerListener([&](const int &, const int &) { second.cancel(); }));
    second = m_value.registerListener([&](const int &, const int &) {
        ++secondCalls;
        handles.front().cancel();
    });
    m_value = 1;
    m_value = 2;
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(ObservableTest, AThrowingListenerEndsThePassButTheValueStaysChanged)
{
    const auto thrower
        = m_value.registerListener([](const int &, const int &) { throw std::runtime_error("listener"); });
    EXPECT_THROW(m_value = 7, std::runtime_error);
    EXPECT_EQ(static_cast<int>(m_value), 7);
}

} // namespace
