/*
 * TarvoFrameTime.h -- whether a frame lies at a requested time.
 */
#ifndef TARVO_FRAME_TIME_H
#define TARVO_FRAME_TIME_H

#include "base/TarvoRational.h"

#include <cstdint>
#include <memory>

class TarvoFrameBase;

namespace tarvo {

// The window is target +- tolerance (seconds as exact fractions). +1: the frame starts after the
// window; -1: it ends at or before the window's start; 0: it overlaps the window.
int32_t frameMeetTimeRequirement(TarvoRational target, TarvoRational tolerance,
                                 const std::shared_ptr<TarvoFrameBase> &frame);

} // namespace tarvo

#endif
