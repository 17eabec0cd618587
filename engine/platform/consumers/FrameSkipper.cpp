#include "FrameSkipper.h"

#include <cmath>

namespace {

// Ticks this close to a whole interval count as one, against rounding of the tick times.
constexpr double kTolerance = 0.0001;

} // namespace

FrameSkipper FrameSkipper::initWithTargetFPS(double fps)
{
    FrameSkipper skipper;
    skipper.targetInterval = fps > 0 ? 1.0 / fps : 0;
    skipper.reset();
    return skipper;
}

void FrameSkipper::reset()
{
    accumulator = targetInterval;
    lastTimestamp = -1;
}

bool FrameSkipper::shouldRenderWithTargetTimestamp(double t)
{
    if (targetInterval <= 0)
        return true;
    double delta = 0;
    if (lastTimestamp >= 0)
        delta = t - lastTimestamp > 0 ? t - lastTimestamp : 0;
    lastTimestamp = t;
    accumulator += delta;
    if (accumulator < targetInterval - kTolerance)
        return false;
    accumulator -= targetInterval;
    // A long stall does not turn into a burst of pictures.
    if (accumulator >= targetInterval)
        accumulator = std::fmod(accumulator, targetInterval);
    if (accumulator >= targetInterval - kTolerance)
        accumulator -= targetInterval;
    return true;
}
