#pragma once

#include "ZKProfile.h"

#include "wrappers/MltFilter.h"

#include <memory>

// The program's engine filter. Making it never fails: a service the engine does not know leaves
// it without an engine filter (get_filter() is null, is_valid() false).
class ZKFilter : public Mlt::Filter
{
public:
    // A null profile creates the service without one; a null id creates nothing.
    ZKFilter(std::shared_ptr<ZKProfile> profile, const char *id, const char *arg);
    ZKFilter(const ZKFilter &) = delete;
    ZKFilter &operator=(const ZKFilter &) = delete;
    ~ZKFilter() override;

    mlt_properties get_properties() override;
    mlt_service get_service() override;
    mlt_filter get_filter() override;

    std::shared_ptr<ZKProfile> profile() const { return m_profile; }

private:
    // The engine filter refers to its profile, so the wrapper keeps it alive.
    std::shared_ptr<ZKProfile> m_profile;
};
