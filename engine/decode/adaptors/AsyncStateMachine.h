// Where an adaptor stands: in a stable state, or in a transition whose work still runs on the
// adaptor's worker. The calling thread begins a transition, the worker commits it, and any thread
// can wait until no transition is in progress. A begin while another transition runs waits for
// its commit, so the start and stop requests of one adaptor are serialised here.
//
// Traits give `stableStates` and `validTransitions` (pairs of from-state, transient state).
#ifndef ENGINE_DECODE_ADAPTORS_ASYNC_STATE_MACHINE_H
#define ENGINE_DECODE_ADAPTORS_ASYNC_STATE_MACHINE_H

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

template <class State, class Traits>
class AsyncStateMachine
{
public:
    explicit AsyncStateMachine(State initialState) : state_(initialState)
    {
        assert(isStable(initialState) && "AsyncStateMachine: initialState must be a stable state");
    }

    // False when already in that state, when the wait for stability timed out, or when the
    // table has no transition from the current state to this one. A negative timeout waits
    // without limit.
    bool beginTransition(State transientState, int64_t timeoutMicroseconds)
    {
        assert(!isStable(transientState) &&
               "AsyncStateMachine::beginTransition: target must be a transient (non-stable) state");
        std::unique_lock<std::mutex> lock(mutex_);
        if (state_ == transientState)
            return false;
        if (!waitForStableLocked(lock, timeoutMicroseconds))
            return false;
        if (!isValidTransition(state_, transientState))
            return false;
        state_ = transientState;
        transitioning_ = true;
        condition_.notify_all();
        return true;
    }

    // Without a transition in progress nothing changes.
    void commitTransition(State toState)
    {
        assert(isStable(toState) && "AsyncStateMachine::commitTransition: toState must be a stable state");
        std::lock_guard<std::mutex> lock(mutex_);
        if (!transitioning_)
            return;
        state_ = toState;
        transitioning_ = false;
        condition_.notify_all();
    }

    // The state after the wait, also when the wait timed out.
    State waitForStable(int64_t timeoutMicroseconds) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waitForStableLocked(lock, timeoutMicroseconds);
        return state_;
    }

    bool waitForStableLocked(std::unique_lock<std::mutex>& lock, int64_t timeoutMicroseconds) const
    {
        if (!transitioning_)
            return true;
        if (timeoutMicroseconds < 0) {
            condition_.wait(lock, [this] { return !transitioning_; });
            return true;
        }
        return condition_.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds),
                                   [this] { return !transitioning_; });
    }

    static bool isStable(State state)
    {
        return std::find(std::begin(Traits::stableStates), std::end(Traits::stableStates), state) !=
               std::end(Traits::stableStates);
    }

private:
    static bool isValidTransition(State from, State to)
    {
        for (const auto& pair : Traits::validTransitions)
            if (pair.first == from && pair.second == to)
                return true;
        return false;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    State state_;
    bool transitioning_ = false;
};

#endif
