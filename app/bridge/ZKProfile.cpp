#include "ZKProfile.h"

#include <QCoreApplication>

namespace {

constexpr int kLowerSpecDecodeSize = 1920;

void registerProfilePointer()
{
    qRegisterMetaType<ZKProfilePtr>("ZKProfilePtr");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerProfilePointer)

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

Mlt::Profile &ZKProfile::orNone(const std::shared_ptr<ZKProfile> &profile)
{
    // Never written: it wraps no engine profile.
    static Mlt::Profile none(static_cast<mlt_profile>(nullptr));
    return profile ? static_cast<Mlt::Profile &>(*profile) : none;
}
