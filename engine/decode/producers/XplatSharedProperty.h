// Shared objects attached to an engine property bag: the bag holds a heap copy of the shared
// pointer (one reference, dropped with the property) and every reader takes its own.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_SHARED_PROPERTY_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_SHARED_PROPERTY_H

#include "mlt_properties.h"

#include <memory>

namespace XplatSharedProperty {

template <class T>
void destroyHolder(void* holder)
{
    delete static_cast<std::shared_ptr<T>*>(holder);
}

// An empty pointer clears the property (no data).
template <class T>
int set(mlt_properties properties, const char* name, const std::shared_ptr<T>& value)
{
    if (!value)
        return mlt_properties_set_data(properties, name, nullptr, 0, nullptr, nullptr);
    return mlt_properties_set_data(properties, name, new std::shared_ptr<T>(value),
                                   static_cast<int>(sizeof(std::shared_ptr<T>)), destroyHolder<T>, nullptr);
}

template <class T>
std::shared_ptr<T> get(mlt_properties properties, const char* name)
{
    auto* holder = static_cast<std::shared_ptr<T>*>(mlt_properties_get_data(properties, name, nullptr));
    return holder != nullptr ? *holder : nullptr;
}

} // namespace XplatSharedProperty

#endif
