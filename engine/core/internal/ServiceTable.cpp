#include "ServiceTable.h"

namespace mlt::internal {

void registerServices(mlt_repository repository, std::span<const ServiceEntry> services)
{
    for (const ServiceEntry &service : services)
        mlt_repository_register(repository, service.kind, service.id, service.init);
}

} // namespace mlt::internal
