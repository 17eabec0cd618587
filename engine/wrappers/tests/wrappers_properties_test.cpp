// Mlt::Properties and Mlt::Event: one reference per wrapper, events and waits through the
// wrappers, and the weighted mix of two animated properties.
#include "wrappers/MltEvent.h"
#include "wrappers/MltProperties.h"
#include "wrappers/mlt_properties_mult_data.h"

#include "mlt_events.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

int refs(mlt_properties bag)
{
    return mlt_properties_ref_count(bag);
}

TEST(WrapperPropertiesTest, EachWrapperHoldsOneReferenceAndReleasesIt)
{
    mlt_properties bag = mlt_properties_new();
    {
        Mlt::Properties wrapper(bag);
        EXPECT_EQ(refs(bag), 2);
        {
            Mlt::Properties copy(wrapper);
            EXPECT_EQ(copy.get_properties(), bag);
            EXPECT_EQ(refs(bag), 3);
            Mlt::Properties byPointer(static_cast<void *>(bag));
            EXPECT_EQ(refs(bag), 4);
        }
        EXPECT_EQ(refs(bag), 2);
    }
    EXPECT_EQ(refs(bag), 1);
    mlt_properties_close(bag);

    // A created bag keeps its creation reference as the wrapper's one.
    Mlt::Properties created;
    EXPECT_EQ(created.ref_count(), 1);
}

TEST(WrapperPropertiesTest, HoldingNothingIsInvalidAndSafe)
{
    Mlt::Properties empty(false);
    EXPECT_FALSE(empty.is_valid());
    EXPECT_EQ(empty.get("name"), nullptr);
    EXPECT_NE(empty.set("name", "value"), 0);

    Mlt::Properties wrapsNull(static_cast<mlt_properties>(nullptr));
    EXPECT_FALSE(wrapsNull.is_valid());
    // Copying a wrapper that holds nothing holds nothing either.
    Mlt::Properties copy(wrapsNull);
    EXPECT_FALSE(copy.is_valid());
}

TEST(WrapperPropertiesTest, YamlParsersReturnWrappersOwningTheOnlyReference)
{
    std::unique_ptr<Mlt::Properties> parsed(Mlt::Properties::parse_yaml_string("name: value\n"));
    ASSERT_NE(parsed, nullptr);
    EXPECT_STREQ(parsed->get("name"), "value");
    EXPECT_EQ(parsed->ref_count(), 1);
}

TEST(WrapperPropertiesTest, SaveIntoAMissingFolderFailsAndLoadOfItChangesNothing)
{
    const char *path = "/nonexistent-folder-of-the-wrapper-test/bag.properties";
    Mlt::Properties properties;
    properties.set("kept", "yes");
    EXPECT_EQ(properties.save(path), 1);
    properties.load(path);
    EXPECT_EQ(properties.count(), 1);
    EXPECT_STREQ(properties.get("kept"), "yes");
}

TEST(WrapperPropertiesTest, SaveAndLoadCarryTheValues)
{
    char path[] = "/tmp/wrapper-properties-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    Mlt::Properties saved;
    saved.set("title", "clip");
    saved.set("count", 3);
    ASSERT_EQ(saved.save(path), 0);

    Mlt::Properties loaded;
    loaded.set("other", "kept");
    loaded.load(path);
    EXPECT_STREQ(loaded.get("title"), "clip");
    EXPECT_EQ(loaded.get_int("count"), 3);
    EXPECT_STREQ(loaded.get("other"), "kept");
    std::remove(path);
}

