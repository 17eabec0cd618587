#include <gtest/gtest.h>

#include "mlt_events.h"
#include "mlt_properties.h"

#include <cerrno>
#include <ctime>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// A listener's own object: what it was called with, and what it does when called.
struct Listener
{
    std::string label;
    std::vector<std::string> *calls = nullptr;
    std::vector<void *> arguments;
    std::function<void(Listener &)> onCall;
    mlt_event event = nullptr;
};

void plainListener(mlt_properties owner, Listener *self, void *nothing)
{
    self->calls->push_back(self->label);
    if (self->onCall)
        self->onCall(*self);
}

mlt_listener asListener(void (*function)(mlt_properties, Listener *, void *))
{
    return reinterpret_cast<mlt_listener>(function);
}

// Hands the whole argument array to the listener.
void arrayTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    auto self = reinterpret_cast<Listener *>(service);
    for (void **arg = args; *arg; ++arg)
        self->arguments.push_back(*arg);
    reinterpret_cast<void (*)(mlt_properties, Listener *, void *)>(listener)(owner, self, nullptr);
}

class Events : public ::testing::Test
{
protected:
    void SetUp() override
    {
        object = mlt_properties_new();
        mlt_events_init(object);
        mlt_events_register(object, "ping", nullptr);
        mlt_events_register(object, "args", arrayTransmitter);
    }
    void TearDown() override { mlt_properties_close(object); }

    Listener listener(const std::string &label)
    {
        Listener made;
        made.label = label;
        made.calls = &calls;
        return made;
    }

    mlt_event listen(Listener &who, const char *id = "ping")
    {
        who.event = mlt_events_listen(object, &who, id, asListener(plainListener));
        return who.event;
    }

    int fire(const char *id = "ping") { return mlt_events_fire(object, id, nullptr); }

    mlt_properties object = nullptr;
    std::vector<std::string> calls;
};

