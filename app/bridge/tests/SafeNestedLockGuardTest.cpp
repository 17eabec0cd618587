// The nested drama lock over real engine dramas: nesting on one thread, exclusion between
// threads, independence of two dramas, and an unlock without an entry. A counting stand-in
// shows how often the engine lock itself is taken.
#include "SafeNestedLockGuard.h"

#include "ZKProfile.h"

#include "mlt_service.h"
#include "wrappers/MltDrama.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using DramaGuard = SafeNestedLockGuard<Mlt::Drama>;

struct CountingLock
{
    int locks = 0;
    int unlocks = 0;
    void lock() { ++locks; }
    void unlock() { ++unlocks; }
};

// Whether another thread gets the drama's engine lock within a short wait; the attempt goes on in
// the background until it succeeds, so the future must be waited for.
std::future<void> lockFromAnotherThread(Mlt::Drama &drama)
{
    mlt_service service = drama.get_service();
    return std::async(std::launch::async, [service] {
        mlt_service_lock(service);
        mlt_service_unlock(service);
    });
}

bool blocked(std::future<void> &attempt)
{
    return attempt.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout;
}

bool finishes(std::future<void> &attempt)
{
    return attempt.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

class SafeNestedLockGuardTest : public testing::Test
{
protected:
    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    std::unique_ptr<Mlt::Drama> drama{Mlt::Drama::newDrama(*profile)};
    std::unique_ptr<Mlt::Drama> other{Mlt::Drama::newDrama(*profile)};
};

TEST_F(SafeNestedLockGuardTest, NestedGuardsTakeTheEngineLockOnceAndReleaseItWithTheOutermost)
{
    CountingLock counting;
    auto &map = SafeNestedLockGuard<CountingLock>::getLockMap();
    {
        SafeNestedLockGuard<CountingLock> first(&counting);
        EXPECT_EQ(map.at(&counting), 1);
        {
            SafeNestedLockGuard<CountingLock> second(&counting);
            EXPECT_EQ(map.at(&counting), 2);
            {
                SafeNestedLockGuard<CountingLock> third(&counting);
                EXPECT_EQ(map.at(&counting), 3);
            }
            EXPECT_EQ(map.at(&counting), 2);
        }
        EXPECT_EQ(map.at(&counting), 1);
        EXPECT_EQ(counting.unlocks, 0);
    }
    EXPECT_EQ(map.count(&counting), 0u);
    EXPECT_EQ(counting.locks, 1);
    EXPECT_EQ(counting.unlocks, 1);

    // The same with the drama: a plain mutex, which would deadlock if taken twice.
    std::future<void> attempt;
    {
        DramaGuard outer(drama.get());
        DramaGuard inner(drama.get());
        attempt = lockFromAnotherThread(*drama);
        EXPECT_TRUE(blocked(attempt));
    }
    EXPECT_TRUE(finishes(attempt));
}

TEST_F(SafeNestedLockGuardTest, AnotherThreadWaitsForTheOutermostGuardButNotForAnotherDrama)
{
    std::promise<void> release;
    std::promise<void> held;
    std::thread holder([&] {
        DramaGuard outer(drama.get());
        {
            DramaGuard inner(drama.get());
        }
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    // The inner guard's end did not release the drama.
    auto waiting = std::async(std::launch::async, [&] { DramaGuard guard(drama.get()); });
    EXPECT_TRUE(blocked(waiting));
    // Another drama is free meanwhile.
    auto elsewhere = std::async(std::launch::async, [&] { DramaGuard guard(other.get()); });
    EXPECT_TRUE(finishes(elsewhere));
    release.set_value();
    holder.join();
    EXPECT_TRUE(finishes(waiting));

    // After those threads ended, this thread takes the drama as usual.
    DramaGuard again(drama.get());
    EXPECT_EQ(DramaGuard::getLockMap().at(drama.get()), 1);
}

TEST_F(SafeNestedLockGuardTest, UnlockWithoutEntryChangesNothing)
{
    CountingLock counting;
    SafeNestedLockGuard<CountingLock>::unlockImpl(&counting);
    EXPECT_EQ(counting.unlocks, 0);
    EXPECT_EQ(SafeNestedLockGuard<CountingLock>::getLockMap().count(&counting), 0u);

    // A guard's end on a thread that did not enter leaves the holder's lock as it was.
    DramaGuard held(drama.get());
    std::thread([&] { DramaGuard::unlockImpl(drama.get()); }).join();
    auto attempt = lockFromAnotherThread(*drama);
    EXPECT_TRUE(blocked(attempt));
    DramaGuard::unlockImpl(drama.get());
    EXPECT_TRUE(finishes(attempt));
    EXPECT_EQ(DramaGuard::getLockMap().count(drama.get()), 0u);
}

} // namespace
