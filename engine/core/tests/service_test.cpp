// The service base: inputs, the filter list and its order, the frame pull with filters and
// render-time activation, chain notifications, profiles and per-service caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mlt_cache.h"
#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_image.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

namespace {

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { mlt_factory_init(nullptr); }
    void TearDown() override
    {
        for (mlt_service service : services_)
            mlt_service_close(service);
        for (mlt_filter filter : filters_)
            mlt_filter_close(filter);
        mlt_factory_close();
    }

    // A plain service owned by the fixture.
    mlt_service newService()
    {
        auto service = static_cast<mlt_service>(mlt_zero_alloc(sizeof(struct mlt_service_s)));
        EXPECT_EQ(mlt_service_init(service, nullptr), 0);
        services_.push_back(service);
        return service;
    }

    // A filter owned by the fixture, with a priority and a name to tell it by.
    mlt_filter newFilter(const char *name, int priority = 30000)
    {
        mlt_filter filter = mlt_filter_new();
        EXPECT_NE(filter, nullptr);
        mlt_properties_set(mlt_filter_properties(filter), "name", name);
        mlt_properties_set_int(mlt_filter_properties(filter), "priority", priority);
        filters_.push_back(filter);
        return filter;
    }

    static std::vector<std::string> filterNames(mlt_service service)
    {
        std::vector<std::string> names;
        for (int i = 0; i < mlt_service_filter_count(service); ++i)
            names.emplace_back(mlt_properties_get(mlt_filter_properties(mlt_service_filter(service, i)), "name"));
        return names;
    }

    std::vector<mlt_service> services_;
    std::vector<mlt_filter> filters_;
};

// Counts the fires of "service-changed" on one object.
// Stops listening when it goes, so that services closed after it cannot count into it.
struct ChangeCounter
{
    int count = 0;
    mlt_properties owner = nullptr;
    static void onChanged(mlt_properties, ChangeCounter *self) { ++self->count; }
    void listenTo(mlt_properties bag)
    {
        owner = bag;
        mlt_events_listen(owner, this, "service-changed", reinterpret_cast<mlt_listener>(onChanged));
    }
    ~ChangeCounter()
    {
        if (owner)
            mlt_events_disconnect(owner, this);
    }
};

struct IdentifyCase
{
    const char *type;
    const char *resource;
    mlt_service_type expected;
};

TEST_F(ServiceTest, IdentifiesTheKindFromTypeAndResource)
{
    const IdentifyCase cases[] = {
        {nullptr, nullptr, mlt_service_unknown_type},
        {nullptr, "<tractor>", mlt_service_unknown_type},
        {"something", nullptr, mlt_service_unknown_type},
        {"producer", nullptr, mlt_service_producer_type},
        {"mlt_producer", "clip.mp4", mlt_service_producer_type},
        {"mlt_producer", "<tractor>", mlt_service_tractor_type},
        {"filter", "<playlist>", mlt_service_playlist_type},
        {"mlt_producer", "<multitrack>", mlt_service_multitrack_type},
        {"filter", nullptr, mlt_service_filter_type},
        {"transition", nullptr, mlt_service_transition_type},
        {"consumer", nullptr, mlt_service_consumer_type},
    };
    for (const IdentifyCase &c : cases) {
        mlt_service service = newService();
        mlt_properties_set(mlt_service_properties(service), "mlt_type", c.type);
        mlt_properties_set(mlt_service_properties(service), "resource", c.resource);
        EXPECT_EQ(mlt_service_identify(service), c.expected)
            << (c.type ? c.type : "(none)") << " " << (c.resource ? c.resource : "(none)");
    }
    EXPECT_EQ(mlt_service_identify(nullptr), mlt_service_invalid_type);
}

