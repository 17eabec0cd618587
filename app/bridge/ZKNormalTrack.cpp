#include "ZKNormalTrack.h"

ZKNormalTrack::ZKNormalTrack(mlt_drama_tractor_type type, int trackIndex)
    : ZKTrackBase(type, trackIndex)
{
}

std::vector<ZKTrackBase::TrackInfo> ZKNormalTrack::getAllTrackInfo() const
{
    return {{getTrackType(), getTrackIndex()}};
}