// A bag with the events "test-event" (first argument passed to the listener) and "test-wait".
class WrapperEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mlt_events_init(bag_.get_properties());
        mlt_events_register(bag_.get_properties(), "test-event", passFirstArgument);
        mlt_events_register(bag_.get_properties(), "test-wait", nullptr);
    }

    static void passFirstArgument(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
    {
        reinterpret_cast<void (*)(mlt_properties, void *, void *)>(listener)(owner, service, args[0]);
    }

    // Adds the fired argument (an int) to the counter given as the listener's object.
    static void count(mlt_properties, int *counter, int *amount)
    {
        *counter += amount ? *amount : 1;
    }

    static mlt_listener counting()
    {
        return reinterpret_cast<mlt_listener>(count);
    }

    int fire()
    {
        int one = 1;
        return bag_.fire_event("test-event", &one);
    }

    Mlt::Properties bag_;
};

TEST_F(WrapperEventTest, ListenerReceivesTheFiredArgument)
{
    int counter = 0;
    EXPECT_TRUE(bag_.listen("test-event", &counter, counting()));
    int amount = 5;
    EXPECT_EQ(bag_.fire_event("test-event", &amount), 1);
    EXPECT_EQ(counter, 5);
    EXPECT_FALSE(bag_.listen("no-such-event", &counter, counting()));
}

TEST_F(WrapperEventTest, ConnectionLastsAsLongAsOneEventWrapperHoldsIt)
{
    int counter = 0;
    auto *event = bag_.listen_event("test-event", &counter, counting());
    ASSERT_TRUE(event->is_valid());
    auto *copy = new Mlt::Event(*event);
    Mlt::Properties::delete_event(event);
    fire();
    EXPECT_EQ(counter, 1);
    // The last wrapper's release disconnects the listener.
    Mlt::Properties::delete_event(copy);
    fire();
    EXPECT_EQ(counter, 1);
    Mlt::Properties::delete_event(nullptr);
}

TEST_F(WrapperEventTest, ListenEventWithoutConnectionGivesAnInvalidEvent)
{
    int counter = 0;
    std::unique_ptr<Mlt::Event> event(bag_.listen_event("no-such-event", &counter, counting()));
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->is_valid());
}

TEST_F(WrapperEventTest, EventBlockSkipsItsListenerOnly)
{
    int blocked = 0;
    int other = 0;
    std::unique_ptr<Mlt::Event> event(bag_.listen_event("test-event", &blocked, counting()));
    bag_.listen("test-event", &other, counting());
    event->block();
    fire();
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(other, 1);
    event->unblock();
    fire();
    EXPECT_EQ(blocked, 1);
}

TEST_F(WrapperEventTest, BlockWithoutObjectBlocksTheListenersOfTheBagItself)
{
    // The bag's own listener counts its calls in the bag.
    auto countInBag = [](mlt_properties, mlt_properties bag, int *) {
        mlt_properties_set_int(bag, "own_calls", mlt_properties_get_int(bag, "own_calls") + 1);
    };
    bag_.listen("test-event", bag_.get_properties(),
                reinterpret_cast<mlt_listener>(static_cast<void (*)(mlt_properties, mlt_properties, int *)>(countInBag)));
    int other = 0;
    bag_.listen("test-event", &other, counting());

    bag_.block(nullptr);
    fire();
    EXPECT_EQ(bag_.get_int("own_calls"), 0);
    EXPECT_EQ(other, 1);
    bag_.unblock(nullptr);
    fire();
    EXPECT_EQ(bag_.get_int("own_calls"), 1);
    EXPECT_EQ(other, 2);

    bag_.block(&other);
    fire();
    EXPECT_EQ(bag_.get_int("own_calls"), 2);
    EXPECT_EQ(other, 2);
}

TEST_F(WrapperEventTest, DisconnectEventRemovesTheObjectsListeners)
{
    int counter = 0;
    bag_.listen("test-event", &counter, counting());
    bag_.disconnect_event(&counter);
    fire();
    EXPECT_EQ(counter, 0);
}

