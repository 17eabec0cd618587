/*
 * Repository.h -- the service repository's record: its own bag (which keeps the loaded module
 * libraries) and one table per service kind.
 */
#ifndef MLT_INTERNAL_REPOSITORY_H
#define MLT_INTERNAL_REPOSITORY_H

#include "mlt_properties.h"
#include "mlt_types.h"

struct mlt_repository_s
{
    struct mlt_properties_s parent; /* module libraries, by path; the cached "languages" */
    mlt_properties consumers;
    mlt_properties filters;
    mlt_properties producers;
    mlt_properties transitions;
};

namespace mlt::internal {

// A repository with empty tables and no module library; null when out of memory. Closing its
// bag closes the tables before the libraries they point into are unloaded.
mlt_repository newRepository();

// The table of a service kind (2 producer, 6 filter, 7 transition, 8 consumer); null for any
// other kind or a null repository.
mlt_properties repositoryTable(mlt_repository repository, mlt_service_type kind);

} // namespace mlt::internal

#endif
