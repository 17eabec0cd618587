// The field: planting filters and transitions on top of the stack, taking them out from the top,
// the middle and under a transition, replacing transitions, and printing the stack.
#include "mlt_events.h"
#include "mlt_field.h"
#include "mlt_filter.h"
#include "mlt_tractor.h"
#include "mlt_transition.h"
#include "stamp_producer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void countChange(mlt_properties, int *changes)
{
    ++*changes;
}

mlt_frame passThrough(mlt_filter, mlt_frame frame)
{
    return frame;
}

mlt_filter makeFilter()
{
    mlt_filter filter = mlt_filter_new();
    filter->process = passThrough;
    mlt_properties_set(mlt_filter_properties(filter), "mlt_type", "filter"); // as the factory does
    return filter;
}

mlt_transition makeTransition()
{
    mlt_transition transition = mlt_transition_new();
    mlt_properties_set_int(mlt_transition_properties(transition), "_transition_type", 1);
    mlt_properties_set(mlt_transition_properties(transition), "mlt_type", "transition");
    return transition;
}

// A tractor of three tracks (ids 1, 2, 3) with its field, and every planted service kept by
// the fixture until the end.
class Field : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tractor = mlt_tractor_new();
        field = mlt_tractor_field(tractor);
        for (int id = 1; id <= 3; ++id) {
            tracks.push_back(stamp::make(id, 5000));
            mlt_tractor_set_track(tractor, stamp::producer(tracks.back()), id - 1);
        }
        mlt_events_listen(mlt_field_properties(field), &changes, "service-changed",
                          reinterpret_cast<mlt_listener>(countChange));
    }

    void TearDown() override
    {
        mlt_tractor_close(tractor);
        for (mlt_service service : planted)
            mlt_service_close(service);
        for (stamp::Producer *track : tracks)
            mlt_producer_close(stamp::producer(track));
    }

    mlt_service plantFilter(int track)
    {
        mlt_filter filter = makeFilter();
        planted.push_back(mlt_filter_service(filter));
        EXPECT_EQ(mlt_field_plant_filter(field, filter, track), 0);
        return planted.back();
    }

    mlt_service plantTransition(int a_track, int b_track)
    {
        mlt_transition transition = makeTransition();
        planted.push_back(mlt_transition_service(transition));
        EXPECT_EQ(mlt_field_plant_transition(field, transition, a_track, b_track), 0);
        return planted.back();
    }

    mlt_transition fresh()
    {
        mlt_transition transition = makeTransition();
        planted.push_back(mlt_transition_service(transition));
        return transition;
    }

    mlt_service bottom() { return mlt_multitrack_service(mlt_field_multitrack(field)); }

    // The stack from the top down to the multitrack, by following each service's input.
    std::vector<mlt_service> stack()
    {
        std::vector<mlt_service> services;
        for (mlt_service service = mlt_field_get_service(field); service && services.size() < 10;
             service = mlt_service_producer(service)) {
            services.push_back(service);
            if (service == bottom())
                break;
        }
        return services;
    }

    // The tractor still delivers the top track's picture through the stack.
    int pictureAt(mlt_position position)
    {
        mlt_producer_seek(mlt_tractor_producer(tractor), position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_tractor_service(tractor), &frame, 0);
        const int id = stamp::render(frame).id;
        mlt_frame_close(frame);
        return id;
    }

    mlt_tractor tractor = nullptr;
    mlt_field field = nullptr;
    std::vector<stamp::Producer *> tracks;
    std::vector<mlt_service> planted;
    int changes = 0;
};

TEST_F(Field, StartsWithTheMultitrackUnderTheTractor)
{
    EXPECT_EQ(mlt_field_get_service(field), bottom());
    EXPECT_EQ(mlt_field_tractor(field), tractor);
    EXPECT_EQ(mlt_field_service(field), mlt_tractor_service(tractor));
    EXPECT_EQ(mlt_field_properties(field), mlt_tractor_properties(tractor));
    EXPECT_EQ(mlt_service_get_producer(mlt_tractor_service(tractor)), bottom());
    EXPECT_EQ(mlt_field_tractor(nullptr), nullptr);
}

