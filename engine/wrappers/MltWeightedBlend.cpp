#include "MltWeightedBlend.h"

#include "mlt_properties.h"

#include <algorithm>

namespace Mlt::internal {

namespace {

bool isSet(mlt_properties properties, const char *name)
{
    return name && mlt_properties_get(properties, name) != nullptr;
}

} // namespace

WeightedBlend::WeightedBlend(mlt_properties properties, const char *name, const char *second_name,
                             const char *weight_name, mlt_position position, mlt_position length)
    : has_first_(isSet(properties, name)), has_second_(isSet(properties, second_name)), weight_(0.0)
{
    if (isSet(properties, weight_name))
        weight_ = std::clamp(mlt_properties_anim_get_double(properties, weight_name, position, length), 0.0, 1.0);
}

double WeightedBlend::mix(double first, double second) const
{
    if (has_first_ && has_second_)
        return weight_ * first + (1.0 - weight_) * second;
    if (has_first_)
        return first;
    if (has_second_)
        return second;
    return 0.0;
}

} // namespace Mlt::internal
