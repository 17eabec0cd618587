/*
 * ServiceTable.h -- a registration table of built-in services: kind, id and init function,
 * registered into a repository in table order.
 *
 * The core, the effect layer and the platform layer each keep one table of what they bring;
 * a service joins its table together with the init function that makes it.
 */
#ifndef MLT_INTERNAL_SERVICE_TABLE_H
#define MLT_INTERNAL_SERVICE_TABLE_H

#include "mlt_repository.h"
#include "mlt_types.h"

#include <span>

namespace mlt::internal {

struct ServiceEntry
{
    mlt_service_type kind;
    const char *id;
    mlt_service_creator init;
};

// Registers every entry, first to last; a later entry of the same kind and id replaces an
// earlier one, as the repository does.
void registerServices(mlt_repository repository, std::span<const ServiceEntry> services);

} // namespace mlt::internal

#endif
