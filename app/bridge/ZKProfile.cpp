#include "ZKProfile.h"

namespace {

constexpr int kLowerSpecDecodeSize = 1920;

} // namespace

ZKProfile::ZKProfile() = default;

ZKProfile::~ZKProfile() = default;

void ZKProfile::set_profile_lower_spec()
{
    set_pano_video_recommend_decode_size(kLowerSpecDecodeSize);
}

void ZKProfile::set_profile_higher_spec()
{
    set_pano_video_recommend_decode_size(0);
}