TEST_F(WrapperEventTest, WaitForReturnsOnceAnotherThreadFires)
{
    Mlt::Event *wait = bag_.setup_wait_for("test-wait");
    ASSERT_TRUE(wait->is_valid());
    // The wait is set up before the fire, so the fire cannot be missed whichever runs first.
    std::thread firer([this] { bag_.fire_event("test-wait"); });
    bag_.wait_for(wait, true);
    firer.join();
    Mlt::Properties::delete_event(wait);
    // The ended wait left no listener behind.
    EXPECT_EQ(bag_.fire_event("test-wait"), 0);
}

TEST(WrapperMultDataTest, DoubleMixFollowsWeightAndPresence)
{
    struct Case
    {
        const char *name;
        const char *first;  // null: unset
        const char *second; // null: unset
        const char *weight; // null: unset
        double expected;
    } cases[] = {
        {"weight absent gives the second", "10", "20", nullptr, 20},
        {"weight above 1 gives the first", "10", "20", "2.0", 10},
        {"weight below 0 gives the second", "10", "20", "-1", 20},
        {"weight in between mixes", "10", "20", "0.25", 0.25 * 10 + 0.75 * 20},
        {"only the first ignores the weight", "10", nullptr, "0", 10},
        {"only the second ignores the weight", nullptr, "20", "1", 20},
        {"neither gives 0", nullptr, nullptr, "0.5", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mlt::Properties properties;
        if (c.first)
            properties.set("value", c.first);
        if (c.second)
            properties.set("value_base", c.second);
        if (c.weight)
            properties.set("value_weight", c.weight);
        EXPECT_DOUBLE_EQ(properties.anim_get_double_mult_data("value", "value_base", "value_weight", 0, 100),
                         c.expected);
    }
}

TEST(WrapperMultDataTest, AnimatedValuesAreReadAtThePosition)
{
    Mlt::Properties properties;
    properties.set("value", "0=0;100=100");
    properties.set("value_base", "50");
    properties.set("value_weight", "0=0;100=1");
    // At 50: a = 50, b = 50, w = 0.5; at 100: a = 100, w = 1.
    EXPECT_DOUBLE_EQ(properties.anim_get_double_mult_data("value", "value_base", "value_weight", 50, 101), 50);
    EXPECT_DOUBLE_EQ(properties.anim_get_double_mult_data("value", "value_base", "value_weight", 100, 101), 100);
}

TEST(WrapperMultDataTest, RectangleMixesEveryMember)
{
    Mlt::Properties properties;
    properties.set("rect", 0.0, 10.0, 100.0, 200.0, 1.0);
    properties.set("rect_base", 10.0, 30.0, 300.0, 400.0, 0.0);
    properties.set("rect_weight", 0.5);
    const mlt_rect mixed = properties.anim_get_rect_mult_data("rect", "rect_base", "rect_weight", 0, 0);
    EXPECT_DOUBLE_EQ(mixed.x, 5);
    EXPECT_DOUBLE_EQ(mixed.y, 20);
    EXPECT_DOUBLE_EQ(mixed.w, 200);
    EXPECT_DOUBLE_EQ(mixed.h, 300);
    EXPECT_DOUBLE_EQ(mixed.o, 0.5);

    const mlt_rect none = properties.anim_get_rect_mult_data("absent", "absent_base", "rect_weight", 0, 0);
    for (double member : {none.x, none.y, none.w, none.h, none.o})
        EXPECT_EQ(member, 0.0);
}

TEST(WrapperMultDataTest, SecondRectangleIsReadAtItsOwnPosition)
{
    Mlt::Properties properties;
    properties.set("rect_base", "0=0 0 10 10 1;100=100 100 10 10 1");
    mlt_rect result = {};
    mlt_properties_anim_get_rect_mult_data(&result, properties.get_properties(), "rect", "rect_base", nullptr, 0,
                                           100, 101);
    EXPECT_DOUBLE_EQ(result.x, 100);
    EXPECT_DOUBLE_EQ(result.y, 100);
    mlt_properties_anim_get_rect_mult_data(nullptr, properties.get_properties(), "rect", "rect_base", nullptr, 0, 0,
                                           0);
}

} // namespace
