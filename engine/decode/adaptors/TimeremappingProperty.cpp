#include "TimeremappingProperty.h"

#include "Timeremapping.h"
#include "mlt_properties.h"

#include <mutex>

namespace {

using Holder = std::shared_ptr<Timeremapping>;

void destroyHolder(void* holder)
{
    delete static_cast<Holder*>(holder);
}

} // namespace

std::shared_ptr<Timeremapping> TimeremappingProperty::get(mlt_properties properties)
{
    if (properties == nullptr)
        return nullptr;
    auto* holder = static_cast<Holder*>(mlt_properties_get_data(properties, kName, nullptr));
    return holder != nullptr ? *holder : nullptr;
}

void TimeremappingProperty::set(mlt_properties properties, const std::shared_ptr<Timeremapping>& remapping)
{
    if (properties == nullptr)
        return;
    if (!remapping) {
        mlt_properties_set_data(properties, kName, nullptr, 0, nullptr, nullptr);
        return;
    }
    mlt_properties_set_data(properties, kName, new Holder(remapping), 0, destroyHolder, nullptr);
}

int64_t TimeremappingProperty::sourcePosition(mlt_properties producer, Timeremapping* remapping, int64_t position,
                                              int32_t* segmentIndex)
{
    const bool remapped = remapping != nullptr && producer != nullptr &&
                          (mlt_properties_get(producer, "speed") != nullptr ||
                           mlt_properties_get(producer, "segments") != nullptr);
    if (!remapped) {
        if (segmentIndex != nullptr)
            *segmentIndex = 0;
        return position;
    }
    std::lock_guard<Timeremapping> lock(*remapping);
    if (segmentIndex != nullptr)
        *segmentIndex = remapping->get_segment_index_at_remapping_position(position);
    return remapping->get_original_position(position);
}
