// The platform's service table. Each service joins the table together with the init function
// that brings it; until then the table holds only what exists.

#include "mlt_platform_register.h"

#include "mlt_repository.h"

#include <array>

namespace {

struct platform_service
{
    mlt_service_type kind;
    const char *id;
    mlt_service_creator init;
};

// In registration order: producers, then consumers, then filters.
constexpr std::array<platform_service, 0> kPlatformServices{};

} // namespace

extern "C" {

void mlt_platform_register(mlt_repository repository)
{
    for (const platform_service &service : kPlatformServices)
        mlt_repository_register(repository, service.kind, service.id, service.init);
}

} // extern "C"