TEST_F(ServiceTest, ConnectingFillsSlotsAndRefusesDuplicates)
{
    mlt_service service = newService();
    mlt_service a = newService();
    mlt_service b = newService();

    EXPECT_EQ(mlt_service_connect_producer(service, a, -1), 0);
    EXPECT_EQ(mlt_service_get_producer(service), a);
    EXPECT_EQ(mlt_service_consumer(a), service);
    EXPECT_EQ(mlt_service_connect_producer(service, a, 3), 3);
    EXPECT_EQ(mlt_service_connect_producer(service, b, -2), -1);

    // Slots up to 5 are made empty; the last slot is the producer.
    EXPECT_EQ(mlt_service_connect_producer(service, b, 5), 0);
    EXPECT_EQ(mlt_service_producer(service), b);
    EXPECT_EQ(mlt_service_disconnect_producer(service, 3), -1); // empty slot
    EXPECT_EQ(mlt_service_disconnect_producer(service, 6), -1); // past the end

    // Replacing the occupant of slot 0 lets go of it.
    mlt_service c = newService();
    EXPECT_EQ(mlt_properties_ref_count(mlt_service_properties(a)), 2);
    EXPECT_EQ(mlt_service_connect_producer(service, c, 0), 0);
    EXPECT_EQ(mlt_properties_ref_count(mlt_service_properties(a)), 1);
    EXPECT_EQ(mlt_service_consumer(a), nullptr);
    EXPECT_EQ(mlt_service_get_producer(service), c);
}

TEST_F(ServiceTest, EmptyServiceHasNoInputs)
{
    mlt_service service = newService();
    mlt_service a = newService();
    EXPECT_EQ(mlt_service_connect_producer(service, a, 5), 0);
    EXPECT_EQ(mlt_service_get_producer(service), nullptr);
    EXPECT_EQ(mlt_service_disconnect_all_producer(service), 0);
    EXPECT_EQ(mlt_service_producer(service), nullptr);
    EXPECT_EQ(mlt_service_consumer(a), nullptr);
    EXPECT_EQ(mlt_service_connect_producer(nullptr, a, 0), -1);
    EXPECT_EQ(mlt_service_producer(nullptr), nullptr);
}

TEST_F(ServiceTest, InsertingAndDisconnectingShiftLaterInputs)
{
    mlt_service service = newService();
    mlt_service a = newService(), b = newService(), c = newService();
    ASSERT_EQ(mlt_service_connect_producer(service, a, 0), 0);
    ASSERT_EQ(mlt_service_connect_producer(service, c, 1), 0);
    EXPECT_EQ(mlt_service_insert_producer(service, b, 1), 0); // a b c
    EXPECT_EQ(mlt_service_insert_producer(service, b, 0), 3);
    EXPECT_EQ(mlt_service_insert_producer(service, b, -2), -1);
    EXPECT_EQ(mlt_service_consumer(b), service);

    EXPECT_EQ(mlt_service_disconnect_producer(service, 1), 0); // a c
    EXPECT_EQ(mlt_service_consumer(b), nullptr);
    EXPECT_EQ(mlt_properties_ref_count(mlt_service_properties(b)), 1);
    EXPECT_EQ(mlt_service_get_producer(service), a);
    EXPECT_EQ(mlt_service_producer(service), c);
    EXPECT_EQ(mlt_service_disconnect_producer(service, 2), -1);

    // At or past the end an insert connects.
    mlt_service d = newService();
    EXPECT_EQ(mlt_service_insert_producer(service, d, 4), 0);
    EXPECT_EQ(mlt_service_producer(service), d);
}

TEST_F(ServiceTest, ServiceWithoutFrameFunctionDeliversAnEmptyFrame)
{
    mlt_service service = newService();
    service->get_frame = nullptr;
    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(service, &frame, 0), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_deque_count(mlt_frame_service_stack(frame)), 0);
    mlt_frame_close(frame);

    frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(nullptr, &frame, 0), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(mlt_frame_is_test_card(frame));
    mlt_frame_close(frame);
}

struct OrderCase
{
    int policy;
    std::vector<std::string> expected;
};