TEST_F(Field, PlantingStacksServicesUnderTheTractor)
{
    mlt_service filter = plantFilter(0);
    mlt_service transition = plantTransition(0, 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(stack(), (std::vector<mlt_service>{transition, filter, bottom()}));
    EXPECT_EQ(mlt_service_get_producer(mlt_tractor_service(tractor)), transition);
    EXPECT_EQ(mlt_service_consumer(transition), mlt_tractor_service(tractor));
    // The transition takes track 2 into track 0, so track 1 is the topmost picture left.
    EXPECT_EQ(pictureAt(1000), 2);

    // A failed connect leaves the stack and the tractor as they were, and announces nothing.
    mlt_filter refused = makeFilter();
    planted.push_back(mlt_filter_service(refused));
    EXPECT_EQ(mlt_field_plant_filter(field, refused, -2), -1);
    mlt_transition refusedTransition = fresh();
    EXPECT_EQ(mlt_field_plant_transition(field, refusedTransition, -2, 1), -1);
    EXPECT_EQ(mlt_field_get_service(field), transition);
    EXPECT_EQ(changes, 2);
}

TEST_F(Field, TakingServicesOutJoinsTheirNeighbours)
{
    // multitrack <- lower filter (track 0) <- transition (1, 2) <- upper filter (track 1)
    mlt_service lower = plantFilter(0);
    mlt_service transition = plantTransition(1, 2);
    mlt_service upper = plantFilter(1);
    changes = 0;

    // Under a filter: the filter's track input becomes the transition's input.
    ASSERT_EQ(mlt_field_disconnect_service(field, transition), 0);
    EXPECT_EQ(stack(), (std::vector<mlt_service>{upper, lower, bottom()}));
    EXPECT_EQ(mlt_service_producer(transition), nullptr);
    EXPECT_EQ(pictureAt(0), 3);

    // At the top: the tractor pulls from what lay beneath.
    ASSERT_EQ(mlt_field_disconnect_service(field, upper), 0);
    EXPECT_EQ(mlt_field_get_service(field), lower);
    EXPECT_EQ(mlt_service_get_producer(mlt_tractor_service(tractor)), lower);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(pictureAt(0), 3);
}

TEST_F(Field, TakingOutAServiceUnderATransitionRewiresItsATrack)
{
    mlt_service filter = plantFilter(0);
    mlt_service transition = plantTransition(0, 1);
    ASSERT_EQ(mlt_field_disconnect_service(field, filter), 0);
    EXPECT_EQ(stack(), (std::vector<mlt_service>{transition, bottom()}));
    EXPECT_EQ(reinterpret_cast<mlt_transition>(transition)->producer, bottom());
    EXPECT_EQ(pictureAt(0), 3);
}

TEST_F(Field, OnlyPlantedKindsCanBeTakenOut)
{
    EXPECT_EQ(mlt_field_disconnect_service(field, bottom()), 1);
    EXPECT_EQ(mlt_field_disconnect_service(field, nullptr), 1);
    EXPECT_EQ(mlt_field_disconnect_service(nullptr, bottom()), 1);
    EXPECT_EQ(mlt_multitrack_count(mlt_field_multitrack(field)), 3);
    EXPECT_EQ(changes, 0);
}

TEST_F(Field, ReplacingTransitionsKeepsTheirPlaceInTheStack)
{
    mlt_service lowest = plantTransition(0, 1);
    mlt_service filter = plantFilter(2);
    mlt_service top = plantTransition(1, 2);

    mlt_transition newTop = fresh();
    ASSERT_EQ(mlt_field_replace_plant_transition(field, newTop, 1, 2), 0);
    EXPECT_EQ(stack(), (std::vector<mlt_service>{mlt_transition_service(newTop), filter, lowest, bottom()}));
    EXPECT_EQ(mlt_service_producer(top), nullptr);

    mlt_transition newLowest = fresh();
    ASSERT_EQ(mlt_field_replace_plant_transition(field, newLowest, 0, 1), 0);
    EXPECT_EQ(stack(), (std::vector<mlt_service>{mlt_transition_service(newTop), filter,
                                                  mlt_transition_service(newLowest), bottom()}));
    EXPECT_EQ(mlt_service_consumer(mlt_transition_service(newLowest)), filter);
    EXPECT_EQ(mlt_transition_get_a_track(newLowest), 0);
    EXPECT_EQ(mlt_transition_get_b_track(newLowest), 1);
    EXPECT_EQ(pictureAt(0), 3);

    // No transition between tracks 0 and 2: nothing changes.
    changes = 0;
    mlt_transition unused = fresh();
    EXPECT_EQ(mlt_field_replace_plant_transition(field, unused, 0, 2), -1);
    EXPECT_EQ(mlt_service_producer(mlt_transition_service(unused)), nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stack().size(), 4u);
}

TEST_F(Field, ReplacedTransitionMayBeItsOnlyHolder)
{
    mlt_transition transition = makeTransition();
    ASSERT_EQ(mlt_field_plant_transition(field, transition, 0, 1), 0);
    mlt_transition_close(transition); // the tractor's input holds the only reference now
    mlt_transition replacement = fresh();
    ASSERT_EQ(mlt_field_replace_transition(field, transition, replacement, 0, 1), 0);
    EXPECT_EQ(mlt_field_get_service(field), mlt_transition_service(replacement));
    EXPECT_EQ(pictureAt(0), 3);
}

TEST_F(Field, PrintWritesOneLinePerLevel)
{
    plantFilter(0);
    plantTransition(0, 1);
    testing::internal::CaptureStdout();
    mlt_field_print(field);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("mlt_field_print start -----------: self :", 0), 0u);
    EXPECT_NE(output.find("\nmlt_field_print end ----------- \n"), std::string::npos);
    size_t levels = 0;
    for (size_t at = output.find("stack:"); at != std::string::npos; at = output.find("stack:", at + 1))
        ++levels;
    EXPECT_EQ(levels, 3u);
    EXPECT_NE(output.find("stack:0 ("), std::string::npos);
    EXPECT_NE(output.find(" )  ---> ("), std::string::npos);
}

} // namespace
