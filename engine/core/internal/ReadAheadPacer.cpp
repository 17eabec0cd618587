/*
 * ReadAheadPacer.cpp -- lag and drop debt of the read-ahead thread.
 */
#include "internal/ReadAheadPacer.h"

#include <algorithm>

namespace mlt::internal {

namespace {

constexpr double kLagStep = 0.5;
constexpr double kMaxLag = 6.0;
constexpr double kRenderDebt = 1.0;

} // namespace

ReadAheadPacer::ReadAheadPacer(int buffer, int drop_max) : half_((buffer + 1) / 2), drop_max_(drop_max)
{
}

ReadAheadPacer::Choice ReadAheadPacer::choose(bool forced)
{
    if (forced || debt_ <= kRenderDebt) {
        debt_ = std::max(0.0, debt_ + lag_ - 1);
        skipped_ = 0;
        return Choice::kRender;
    }
    debt_ -= 1;
    const bool pastLimit = skipped_ >= drop_max_;
    ++skipped_;
    return pastLimit ? Choice::kSkipPastDropMax : Choice::kSkip;
}

void ReadAheadPacer::queued(mlt_position position, int depth)
{
    if (position == 0)
        lag_ = 0;
    if (depth >= previous_depth_)
        lag_ -= kLagStep;
    else if (depth < half_)
        lag_ += kLagStep;
    lag_ = std::clamp(lag_, 0.0, kMaxLag);
    previous_depth_ = depth;
}

double ReadAheadPacer::lag() const
{
    return lag_;
}

double ReadAheadPacer::debt() const
{
    return debt_;
}

int ReadAheadPacer::skippedInARow() const
{
    return skipped_;
}

} // namespace mlt::internal
