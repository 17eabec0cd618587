#pragma once

#include "ZKProfile.h"

#include "wrappers/MltTransition.h"

#include <cstdint>
#include <memory>
#include <string>

// The program's handle on one engine transition between two clips. Making it never fails: a
// service the engine does not know leaves it without an engine transition (get_transition() is
// null), and then it answers zero lengths, no overlap and an empty slug.
class ZKTransition : public Mlt::Transition
{
public:
    ZKTransition(std::shared_ptr<ZKProfile> profile, const char *id, const char *arg);
    ZKTransition(const ZKTransition &) = delete;
    ZKTransition &operator=(const ZKTransition &) = delete;
    ~ZKTransition() override;

    // The transition covers in 0 to out length - 1 (ticks).
    void setLength(long long length);
    std::int64_t length();
    // Whether it overlaps the two clips it joins ("non_overlap" unset or 0).
    bool overlap();
    std::int64_t overlapLength();
    // A copy of the property's text; empty when absent.
    std::string get_string(const char *name);
    // The identifier of the transition's resource.
    std::string slug();

private:
    // The engine transition refers to its profile, so the wrapper keeps it alive.
    std::shared_ptr<ZKProfile> m_profile;
};
