#pragma once

#include "ZKDramaTractorType.h"

#include <QMetaType>

// One clip of the project: the sub-tractor, the track within it and the clip within the track.
class ClipLocation
{
public:
    ClipLocation() = default;
    ClipLocation(ZKDramaTractorType tractorType, int trackIndex, int clipIndex);

    // The tractor type is not looked at: a lookup that finds nothing says so with -1 indices.
    bool isValid() const;

    bool operator==(const ClipLocation &other) const;
    // By tractor type, then track, then clip.
    bool operator<(const ClipLocation &other) const;

    ZKDramaTractorType tractorType = ZKDramaTractorVideo;
    int trackIndex = -1;
    int clipIndex = -1;
};

Q_DECLARE_METATYPE(ClipLocation)
