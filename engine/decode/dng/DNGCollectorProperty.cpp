#include "DNGCollectorProperty.h"

#include "mlt_properties.h"

#include <new>

namespace {

using CollectorPointer = std::shared_ptr<DNGMetaCollector>;

void deletePointer(void* pointer)
{
    delete static_cast<CollectorPointer*>(pointer);
}

} // namespace

int DNGCollectorProperty::set(mlt_properties properties, const std::shared_ptr<DNGMetaCollector>& collector)
{
    if (!properties)
        return 1;
    auto* copy = new (std::nothrow) CollectorPointer(collector);
    if (!copy)
        return 1;
    return mlt_properties_set_data(properties, kName, copy, 0, deletePointer, nullptr);
}

bool DNGCollectorProperty::has(mlt_properties properties)
{
    return properties && mlt_properties_get_data(properties, kName, nullptr) != nullptr;
}

std::shared_ptr<DNGMetaCollector> DNGCollectorProperty::get(mlt_properties properties)
{
    auto* pointer = properties ? static_cast<CollectorPointer*>(mlt_properties_get_data(properties, kName, nullptr))
                               : nullptr;
    return pointer ? *pointer : nullptr;
}
