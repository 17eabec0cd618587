/*
 * ReadAheadPacer.h -- decides which frames the read-ahead thread renders.
 *
 * The lag measures whether the reader drains the queue faster than the thread fills it. Each
 * rendered frame adds lag - 1 to a debt and each skipped frame pays 1 back; the thread renders
 * while the debt is at most 1, so under a steady lag L it renders one frame in every L and
 * leaves the others unrendered for the reader to drop or render late. Every frame still gets
 * its audio.
 */
#ifndef MLT_INTERNAL_READ_AHEAD_PACER_H
#define MLT_INTERNAL_READ_AHEAD_PACER_H

#include "mlt_types.h"

namespace mlt::internal {

class ReadAheadPacer
{
public:
    enum class Choice
    {
        kRender,
        kSkip,
        kSkipPastDropMax // skipped although drop_max frames were already skipped in a row
    };

    // buffer is the consumer's "buffer" (the queue half is taken from it).
    ReadAheadPacer(int buffer, int drop_max);

    // forced: the frame must be rendered whatever the debt (every-frame mode, the end of the
    // window, or "purging").
    Choice choose(bool forced);
    // After a frame at position was queued with depth frames in the queue at the start of the
    // pass.
    void queued(mlt_position position, int depth);

    double lag() const;
    double debt() const;
    int skippedInARow() const;

private:
    int half_;
    int drop_max_;
    double lag_ = 0;
    double debt_ = 0;
    int skipped_ = 0;
    int previous_depth_ = 0;
};

} // namespace mlt::internal

#endif
