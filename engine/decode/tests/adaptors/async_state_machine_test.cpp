// The adaptors' state machine: which transitions the table allows, and how a begin waits for a
// transition that another thread is still working on.
#include "adaptors/AdaptorStates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using State = VideoAdaptorState;

struct TransitionCase
{
    State start;      // reached through committed transitions
    State transient;  // asked for
    bool accepted;
    State after;      // waitForStable(0) right after the request
};

// Brings a fresh machine into a stable state through the allowed transitions.
void driveTo(VideoAdaptorStateMachine& machine, State target)
{
    if (target == State::STOPPED)
        return;
    ASSERT_TRUE(machine.beginTransition(State::STARTING, -1));
    machine.commitTransition(target);
}

class TransitionTable : public ::testing::TestWithParam<TransitionCase>
{
};

TEST_P(TransitionTable, FollowsTheTable)
{
    const TransitionCase c = GetParam();
    VideoAdaptorStateMachine machine(State::STOPPED);
    driveTo(machine, c.start);
    EXPECT_EQ(machine.beginTransition(c.transient, -1), c.accepted);
    EXPECT_EQ(machine.waitForStable(0), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    AsyncStateMachineTest, TransitionTable,
    ::testing::Values(TransitionCase{State::STOPPED, State::STARTING, true, State::STARTING},
                      TransitionCase{State::STOPPED, State::STOPPING, false, State::STOPPED},
                      TransitionCase{State::STARTED, State::STARTING, false, State::STARTED},
                      TransitionCase{State::STARTED, State::STOPPING, true, State::STOPPING},
                      TransitionCase{State::FAILED, State::STARTING, false, State::FAILED},
                      TransitionCase{State::FAILED, State::STOPPING, true, State::STOPPING}));

TEST(AsyncStateMachineTest, CommitWithoutTransitionChangesNothing)
{
    AudioAdaptorStateMachine machine(AudioAdaptorState::STOPPED);
    machine.commitTransition(AudioAdaptorState::STARTED);
    EXPECT_EQ(machine.waitForStable(0), AudioAdaptorState::STOPPED);
}

TEST(AsyncStateMachineTest, BeginWhileTransitioningWaitsForTheCommit)
{
    VideoAdaptorStateMachine machine(State::STOPPED);
    driveTo(machine, State::STARTED);
    ASSERT_TRUE(machine.beginTransition(State::STOPPING, -1));

    std::atomic<bool> begun{false};
    std::atomic<bool> committed{false};
    std::atomic<bool> sawCommit{false};
    std::thread starter([&] {
        // Blocks until the stop below is committed, then starts from STOPPED.
        begun = machine.beginTransition(State::STARTING, -1);
        sawCommit = committed.load();
    });
    // A bounded wait cannot end while the stop is in progress.
    EXPECT_EQ(machine.waitForStable(1000), State::STOPPING);
    committed = true;
    machine.commitTransition(State::STOPPED);
    starter.join();
    EXPECT_TRUE(begun);
    EXPECT_TRUE(sawCommit);
    EXPECT_EQ(machine.waitForStable(0), State::STARTING);

    std::thread worker([&] { machine.commitTransition(State::STARTED); });
    EXPECT_EQ(machine.waitForStable(-1), State::STARTED);
    worker.join();
}

TEST(AsyncStateMachineTest, BeginGivesUpWhenTheBoundedWaitEnds)
{
    VideoAdaptorStateMachine machine(State::STOPPED);
    ASSERT_TRUE(machine.beginTransition(State::STARTING, -1));
    // Already in that state.
    EXPECT_FALSE(machine.beginTransition(State::STARTING, 1000));
    EXPECT_FALSE(machine.beginTransition(State::STOPPING, 1000));
    machine.commitTransition(State::FAILED);
    EXPECT_TRUE(machine.beginTransition(State::STOPPING, 1000));
}

} // namespace
