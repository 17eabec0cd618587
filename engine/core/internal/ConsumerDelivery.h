/*
 * ConsumerDelivery.h -- how the consumer base hands frames to its concrete consumer:
 * synchronously, through one read-ahead thread, or through worker threads (selected by the
 * real-time mode taken at start). The C entry points (mlt_consumer_rt_frame and the
 * frame-production lock functions) are declared in mlt_consumer.h.
 */
#ifndef MLT_INTERNAL_CONSUMER_DELIVERY_H
#define MLT_INTERNAL_CONSUMER_DELIVERY_H

#include "mlt_types.h"

namespace mlt::internal {

// Stops and joins whatever delivery threads run (once, however many callers stop at the same
// time; the others return once the threads are gone), closes the queued frames and the queue;
// in synchronous mode only clears running.
void stopDelivery(mlt_consumer consumer);

} // namespace mlt::internal

#endif
