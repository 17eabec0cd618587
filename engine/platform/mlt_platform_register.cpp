// The platform's service table. Each service joins the table together with the init function
// that brings it; until then the table holds only what exists.

#include "mlt_platform_register.h"

#include "internal/ServiceTable.h"

#include <array>

namespace {

// In registration order: producers, then consumers, then filters.
constexpr std::array<mlt::internal::ServiceEntry, 0> kPlatformServices{};

} // namespace

extern "C" {

void mlt_platform_register(mlt_repository repository)
{
    mlt::internal::registerServices(repository, kPlatformServices);
}

} // extern "C"
