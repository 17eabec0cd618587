/*
 * ParallelLayout.h -- the time-line arithmetic of the lane container: where each clip and each
 * transition lies, which clip holds a position, and the room and gaps around clips.
 *
 * Works on the container's entries in place; owns nothing and takes no locks (the series that
 * owns the container serialises every call).
 */
#ifndef MLT_INTERNAL_PARALLEL_LAYOUT_H
#define MLT_INTERNAL_PARALLEL_LAYOUT_H

#include "mlt_parallel.h"

namespace mlt::internal {

class ParallelLayout
{
public:
    explicit ParallelLayout(mlt_parallel parallel);

    // The share of a transition of length L that lies before the cut; the added tenth absorbs
    // the floating-point error of fractions such as 0.3.
    static mlt_position partoneLength(mlt_position length, double fraction);

    // Stores the transition values of an entry from its transition's "non_overlap" and
    // "partone" and the given length (the flag "overlap" is left to the caller).
    static void applyTransitionLength(mlt_parallel_entry entry, mlt_position length);

    // Lays every entry out by the container's policy and returns the container's length.
    mlt_position layOut() const;

    // The clip holding *position (see mlt_parallel_locate); *index starts at 0.
    mlt_producer locate(mlt_position *position, int *index, mlt_position *end) const;

    // The index of the clip covering position as policy 1 sees it, or -1.
    int coveringIndex(mlt_position position) const;

    // Where the next clip goes when placed at position under policy 1.
    int placementIndex(mlt_position position) const;

    mlt_position trackPosition(int index, int mode) const;
    void interspace(int index, mlt_position *before, mlt_position *after) const;
    void blankAtPosition(mlt_position position, mlt_position *before, mlt_position *after) const;
    void blankAtTrack(int index, mlt_position *before, mlt_position *after) const;

private:
    mlt_parallel_entry at(int index) const; // null when out of range
    bool isMultitrack() const;
    mlt_position layOutPlaylist() const;
    mlt_position layOutMultitrack() const;
    mlt_producer locatePlaylist(mlt_position *position, int *index, mlt_position *end) const;
    mlt_producer locateMultitrack(mlt_position *position, int *index, mlt_position *end) const;

    mlt_parallel parallel_;
};

} // namespace mlt::internal

#endif
