// The platform's service table. Each service joins the table together with the init function
// that brings it; until then the table holds only what exists.

#include "mlt_platform_register.h"

#include "ConsumerDNGImage.h"
#include "DNGImageProducer.h"
#include "consumers/consumer_avasset.h"
#include "internal/ServiceTable.h"
#include "producers/producer_marker.h"

namespace {

using mlt::internal::ServiceEntry;

// In registration order: producers, then consumers, then filters.
constexpr ServiceEntry kPlatformServices[] = {
    {mlt_service_producer_type, "dng", producer_image_dng_init},
    {mlt_service_producer_type, "marker", producer_marker_init},
    {mlt_service_consumer_type, "avasset", consumer_avasset_init},
    {mlt_service_consumer_type, "dng", consumer_dng_image_init},
};

} // namespace

extern "C" {

void mlt_platform_register(mlt_repository repository)
{
    mlt::internal::registerServices(repository, kPlatformServices);
}

} // extern "C"