TEST_F(Events, UnregisteredEventsCallNobody)
{
    Listener a = listener("a");
    EXPECT_EQ(mlt_events_listen(object, &a, "never", asListener(plainListener)), nullptr);
    EXPECT_EQ(fire("never"), 0);

    mlt_properties plain = mlt_properties_new();
    EXPECT_EQ(mlt_events_register(plain, "ping", nullptr), 1);
    EXPECT_EQ(mlt_events_listen(plain, &a, "ping", asListener(plainListener)), nullptr);
    EXPECT_EQ(mlt_events_fire(plain, "ping", nullptr), 0);
    mlt_properties_close(plain);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Events, ListeningTwiceGivesTheSameRecordAndOneCall)
{
    Listener a = listener("a");
    mlt_event first = listen(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(listen(a), first);
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(Events, ReRegisteringKeepsListeners)
{
    Listener a = listener("a");
    listen(a);
    mlt_events_register(object, "ping", nullptr);
    EXPECT_EQ(fire(), 1);
}

TEST_F(Events, EachBlockNeedsItsOwnUnblock)
{
    Listener a = listener("a");
    Listener b = listener("b");
    mlt_event ping = listen(a);
    listen(b);
    listen(a, "args");

    mlt_events_block(object, &a);
    mlt_event_block(ping);
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(mlt_events_fire(object, "args", nullptr), 0) << "blocked in every event of the object";
    mlt_events_unblock(object, &a);
    EXPECT_EQ(fire(), 1);
    mlt_event_unblock(ping);
    EXPECT_EQ(fire(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "b", "a", "b"}));
}

TEST_F(Events, DisconnectFreesTheSlotForTheNextListener)
{
    Listener a = listener("a");
    Listener b = listener("b");
    Listener c = listener("c");
    listen(a);
    listen(b);
    mlt_events_disconnect(object, &a);
    EXPECT_EQ(fire(), 1);
    listen(c);
    calls.clear();
    EXPECT_EQ(fire(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b"})) << "c took a's slot, before b";
}

TEST_F(Events, ListenerAddedDuringAFireIsCalledInThatFire)
{
    Listener late = listener("late");
    Listener adder = listener("adder");
    adder.onCall = [&](Listener &) { listen(late); };
    listen(adder);
    EXPECT_EQ(fire(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(Events, ArgumentsReachTheTransmitterUpToNine)
{
    Listener a = listener("a");
    listen(a, "args");
    int values[10];
    EXPECT_EQ(mlt_events_fire(object, "args", &values[0], &values[1], &values[2], nullptr), 1);
    EXPECT_EQ(a.arguments, (std::vector<void *>{&values[0], &values[1], &values[2]}));

    a.arguments.clear();
    mlt_events_fire(object, "args", &values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                    &values[6], &values[7], &values[8], nullptr);
    EXPECT_EQ(a.arguments.size(), 9u);
}

TEST_F(Events, HostHandleClosedDisconnectsTheListener)
{
    Listener a = listener("a");
    listen(a);
    mlt_event_inc_ref(a.event);
    mlt_event_close(a.event);
    EXPECT_EQ(fire(), 0);
    mlt_event_block(a.event); // a disconnected record that the list still holds ignores blocks
    Listener b = listener("b");
    listen(b); // reuses the slot, releasing the disconnected record
    EXPECT_EQ(fire(), 1);
}

// Listeners that end their own connection while they run: the record must stay valid for the
// rest of the call and the fire must go on with the remaining listeners.
TEST_F(Events, ListenerThatDisconnectsItselfDuringTheFire)
{
    Listener a = listener("a");
    Listener b = listener("b");
    a.onCall = [&](Listener &self) {
        mlt_events_disconnect(object, &self);
        mlt_event_block(self.event); // the record outlives its own call
        self.calls->push_back("after disconnect " + self.label);
    };
    listen(a);
    listen(b);
    EXPECT_EQ(fire(), 2);
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "after disconnect a", "b", "b"}));
}

TEST_F(Events, ListenerWhoseHandleIsClosedDuringTheFire)
{
    Listener a = listener("a");
    listen(a);
    mlt_event_inc_ref(a.event);
    a.onCall = [](Listener &self) {
        mlt_event_close(self.event);
        mlt_event_block(self.event); // still a valid record while it runs
    };
    EXPECT_EQ(fire(), 1);
    EXPECT_EQ(fire(), 0);
}

TEST_F(Events, ListenerThatClosesTheFiringObject)
{
    mlt_properties doomed = mlt_properties_new();
    mlt_events_init(doomed);
    mlt_events_register(doomed, "ping", nullptr);
    Listener closer = listener("closer");
    Listener after = listener("after");
    closer.onCall = [&](Listener &) { mlt_properties_close(doomed); };
    mlt_events_listen(doomed, &closer, "ping", asListener(plainListener));
    mlt_events_listen(doomed, &after, "ping", asListener(plainListener));
    EXPECT_EQ(mlt_events_fire(doomed, "ping", nullptr), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"closer"}));
}

TEST_F(Events, WaitForReturnsOnceTheEventFires)
{
    mlt_event waiter = mlt_events_setup_wait_for(object, "ping");
    ASSERT_NE(waiter, nullptr);
    std::thread firing([this] { fire(); });
    mlt_events_wait_for(object, waiter);
    mlt_events_close_wait_for(object, waiter);
    firing.join();
    EXPECT_EQ(fire(), 0) << "the waiting listener is gone";
}

TEST_F(Events, ClosingAWaitWhileAFireIsInsideItsListener)
{
    // The fire reaches the wait's listener while the waiter still holds the pair's mutex;
    // closing the wait then must not free the mutex under the blocked fire.
    for (int round = 0; round < 20; ++round) {
        std::promise<void> entered;
        Listener first = listener("first");
        first.onCall = [&](Listener &) { entered.set_value(); };
        listen(first);
        mlt_event waiter = mlt_events_setup_wait_for(object, "ping");
        ASSERT_NE(waiter, nullptr);
        std::thread firing([this] { fire(); });
        entered.get_future().wait();
        mlt_events_close_wait_for(object, waiter);
        firing.join();
        mlt_events_disconnect(object, &first);
    }
}

TEST_F(Events, TimedWaitReportsTheTimeout)
{
    mlt_event waiter = mlt_events_setup_wait_for(object, "ping");
    ASSERT_NE(waiter, nullptr);
    timespec past{};
    clock_gettime(CLOCK_REALTIME, &past);
    past.tv_sec -= 1;
    EXPECT_EQ(mlt_events_timedwait_for(object, waiter, &past), ETIMEDOUT);
    mlt_events_close_wait_for(object, waiter);
}

TEST(EventRecords, NullRecordsAreIgnored)
{
    mlt_event_inc_ref(nullptr);
    mlt_event_block(nullptr);
    mlt_event_unblock(nullptr);
    mlt_event_close(nullptr);
    EXPECT_EQ(mlt_events_fire(nullptr, "ping", nullptr), 0);
    EXPECT_EQ(mlt_events_listen(nullptr, nullptr, "ping", nullptr), nullptr);
}

} // namespace
