#include "Repository.h"

#include <cstdlib>

namespace mlt::internal {

namespace {

void closeTables(void *bag)
{
    auto repository = static_cast<mlt_repository>(static_cast<mlt_properties>(bag)->child);
    mlt_properties_close(repository->consumers);
    mlt_properties_close(repository->filters);
    mlt_properties_close(repository->producers);
    mlt_properties_close(repository->transitions);
}

} // namespace

mlt_repository newRepository()
{
    auto repository = static_cast<mlt_repository>(std::calloc(1, sizeof(struct mlt_repository_s)));
    if (!repository)
        return nullptr;
    if (mlt_properties_init(&repository->parent, repository) != 0) {
        std::free(repository);
        return nullptr;
    }
    repository->consumers = mlt_properties_new();
    repository->filters = mlt_properties_new();
    repository->producers = mlt_properties_new();
    repository->transitions = mlt_properties_new();
    repository->parent.close = closeTables;
    if (!repository->consumers || !repository->filters || !repository->producers || !repository->transitions) {
        mlt_properties_close(&repository->parent);
        return nullptr;
    }
    return repository;
}

mlt_properties repositoryTable(mlt_repository repository, mlt_service_type kind)
{
    if (!repository)
        return nullptr;
    switch (kind) {
    case mlt_service_producer_type:
        return repository->producers;
    case mlt_service_filter_type:
        return repository->filters;
    case mlt_service_transition_type:
        return repository->transitions;
    case mlt_service_consumer_type:
        return repository->consumers;
    default:
        return nullptr;
    }
}

} // namespace mlt::internal
