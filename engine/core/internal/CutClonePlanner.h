/*
 * CutClonePlanner.h -- finds cuts of one producer that overlap in time and gives each of them a
 * clone of the producer, so that overlapping cuts of one file decode from separate decoders.
 */
#ifndef MLT_INTERNAL_CUT_CLONE_PLANNER_H
#define MLT_INTERNAL_CUT_CLONE_PLANNER_H

#include "mlt_types.h"

#include <vector>

namespace mlt::internal {

class CutClonePlanner
{
public:
    CutClonePlanner();

    // Tracks of a multitrack: each one starts at the running position the multitrack was
    // entered at, and what it covers does not move its siblings.
    void enterTrack();
    void leaveTrack();

    // Records a cut at the current track's running position and advances it by the cut's
    // playtime; anything that is not a cut takes no time.
    void visitProducer(mlt_producer producer);

    // Numbers the overlapping cuts of each producer ("_clone") and makes its clones.
    void assignClones();

private:
    struct Placement
    {
        mlt_producer cut;
        mlt_position start;
        mlt_position end;

        bool covers(mlt_position position) const { return start <= position && position <= end; }
    };

    struct Uses
    {
        mlt_producer producer;
        std::vector<Placement> cuts;
    };

    Uses &usesOf(mlt_producer producer);
    static void numberOverlaps(Uses &uses);

    std::vector<mlt_position> positions_; // running position of each open track, innermost last
    std::vector<Uses> uses_;              // per producer, in walking order
};

} // namespace mlt::internal

#endif
