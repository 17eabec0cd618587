#pragma once

#include "ZKProfile.h"

#include "wrappers/MltFilter.h"

#include <memory>
#include <string>

// The program's engine filter, with typed setters for the switches of the panorama filter.
// Making it never fails: a service the engine does not know leaves it without an engine filter
// (get_filter() is null), and then the setters write nothing and the readers answer empty.
class ZKFilter : public Mlt::Filter
{
public:
    // A null profile creates the service without one; a null id creates nothing. With a null
    // argument an id "service:argument" is split at its first colon.
    ZKFilter(std::shared_ptr<ZKProfile> profile, const char *id, const char *arg);
    // Wraps an existing engine filter, taking a reference of its own.
    explicit ZKFilter(mlt_filter filter);
    ZKFilter(const ZKFilter &) = delete;
    ZKFilter &operator=(const ZKFilter &) = delete;
    ~ZKFilter() override;

    mlt_properties get_properties() override;
    mlt_service get_service() override;
    mlt_filter get_filter() override;

    std::shared_ptr<ZKProfile> profile() const { return m_profile; }

    // Stabilisation within and between frames, both at once.
    void setStabilize(bool on);
    void setHorizonCorrect(bool on);
    void setLockOrientation(bool on);
    void setFrontShotView(bool on);
    void setOutType(int type);
    // The stitcher's colour adjustment.
    void setAchromatization(int value);
    int getAchromatization();

    // A copy of the property's text; empty when absent.
    std::string get_string(const char *name);
    // The rectangle stored under name blended at the position with the one under name + "_base"
    // by the weight under name + "_weight" (clamped to 0..1, 0 when absent): name alone or base
    // alone when only one is there, zero when neither is.
    mlt_rect anim_get_rect_with_weight(const char *name, mlt_position position);

private:
    void setSwitch(const char *name, std::int64_t value);

    // The engine filter refers to its profile, so the wrapper keeps it alive.
    std::shared_ptr<ZKProfile> m_profile;
};
