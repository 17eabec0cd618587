#include "XplatHostHooks.h"

#include "mlt_factory.h"
#include "mlt_properties.h"

namespace {

void* globalHook(const char* name)
{
    mlt_properties global = mlt_global_properties();
    return global != nullptr ? mlt_properties_get_data(global, name, nullptr) : nullptr;
}

} // namespace

std::shared_ptr<MetaAsyncWorkerInterface> XplatHostHooks::createMetaWorker(mlt_producer producer)
{
    auto create = reinterpret_cast<CreateMetaWorker>(globalHook(kCreateMetaWorker));
    return create != nullptr ? create(producer) : nullptr;
}

XplatHostHooks::ProxySampleOffset XplatHostHooks::proxySampleOffset()
{
    return reinterpret_cast<ProxySampleOffset>(globalHook(kProxySampleOffset));
}