class FilterOrderTest : public ServiceTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(FilterOrderTest, AttachOrdersByPriorityOnlyUnderThePolicy)
{
    mlt_service service = newService();
    mlt_properties_set_int(mlt_service_properties(service), "filter_policy", GetParam().policy);
    EXPECT_EQ(mlt_service_attach(service, newFilter("late-a", 30000)), 0);
    EXPECT_EQ(mlt_service_attach(service, newFilter("p10", 10)), 0);
    EXPECT_EQ(mlt_service_attach(service, newFilter("late-b", 30000)), 0);
    EXPECT_EQ(mlt_service_attach(service, newFilter("p20", 20)), 0);
    EXPECT_EQ(filterNames(service), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Policies, FilterOrderTest,
                         ::testing::Values(OrderCase{1, {"p10", "p20", "late-a", "late-b"}},
                                           OrderCase{0, {"late-a", "p10", "late-b", "p20"}}));

TEST_F(ServiceTest, AttachRefusesNullAndRepeats)
{
    mlt_service service = newService();
    mlt_filter filter = newFilter("f");
    EXPECT_EQ(mlt_service_attach(nullptr, filter), 1);
    EXPECT_EQ(mlt_service_attach(service, nullptr), 1);
    EXPECT_EQ(mlt_service_attach(service, filter), 0);
    EXPECT_EQ(mlt_service_attach(service, filter), 1);
    EXPECT_EQ(mlt_service_filter_count(service), 1);
    EXPECT_EQ(mlt_service_filter_count(nullptr), -1);
    EXPECT_EQ(mlt_properties_get_data(mlt_filter_properties(filter), "service", nullptr), service);
    EXPECT_EQ(mlt_properties_ref_count(mlt_filter_properties(filter)), 2);
}

TEST_F(ServiceTest, InsertFilterClampsItsIndexAndIsRefusedUnderThePolicy)
{
    mlt_service service = newService();
    EXPECT_EQ(mlt_service_insert_filter(service, newFilter("b"), 0), 0);
    EXPECT_EQ(mlt_service_insert_filter(service, newFilter("a"), -5), 0);
    EXPECT_EQ(mlt_service_insert_filter(service, newFilter("c"), 99), 0);
    EXPECT_EQ(filterNames(service), (std::vector<std::string>{"a", "b", "c"}));

    mlt_properties_set_int(mlt_service_properties(service), "filter_policy", 1);
    EXPECT_EQ(mlt_service_insert_filter(service, newFilter("d", 1), 0), 3);
    EXPECT_EQ(filterNames(service), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ServiceTest, MoveFilterShiftsTheOnesBetweenAndRefusesNoOps)
{
    mlt_service service = newService();
    ChangeCounter changes;
    changes.listenTo(mlt_service_properties(service));
    mlt_service_attach(service, newFilter("a"));
    changes.count = 0;
    EXPECT_EQ(mlt_service_move_filter(service, 0, 1), -1); // one filter
    mlt_service_attach(service, newFilter("b"));
    mlt_service_attach(service, newFilter("c"));
    changes.count = 0;
    EXPECT_EQ(mlt_service_move_filter(service, 7, 9), -1); // both clamp to 2
    EXPECT_EQ(changes.count, 0);

    EXPECT_EQ(mlt_service_move_filter(service, 0, 2), 0);
    EXPECT_EQ(filterNames(service), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(mlt_service_move_filter(service, 5, -3), 0);
    EXPECT_EQ(filterNames(service), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(mlt_service_move_filter(nullptr, 0, 1), -1);
}

TEST_F(ServiceTest, DetachLetsGoOfTheFilterAndItsListeners)
{
    mlt_service service = newService();
    mlt_filter attached = newFilter("a");
    mlt_filter stranger = newFilter("s");
    mlt_service_attach(service, attached);
    ChangeCounter changes;
    changes.listenTo(mlt_service_properties(service));

    EXPECT_EQ(mlt_service_detach(service, stranger), 0);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(mlt_service_detach(nullptr, attached), 1);

    // While attached, the filter's changes are the service's changes.
    mlt_events_fire(mlt_filter_properties(attached), "service-changed", nullptr);
    EXPECT_EQ(changes.count, 1);

    EXPECT_EQ(mlt_service_detach(service, attached), 0);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(mlt_service_filter_count(service), 0);
    EXPECT_EQ(mlt_properties_ref_count(mlt_filter_properties(attached)), 1);
    EXPECT_EQ(mlt_properties_get_data(mlt_filter_properties(attached), "service", nullptr), nullptr);
    mlt_events_fire(mlt_filter_properties(attached), "service-changed", nullptr);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(ServiceTest, FilterPropertyChangesReachTheServiceWithTheirName)
{
    mlt_service service = newService();
    mlt_filter filter = newFilter("f");
    mlt_service_attach(service, filter);
    struct Names
    {
        std::vector<std::string> seen;
        static void onChanged(mlt_properties, Names *self, const char *name) { self->seen.emplace_back(name); }
    } names;
    mlt_events_listen(mlt_service_properties(service), &names, "property-changed",
                      reinterpret_cast<mlt_listener>(Names::onChanged));
    mlt_properties_set_int(mlt_filter_properties(filter), "strength", 3);
    EXPECT_EQ(names.seen, (std::vector<std::string>{"strength"}));
}

TEST_F(ServiceTest, LookupsByPriorityAndDeployTag)
{
    mlt_service service = newService();
    mlt_properties_set_int(mlt_service_properties(service), "filter_policy", 1);
    mlt_filter p10 = newFilter("p10", 10);
    mlt_filter p30 = newFilter("p30", 30);
    mlt_properties_set_int(mlt_filter_properties(p30), "deploy", 315);
    mlt_service_attach(service, p30);
    mlt_service_attach(service, p10);
    EXPECT_EQ(mlt_service_priority_filter(service, 30), p30);
    EXPECT_EQ(mlt_service_priority_filter(service, 20), nullptr); // 30 comes first
    EXPECT_EQ(mlt_service_priority_filter(service, 40), nullptr);
    EXPECT_EQ(mlt_service_deploy_filter(service, 315), p30);
    EXPECT_EQ(mlt_service_deploy_filter(service, 300), nullptr);
    EXPECT_EQ(mlt_service_filter(service, 0), p10);
    EXPECT_EQ(mlt_service_filter(service, 2), nullptr);
    EXPECT_EQ(mlt_service_filter(service, -1), nullptr);
}

// The pull and render of frames through services with filters. Services of this fixture
// deliver frames at the position stored in their "next_position" and push an image function
// that logs the service's "name"; filters log their "name" when they process and when their
// image function runs, and count the purges they receive.
class FramePullTest : public ServiceTest
{
protected:
    static std::vector<std::string> &log()
    {
        static std::vector<std::string> entries;
        return entries;
    }

    static int imageFunction(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height,
                             int writable)
    {
        auto properties = static_cast<mlt_properties>(mlt_frame_pop_service(frame));
        log().push_back(std::string("render ") + mlt_properties_get(properties, "name"));
        return mlt_frame_get_image(frame, image, format, width, height, writable);
    }

    static int sourceGetFrame(mlt_service self, mlt_frame *frame, int index)
    {
        mlt_properties properties = mlt_service_properties(self);
        if (mlt_properties_get_int(properties, "fail"))
            return 1;
        *frame = mlt_frame_init(self);
        mlt_frame_set_position(*frame, mlt_properties_get_position(properties, "next_position"));
        mlt_frame_push_service(*frame, properties);
        mlt_frame_push_get_image(*frame, imageFunction);
        return 0;
    }

    static mlt_frame filterProcess(mlt_filter filter, mlt_frame frame)
    {
        mlt_properties properties = mlt_filter_properties(filter);
        log().push_back(std::string("process ") + mlt_properties_get(properties, "name"));
        mlt_frame_push_service(frame, properties);
        mlt_frame_push_get_image(frame, imageFunction);
        return frame;
    }

    static void filterNotify(mlt_filter filter, mlt_service_event event, void *value, void *)
    {
        if (event != mlt_service_purge_event)
            return;
        mlt_properties properties = mlt_filter_properties(filter);
        mlt_properties_set_int(properties, "purges", mlt_properties_get_int(properties, "purges") + 1);
        mlt_properties_set_int(properties, "purge_value", *static_cast<int *>(value));
    }

    void SetUp() override
    {
        ServiceTest::SetUp();
        log().clear();
    }

    mlt_service newSource(const char *name)
    {
        mlt_service service = newService();
        mlt_properties_set(mlt_service_properties(service), "name", name);
        service->get_frame = sourceGetFrame;
        return service;
    }

    mlt_filter newWorkingFilter(const char *name, mlt_position in = 0, mlt_position out = 0)
    {
        mlt_filter filter = newFilter(name);
        filter->process = filterProcess;
        filter->chain_notify = filterNotify;
        mlt_filter_set_in_and_out(filter, in, out);
        return filter;
    }

    // Pulls a frame at the position and renders it; returns the log of the pull and render.
    std::vector<std::string> pullAndRender(mlt_service service, mlt_position position, mlt_service source = nullptr)
    {
        mlt_properties_set_position(mlt_service_properties(source ? source : service), "next_position", position);
        log().clear();
        mlt_frame frame = nullptr;
        EXPECT_EQ(mlt_service_get_frame(service, &frame, 0), 0);
        render(frame);
        mlt_frame_close(frame);
        return log();
    }

    static void render(mlt_frame frame)
    {
        uint8_t *image = nullptr;
        mlt_image_format format = mlt_image_rgb24;
        int width = 4, height = 2;
        EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    }

    static int purges(mlt_filter filter) { return mlt_properties_get_int(mlt_filter_properties(filter), "purges"); }
    static int active(mlt_filter filter) { return mlt_properties_get_int(mlt_filter_properties(filter), "_active"); }
};

struct RangeCase
{
    mlt_position in, out;
    std::vector<mlt_position> applied, skipped;
};

TEST_F(FramePullTest, FiltersApplyWithinTheirRangeOnly)
{
    const RangeCase cases[] = {
        {0, 0, {0, 99, 100000}, {}},
        {100, 0, {100, 150, 100000}, {0, 99}},
        {100, 200, {100, 150, 200}, {0, 99, 201}},
    };
    for (const RangeCase &c : cases) {
        mlt_service source = newSource("source");
        mlt_service_attach(source, newWorkingFilter("f", c.in, c.out));
        const std::vector<std::string> withFilter = {"process f", "render f", "render source"};
        const std::vector<std::string> without = {"render source"};
        for (mlt_position position : c.applied)
            EXPECT_EQ(pullAndRender(source, position), withFilter) << c.in << "-" << c.out << " at " << position;
        for (mlt_position position : c.skipped)
            EXPECT_EQ(pullAndRender(source, position), without) << c.in << "-" << c.out << " at " << position;
    }
}

TEST_F(FramePullTest, FrameCarriesTheWindowOfTheFilterOrElseOfTheService)
{
    mlt_service source = newSource("source");
    mlt_properties_set_position(mlt_service_properties(source), "in", 10);
    mlt_properties_set_position(mlt_service_properties(source), "out", 500);
    mlt_filter filter = newWorkingFilter("f", 100, 0);
    mlt_service_attach(source, filter);

    struct Window
    {
        mlt_position in = -1, out = -1;
        static mlt_frame record(mlt_filter filter, mlt_frame frame)
        {
            auto self = static_cast<Window *>(filter->child);
            self->in = mlt_properties_get_position(mlt_frame_properties(frame), "in");
            self->out = mlt_properties_get_position(mlt_frame_properties(frame), "out");
            return frame;
        }
    } seen;
    filter->child = &seen;
    filter->process = Window::record;

    mlt_properties_set_position(mlt_service_properties(source), "next_position", 150);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(source, &frame, 0);
    EXPECT_EQ(seen.in, 100);
    EXPECT_EQ(seen.out, 500);
    mlt_frame_close(frame);
}

TEST_F(FramePullTest, DisabledAndPrivateFiltersAreLeftOut)
{
    mlt_service source = newSource("source");
    mlt_filter filter = newWorkingFilter("f");
    mlt_service_attach(source, filter);
    mlt_properties_set_int(mlt_filter_properties(filter), "disable", 1);
    EXPECT_EQ(pullAndRender(source, 0), (std::vector<std::string>{"render source"}));

    mlt_properties_set_int(mlt_filter_properties(filter), "disable", 0);
    mlt_properties_set_int(mlt_service_properties(source), "_filter_private", 1);
    EXPECT_EQ(pullAndRender(source, 0), (std::vector<std::string>{"render source"}));
    EXPECT_EQ(active(filter), 0); // activation is skipped too

    // Only a direct application at depth 0 still runs private filters.
    mlt_frame frame = mlt_frame_init(nullptr);
    log().clear();
    mlt_service_apply_filters(source, frame, 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"process f"}));
    mlt_frame_close(frame);
}

// A consumer C with filter G pulls through its default frame function from a producer P with
// filter F: the work runs outside in, the source picture first made at the bottom.
TEST_F(FramePullTest, NestedPullRendersOutsideIn)
{
    mlt_service producer = newSource("P");
    mlt_filter f = newWorkingFilter("F");
    mlt_service_attach(producer, f);
    mlt_service consumer = newService();
    mlt_filter g = newWorkingFilter("G");
    mlt_service_attach(consumer, g);
    mlt_service_connect_producer(consumer, producer, 0);

    EXPECT_EQ(pullAndRender(consumer, 40, producer),
              (std::vector<std::string>{"process F", "process G", "render G", "render F", "render P"}));
    EXPECT_EQ(active(f), 1);
    EXPECT_EQ(active(g), 1);
}

TEST_F(FramePullTest, FilterIsPurgedOnceWhenThePlayHeadLeavesItsRange)
{
    mlt_service source = newSource("source");
    mlt_filter filter = newWorkingFilter("f", 100, 200);
    mlt_service_attach(source, filter);

    pullAndRender(source, 50);
    EXPECT_EQ(active(filter), 0);
    EXPECT_EQ(purges(filter), 0); // never active, nothing to release

    pullAndRender(source, 150);
    EXPECT_EQ(active(filter), 1);
    pullAndRender(source, 250);
    EXPECT_EQ(active(filter), 0);
    EXPECT_EQ(purges(filter), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filter), "purge_value"), 1);
    pullAndRender(source, 300);
    EXPECT_EQ(purges(filter), 1);

    pullAndRender(source, 200);
    EXPECT_EQ(active(filter), 1);
    // Disabling counts as leaving.
    mlt_properties_set_int(mlt_filter_properties(filter), "disable", 1);
    pullAndRender(source, 150);
    EXPECT_EQ(purges(filter), 2);
    EXPECT_EQ(active(filter), 0);
}

TEST_F(FramePullTest, FailedPullStillDeliversAFrameWithoutFilters)
{
    mlt_service source = newSource("source");
    mlt_properties_set_int(mlt_service_properties(source), "fail", 1);
    mlt_filter filter = newWorkingFilter("f");
    mlt_service_attach(source, filter);
    log().clear();
    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(source, &frame, 0), 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_deque_count(mlt_frame_service_stack(frame)), 0);
    render(frame);
    EXPECT_TRUE(log().empty());
    mlt_frame_close(frame);
}

