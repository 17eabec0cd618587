// MTWeakReferenceWrapper: a non-owning reference usable as a key.

#include "MTWeakReferenceWrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(WeakReferenceWrapper, RefersToTheObjectWithoutKeepingItAlive)
{
    auto object = std::make_shared<int>(5);
    const MTWeakReferenceWrapper wrapper = MTWeakReferenceWrapper::wrapNonretainedObject(object);
    EXPECT_EQ(object.use_count(), 1);
    EXPECT_EQ(wrapper.get(), object);
    EXPECT_EQ(wrapper.hash(), std::hash<void *>()(object.get()));

    object.reset();
    EXPECT_EQ(wrapper.get(), nullptr);
    EXPECT_EQ(wrapper.hash(), 0u);
}

TEST(WeakReferenceWrapper, EqualityFollowsTheLiveObject)
{
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(1);
    const MTWeakReferenceWrapper a(first);
    const MTWeakReferenceWrapper sameAsA(first);
    const MTWeakReferenceWrapper b(second);
    const MTWeakReferenceWrapper empty;

    EXPECT_TRUE(a.isEqual(&sameAsA));
    EXPECT_EQ(a.hash(), sameAsA.hash());
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&empty));
    EXPECT_FALSE(a.isEqual(nullptr));
    EXPECT_TRUE(empty.isEqual(&empty));

    // Once both objects are gone, both wrappers are empty and equal.
    first.reset();
    second.reset();
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(a.isEqual(&empty));
}

} // namespace
