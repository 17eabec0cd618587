/*
 * WorkerDropPolicy.cpp -- process head and drop handling of the worker-thread delivery.
 */
#include "internal/WorkerDropPolicy.h"

namespace mlt::internal {

namespace {

// The depth is raised until it reaches this many frames per thread (plus one thread's worth).
constexpr int kMaxDepthPerThread = 10;

// Half the frame rate in whole frames; 0 for rates that are not positive numbers.
int halfFrameRate(double fps)
{
    if (!(fps > 0))
        return 0;
    const double half = fps / 2;
    return half < 1e6 ? static_cast<int>(half) : 1000000;
}

} // namespace

void WorkerDropPolicy::reset()
{
    consecutive_dropped_ = 0;
    consecutive_rendered_ = 0;
    process_head_ = 0;
}

void WorkerDropPolicy::setProcessHead(int head)
{
    process_head_ = head;
}

int WorkerDropPolicy::processHead() const
{
    return process_head_;
}

int WorkerDropPolicy::consecutiveDropped() const
{
    return consecutive_dropped_;
}

int WorkerDropPolicy::consecutiveRendered() const
{
    return consecutive_rendered_;
}

void WorkerDropPolicy::countRendered(int threads)
{
    consecutive_dropped_ = 0;
    if (process_head_ > threads && consecutive_rendered_ >= process_head_)
        --process_head_;
    else
        ++consecutive_rendered_;
}

void WorkerDropPolicy::countDropped(int threads, int depth)
{
    consecutive_rendered_ = 0;
    if (process_head_ < depth - threads && consecutive_dropped_ > threads)
        ++process_head_;
    else
        ++consecutive_dropped_;
}

WorkerDropPolicy::Decision WorkerDropPolicy::account(const Input &input)
{
    if (input.rendered)
        countRendered(input.threads);
    else
        countDropped(input.threads, input.depth);

    Decision decision;
    if (consecutive_dropped_ <= input.drop_max)
        return decision;
    if (input.small_buffer && input.depth < kMaxDepthPerThread * (input.threads + 1)) {
        decision.action = Action::kIncreaseBuffer;
        decision.depth = input.depth + input.threads;
        // Give the deeper queue half a second before judging it again.
        consecutive_dropped_ = halfFrameRate(input.fps);
    } else {
        decision.action = Action::kForceFrame;
        consecutive_dropped_ = 0;
    }
    return decision;
}

} // namespace mlt::internal
