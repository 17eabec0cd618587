// The states of the video and audio adaptors and the tables their state machines follow: every
// transition leaves a stable state for a transient one, and the commit names the stable state
// reached.
#ifndef ENGINE_DECODE_ADAPTORS_ADAPTOR_STATES_H
#define ENGINE_DECODE_ADAPTORS_ADAPTOR_STATES_H

#include "AsyncStateMachine.h"

#include <cstdint>
#include <utility>

enum class VideoAdaptorState : int32_t
{
    STOPPED = 0,
    STARTING = 1,
    STARTED = 2,
    STOPPING = 3,
    FAILED = 4,
};

enum class AudioAdaptorState : int32_t
{
    STOPPED = 0,
    STARTING = 1,
    STARTED = 2,
    STOPPING = 3,
    FAILED = 4,
};

template <class State>
struct AdaptorStateTable
{
    static constexpr State stableStates[] = {State::STOPPED, State::STARTED, State::FAILED};
    static constexpr std::pair<State, State> validTransitions[] = {
        {State::STOPPED, State::STARTING},
        {State::STARTED, State::STOPPING},
        {State::FAILED, State::STOPPING},
    };
};

struct VideoAdaptorStateTraits : AdaptorStateTable<VideoAdaptorState>
{
};

struct AudioAdaptorStateTraits : AdaptorStateTable<AudioAdaptorState>
{
};

using VideoAdaptorStateMachine = AsyncStateMachine<VideoAdaptorState, VideoAdaptorStateTraits>;
using AudioAdaptorStateMachine = AsyncStateMachine<AudioAdaptorState, AudioAdaptorStateTraits>;

// "STARTING", "STARTED", ... for log lines.
template <class State>
const char* adaptorStateName(State state)
{
    static const char* const kNames[] = {"STOPPED", "STARTING", "STARTED", "STOPPING", "FAILED"};
    const auto index = static_cast<int32_t>(state);
    return index >= 0 && index < 5 ? kNames[index] : "UNKNOWN";
}

#endif
