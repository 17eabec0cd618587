/*
 * ParallelLayout.cpp -- the time-line arithmetic of the lane container.
 */
#include "internal/ParallelLayout.h"

#include "mlt_properties.h"
#include "mlt_transition.h"

#include <algorithm>

namespace mlt::internal {

namespace {

constexpr mlt_position kNoTransition = MLT_PARALLEL_NO_TRANSITION;
// What lies after the last clip: open to the end of the time line.
constexpr mlt_position kOpenEnd = 2147483647;

mlt_position playtimeOf(mlt_parallel_entry entry)
{
    return entry->producer ? mlt_producer_get_playtime(entry->producer) * entry->repeat : 0;
}

bool hasTransition(mlt_parallel_entry entry)
{
    return entry && entry->transition;
}

} // namespace

ParallelLayout::ParallelLayout(mlt_parallel parallel) : parallel_(parallel)
{
}

mlt_position ParallelLayout::partoneLength(mlt_position length, double fraction)
{
    return static_cast<mlt_position>(static_cast<double>(length) * fraction + 0.1);
}

void ParallelLayout::applyTransitionLength(mlt_parallel_entry entry, mlt_position length)
{
    mlt_properties properties = mlt_transition_properties(entry->transition);
    double fraction = 1.0;
    if (mlt_properties_get_int(properties, "non_overlap")) {
        entry->overlap_len = 0;
        fraction = mlt_properties_get_double(properties, "partone");
    } else {
        entry->overlap_len = length;
    }
    entry->transition_length = length;
    entry->partone_len = partoneLength(length, fraction);
}

mlt_parallel_entry ParallelLayout::at(int index) const
{
    if (!parallel_ || !parallel_->entries || index < 0 || index >= parallel_->count)
        return nullptr;
    return parallel_->entries[index];
}

bool ParallelLayout::isMultitrack() const
{
    return parallel_->policy == MLT_PARALLEL_POLICY_MULTITRACK;
}

mlt_position ParallelLayout::layOut() const
{
    if (!parallel_)
        return 0;
    return isMultitrack() ? layOutMultitrack() : layOutPlaylist();
}

mlt_position ParallelLayout::layOutPlaylist() const
{
    mlt_position start = 0;
    for (int index = 0; index < parallel_->count; ++index) {
        mlt_parallel_entry entry = at(index);
        if (!entry)
            continue;
        const mlt_position span = playtimeOf(entry) + entry->blank_before + entry->blank_after;
        // An overlapping transition pulls the next clip under this one; one across the cut
        // starts its part one before the cut and leaves the next clip where it is.
        const mlt_position pulled = entry->overlap ? entry->overlap_len : 0;
        const mlt_position lead = entry->overlap ? entry->overlap_len : entry->partone_len;
        entry->transition_in = entry->transition ? start + span - lead : kNoTransition;
        entry->frame_in = start;
        entry->frame_out = start + span - 1;
        entry->length = span;
        start += span - pulled;
    }
    return start;
}

// Each clip lies at its own start. The container ends where the clip that ends last ends:
// with clips placed out of order the last entry need not be that clip.
mlt_position ParallelLayout::layOutMultitrack() const
{
    mlt_position length = 0;
    for (int index = 0; index < parallel_->count; ++index) {
        mlt_parallel_entry entry = at(index);
        if (!entry || !entry->producer)
            continue;
        entry->frame_in = entry->blank_before;
        entry->length = playtimeOf(entry);
        entry->frame_out = entry->frame_in + entry->length - 1;
        // A transition sits at the clip's end, its part one before it.
        entry->transition_in = entry->transition ? entry->frame_out + 1 - entry->partone_len : kNoTransition;
        length = std::max(length, entry->frame_out + 1);
    }
    return length;
}

mlt_producer ParallelLayout::locate(mlt_position *position, int *index, mlt_position *end) const
{
    *index = 0;
    if (!parallel_)
        return nullptr;
    return isMultitrack() ? locateMultitrack(position, index, end) : locatePlaylist(position, index, end);
}

// Inside an overlap the earlier clip holds the position.
mlt_producer ParallelLayout::locatePlaylist(mlt_position *position, int *index, mlt_position *end) const
{
    for (; *index < parallel_->count; ++*index) {
        mlt_parallel_entry entry = at(*index);
        if (!entry)
            continue;
        *end += entry->length;
        if (*position < entry->length)
            return entry->producer;
        *position -= entry->length - entry->overlap_len;
        *end -= entry->overlap_len;
    }
    return nullptr;
}

// The first clip ending after the position; a position in the gap before it finds no clip.
mlt_producer ParallelLayout::locateMultitrack(mlt_position *position, int *index, mlt_position *end) const
{
    for (; *index < parallel_->count; ++*index) {
        mlt_parallel_entry entry = at(*index);
        if (!entry)
            continue;
        *end = entry->frame_in + entry->length;
        if (*end > *position)
            return *position >= entry->frame_in ? entry->producer : nullptr;
    }
    return nullptr;
}

int ParallelLayout::coveringIndex(mlt_position position) const
{
    for (int index = 0; parallel_ && index < parallel_->count; ++index) {
        mlt_parallel_entry entry = at(index);
        if (!entry || entry->frame_in + entry->length <= position)
            continue;
        return position >= entry->frame_in ? index : -1;
    }
    return -1;
}

int ParallelLayout::placementIndex(mlt_position position) const
{
    for (int index = 0; index < parallel_->count; ++index) {
        mlt_parallel_entry entry = at(index);
        if (!entry || entry->frame_in + entry->length <= position)
            continue;
        return position >= entry->frame_in ? index + 1 : index;
    }
    return parallel_->count;
}

mlt_position ParallelLayout::trackPosition(int index, int mode) const
{
    if (!parallel_ || !parallel_->entries || index <= 0 || index > parallel_->count)
        return 0;
    mlt_parallel_entry previous = at(index - 1);
    if (!previous)
        return 0;
    if (!previous->transition)
        return previous->frame_out + 1;
    return mode ? previous->transition_in : previous->transition_in + previous->transition_length + 1;
}

void ParallelLayout::interspace(int index, mlt_position *before, mlt_position *after) const
{
    *before = 0;
    *after = 0;
    if (!parallel_ || isMultitrack() || parallel_->count < 2 || index < 0 || index + 1 >= parallel_->count)
        return;
    mlt_parallel_entry previous = at(index - 1);
    mlt_parallel_entry current = at(index);
    mlt_parallel_entry next = at(index + 1);
    if (!current || !next)
        return;
    // The first position of the clip that the transition leading into it leaves free.
    mlt_position free = current->frame_in;
    if (hasTransition(previous)) {
        free = (previous->transition_length > 0 ? previous->transition_in + previous->transition_length - 1
                                                 : previous->frame_out) +
               1;
    }
    *before = current->frame_out - free + 1;
    if (!next->transition)
        *after = next->length;
    else if (next->transition_length > 0)
        *after = next->transition_in - next->frame_in;
    else
        *after = next->length - 1;
}

void ParallelLayout::blankAtPosition(mlt_position position, mlt_position *before, mlt_position *after) const
{
    *before = 0;
    *after = 0;
    mlt_position previousEnd = -1;
    for (int index = 0; parallel_ && index < parallel_->count; ++index) {
        mlt_parallel_entry entry = at(index);
        if (!entry)
            continue;
        if (entry->frame_out >= position) {
            *before = std::min(entry->frame_in, position) - (previousEnd + 1);
            *after = position < entry->frame_in ? entry->frame_in - position : 0;
            return;
        }
        previousEnd = entry->frame_out;
    }
}

void ParallelLayout::blankAtTrack(int index, mlt_position *before, mlt_position *after) const
{
    if (index < -1) {
        *before = 0;
        *after = kOpenEnd;
        return;
    }
    mlt_parallel_entry previous = at(index - 1);
    mlt_parallel_entry current = at(index);
    mlt_parallel_entry next = at(index + 1);
    *before = (current ? current->frame_in : 0) - (previous ? previous->frame_out + 1 : 0);
    *after = (next ? next->frame_in : kOpenEnd) - (current ? current->frame_out + 1 : 0);
}

} // namespace mlt::internal
