#include "ZKFilter.h"

ZKFilter::ZKFilter(std::shared_ptr<ZKProfile> profile, const char *id, const char *arg)
    // An empty id names no service; the engine wrapper must not be handed a null one.
    : Mlt::Filter(ZKProfile::orNone(profile), id ? id : "", arg)
    , m_profile(std::move(profile))
{
}

ZKFilter::ZKFilter(mlt_filter filter)
    : Mlt::Filter(filter)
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

void ZKFilter::setSwitch(const char *name, std::int64_t value)
{
    if (get_properties())
        set(name, value);
}

void ZKFilter::setStabilize(bool on)
{
    setSwitch("panorama.stabilize.intra_frame", on ? 1 : 0);
    setSwitch("panorama.stabilize.inter_frame", on ? 1 : 0);
}

void ZKFilter::setHorizonCorrect(bool on)
{
    setSwitch("panorama.horizon_correction", on ? 1 : 0);
}

void ZKFilter::setLockOrientation(bool on)
{
    setSwitch("panorama.direction_lock", on ? 1 : 0);
}

void ZKFilter::setFrontShotView(bool on)
{
    setSwitch("panorama.forward_view", on ? 1 : 0);
}

void ZKFilter::setOutType(int type)
{
    setSwitch("output_type", type);
}

void ZKFilter::setAchromatization(int value)
{
    setSwitch("panorama.stitcher.color_adjust", value);
}

int ZKFilter::getAchromatization()
{
    return get_properties() ? static_cast<int>(get_int64("panorama.stitcher.color_adjust")) : 0;
}

std::string ZKFilter::get_string(const char *name)
{
    if (!get_properties())
        return {};
    const char *text = get(name);
    return text ? std::string(text) : std::string();
}

mlt_rect ZKFilter::anim_get_rect_with_weight(const char *name, mlt_position position)
{
    const std::string base = std::string(name ? name : "") + "_base";
    const std::string weight = std::string(name ? name : "") + "_weight";
    return anim_get_rect_mult_data(name, base.c_str(), weight.c_str(), position, 0);
}
