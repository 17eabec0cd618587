#pragma once

#include "ZKTrackBase.h"

// A track object that covers exactly its own engine track: every sub-tractor but the video one.
class ZKNormalTrack : public ZKTrackBase
{
public:
    ZKNormalTrack(mlt_drama_tractor_type type, int trackIndex);

    std::vector<TrackInfo> getAllTrackInfo() const override;
};