TEST_F(FramePullTest, DeliveredFrameKeepsItsServiceAlive)
{
    mlt_service source = newSource("source");
    mlt_frame frame = nullptr;
    mlt_service_get_frame(source, &frame, 0);
    EXPECT_EQ(mlt_deque_peek_back(mlt_frame_service_stack(frame)), source);
    services_.erase(std::find(services_.begin(), services_.end(), source));
    mlt_service_close(source);
    // Rendering still reaches the service; the frame lets go of it when it is closed.
    log().clear();
    render(frame);
    EXPECT_EQ(log(), (std::vector<std::string>{"render source"}));
    mlt_frame_close(frame);
}

TEST_F(FramePullTest, PostprocRunsAfterTheFilters)
{
    mlt_service source = newSource("source");
    mlt_service_attach(source, newWorkingFilter("f"));
    source->postproc = [](mlt_service, mlt_frame) { log().push_back("postproc"); };
    log().clear();
    mlt_frame frame = nullptr;
    mlt_service_get_frame(source, &frame, 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"process f", "postproc"}));
    mlt_frame_close(frame);
}

TEST_F(FramePullTest, ChainNotificationReachesTheServiceThenItsFilters)
{
    mlt_service source = newSource("source");
    mlt_filter filter = newWorkingFilter("f");
    mlt_service_attach(source, filter);
    source->chain_notify = [](mlt_service, mlt_service_event event, void *value, void *) {
        log().push_back(event == mlt_service_yield_event ? "yield " + std::to_string(*static_cast<int *>(value))
                                                         : "other");
    };
    filter->chain_notify = [](mlt_filter, mlt_service_event event, void *, void *) {
        log().push_back(event == mlt_service_yield_event ? "filter yield" : "filter other");
    };
    log().clear();
    int value = 0;
    mlt_service_chain_notify(source, mlt_service_yield_event, &value, nullptr);
    mlt_service_chain_notify(nullptr, mlt_service_yield_event, &value, nullptr);
    EXPECT_EQ(log(), (std::vector<std::string>{"yield 0", "filter yield"}));
    EXPECT_NE(mlt_service_purge_event, mlt_service_reset_event);
}

