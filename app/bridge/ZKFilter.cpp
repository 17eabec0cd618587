#include "ZKFilter.h"

namespace {

Mlt::Profile &profileOrNone(const std::shared_ptr<ZKProfile> &profile)
{
    // Shared by every filter made without a profile; it wraps nothing and is never written.
    static Mlt::Profile none(static_cast<mlt_profile>(nullptr));
    return profile ? static_cast<Mlt::Profile &>(*profile) : none;
}

} // namespace

ZKFilter::ZKFilter(std::shared_ptr<ZKProfile> profile, const char *id, const char *arg)
    // An empty id names no service; the engine wrapper must not be handed a null one.
    : Mlt::Filter(profileOrNone(profile), id ? id : "", arg)
    , m_profile(std::move(profile))
{
}

ZKFilter::~ZKFilter() = default;

mlt_properties ZKFilter::get_properties()
{
    return Mlt::Filter::get_properties();
}

mlt_service ZKFilter::get_service()
{
    return Mlt::Filter::get_service();
}

mlt_filter ZKFilter::get_filter()
{
    return Mlt::Filter::get_filter();
}
