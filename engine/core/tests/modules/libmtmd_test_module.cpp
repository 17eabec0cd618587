// A module library as the repository loads it from a modules folder: it exports
// "mlt_register" and registers one filter.
#include "mlt_properties.h"
#include "mlt_repository.h"

namespace {

void *createModuleFilter(mlt_profile, mlt_service_type, const char *, const void *)
{
    mlt_properties filter = mlt_properties_new();
    mlt_properties_set(filter, "made_by", "module");
    return filter;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void mlt_register(mlt_repository repository)
{
    mlt_repository_register(repository, mlt_service_filter_type, "module_filter", createModuleFilter);
}