// A producer that makes frames at its current position and advances like a real one.
int producerGetFrame(mlt_producer producer, mlt_frame *frame, int)
{
    *frame = mlt_frame_init(mlt_producer_service(producer));
    mlt_frame_set_position(*frame, mlt_producer_position(producer));
    mlt_producer_prepare_next(producer);
    return 0;
}

TEST_F(ServiceTest, NeighbourFramesAreOneFrameDurationAwayAndLeaveThePositionAlone)
{
    mlt_profile profile = mlt_profile_new();
    mlt_producer producer = mlt_producer_new(profile);
    ASSERT_NE(producer, nullptr);
    producer->get_frame = producerGetFrame;
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_int(properties, "_need_previous_next", 1);
    mlt_producer_seek(producer, 5000);

    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(mlt_producer_service(producer), &frame, 0), 0);
    const mlt_position step = profile->frame_rate_den;
    const mlt_position after = mlt_producer_position(producer);
    auto previous = static_cast<mlt_frame>(mlt_properties_get_data(mlt_frame_properties(frame), "previous frame", nullptr));
    auto next = static_cast<mlt_frame>(mlt_properties_get_data(mlt_frame_properties(frame), "next frame", nullptr));
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(mlt_frame_get_position(frame), 5000);
    EXPECT_EQ(mlt_frame_get_position(previous), 5000 - step);
    EXPECT_EQ(mlt_frame_get_position(next), 5000 + step);
    EXPECT_EQ(after, 5000 + mlt_producer_get_speed(producer));
    mlt_frame_close(frame);
    mlt_producer_close(producer);
    mlt_profile_close(profile);
}

