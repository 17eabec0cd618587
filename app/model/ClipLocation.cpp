#include "ClipLocation.h"

#include <tuple>

ClipLocation::ClipLocation(ZKDramaTractorType tractorType, int trackIndex, int clipIndex)
    : tractorType(tractorType)
    , trackIndex(trackIndex)
    , clipIndex(clipIndex)
{
}

bool ClipLocation::isValid() const
{
    return trackIndex >= 0 && clipIndex >= 0;
}

bool ClipLocation::operator==(const ClipLocation &other) const
{
    return tractorType == other.tractorType && trackIndex == other.trackIndex && clipIndex == other.clipIndex;
}

bool ClipLocation::operator<(const ClipLocation &other) const
{
    return std::tie(tractorType, trackIndex, clipIndex)
        < std::tie(other.tractorType, other.trackIndex, other.clipIndex);
}
