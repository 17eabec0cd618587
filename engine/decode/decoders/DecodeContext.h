/*
 * DecodeContext.h -- what the hardware decoder remembers of one submitted packet until its
 * picture comes back from the decode session.
 */
#ifndef TARVO_DECODE_CONTEXT_H
#define TARVO_DECODE_CONTEXT_H

#include <cstdint>

struct DecodeContext
{
    int64_t pts = 0;          // presentation timestamp, stream time base
    int64_t dts = 0;          // decode timestamp, stream time base
    bool isKeyFrame = false;  // the packet's key flag
    double sendTime = 0;      // seconds on the monotonic clock when the packet was submitted
};

// Seconds on the monotonic clock, the time base of DecodeContext::sendTime.
double tarvoDecodeClockNow();

#endif