TEST_F(ServiceTest, ProfileIsSharedByReference)
{
    mlt_service service = newService();
    mlt_profile profile = mlt_profile_new();
    profile->width = 320;
    profile->height = 240;
    mlt_service_set_profile(service, profile);
    mlt_service_set_profile(service, profile); // again: still one reference held
    EXPECT_EQ(mlt_properties_ref_count(mlt_profile_properties(profile)), 2);
    EXPECT_EQ(mlt_service_profile(service), profile);
    EXPECT_EQ(mlt_service_profile(nullptr), nullptr);

    mlt_frame frame = mlt_frame_init(service);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "width"), 320);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "height"), 240);
    mlt_frame_close(frame);
    mlt_profile_close(profile);
}

TEST_F(ServiceTest, CacheEntriesArePerServiceAndPurgedTogether)
{
    mlt_service a = newService();
    mlt_service b = newService();
    static int released;
    released = 0;
    auto release = [](void *) { ++released; };
    static int data1, data2, data3;

    mlt_service_cache_set_size(a, "pictures", 8);
    EXPECT_EQ(mlt_service_cache_get_size(b, "pictures"), 8); // the cache is shared by name
    mlt_service_cache_put(a, "pictures", &data1, 0, release);
    mlt_service_cache_put(b, "pictures", &data2, 0, release);
    mlt_service_cache_put(a, "sounds", &data3, 0, release);

    mlt_cache_item item = mlt_service_cache_get(a, "pictures");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(mlt_cache_item_data(item, nullptr), &data1);
    mlt_cache_item_close(item);

    mlt_service_cache_purge(a);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(mlt_service_cache_get(a, "pictures"), nullptr);
    EXPECT_EQ(mlt_service_cache_get(a, "sounds"), nullptr);
    item = mlt_service_cache_get(b, "pictures");
    EXPECT_NE(item, nullptr);
    mlt_cache_item_close(item);
}

} // namespace
