/*
 * CutClonePlanner.cpp -- overlapping cuts and the clones that keep them apart.
 */
#include "CutClonePlanner.h"

#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <algorithm>

namespace mlt::internal {

namespace {

constexpr const char *kCloneKey = "_clone";

void setCloneNumber(mlt_producer cut, int number)
{
    mlt_properties_set_int(mlt_producer_properties(cut), kCloneKey, number);
}

int cloneNumber(mlt_producer cut)
{
    return mlt_properties_get_int(mlt_producer_properties(cut), kCloneKey);
}

} // namespace

CutClonePlanner::CutClonePlanner() : positions_{0}
{
}

void CutClonePlanner::enterTrack()
{
    positions_.push_back(positions_.back());
}

void CutClonePlanner::leaveTrack()
{
    if (positions_.size() > 1)
        positions_.pop_back();
}

void CutClonePlanner::visitProducer(mlt_producer producer)
{
    if (!mlt_producer_is_cut(producer))
        return;
    mlt_position &position = positions_.back();
    const mlt_position playtime = mlt_producer_get_playtime(producer);
    mlt_producer parent = mlt_producer_cut_parent(producer);
    if (mlt_service_identify(mlt_producer_service(parent)) == mlt_service_producer_type) {
        usesOf(parent).cuts.push_back({producer, position, position + playtime - 1});
        setCloneNumber(producer, -1);
    }
    position += playtime;
}

CutClonePlanner::Uses &CutClonePlanner::usesOf(mlt_producer producer)
{
    auto found = std::find_if(uses_.begin(), uses_.end(), [producer](const Uses &uses) {
        return uses.producer == producer;
    });
    if (found != uses_.end())
        return *found;
    uses_.push_back({producer, {}});
    return uses_.back();
}

// Gives every later cut that overlaps the start or the end of an earlier one the next number
// counted from that earlier cut, and keeps as many clones as the highest number needs.
void CutClonePlanner::numberOverlaps(Uses &uses)
{
    std::vector<Placement> &cuts = uses.cuts;
    int clones = 0;
    for (size_t first = 0; first < cuts.size(); ++first) {
        int number = 0;
        for (size_t later = first + 1; later < cuts.size(); ++later) {
            if (cuts[later].covers(cuts[first].start) || cuts[later].covers(cuts[first].end)) {
                setCloneNumber(cuts[later].cut, ++number);
                clones = std::max(clones, number);
            }
        }
    }
    for (const Placement &placement : cuts) {
        if (cloneNumber(placement.cut) == -1)
            setCloneNumber(placement.cut, 0);
    }
    mlt_producer_set_clones(uses.producer, clones);
}

void CutClonePlanner::assignClones()
{
    for (Uses &uses : uses_) {
        if (uses.cuts.size() > 1)
            numberOverlaps(uses);
        else
            setCloneNumber(uses.cuts.front().cut, 0);
    }
}

} // namespace mlt::internal
