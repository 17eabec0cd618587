// The platform's service table. Each service joins the table together with the init function
// that brings it; until then the table holds only what exists.

#include "mlt_platform_register.h"

#include "ConsumerDNGImage.h"
#include "DNGImageProducer.h"
#include "consumers/consumer_avasset.h"
#include "consumers/consumer_image.h"
#include "consumers/consumer_preview.h"
#include "consumers/consumer_sdl.h"
#include "consumers/consumer_sdl_preview.h"
#include "consumers/consumer_sdl_still.h"
#include "consumers/filter_avasset.h"
#include "consumers/filter_resample.h"
#include "internal/ServiceTable.h"
#include "decode/producers/producer_avformat.h"
#include "decode/producers/producer_panorama_dorevodev.h"
#include "producers/producer_image.h"
#include "producers/producer_marker.h"
#include "producers/producer_photos.h"

namespace {

using mlt::internal::ServiceEntry;

// In registration order: producers, then consumers, then filters.
constexpr ServiceEntry kPlatformServices[] = {
    {mlt_service_producer_type, "pixbuf", producer_image_init},
    {mlt_service_producer_type, "dng", producer_image_dng_init},
    {mlt_service_producer_type, "photos", producer_photos_init},
    {mlt_service_producer_type, "marker", producer_marker_init},
    {mlt_service_producer_type, "avasset", producer_avformat_init},
    {mlt_service_producer_type, "audiofile", producer_panorama_dorevodev_init_proxy},
    {mlt_service_producer_type, "multi_spec", producer_panorama_dorevodev_init},
    {mlt_service_consumer_type, "avasset", consumer_avasset_init},
    {mlt_service_consumer_type, "pixbuf", consumer_image_init},
    {mlt_service_consumer_type, "dng", consumer_dng_image_init},
    {mlt_service_consumer_type, "sdl_preview", consumer_sdl_preview_init},
    {mlt_service_consumer_type, "sdl_still", consumer_sdl_still_init},
    {mlt_service_consumer_type, "preview", consumer_preview_init},
    // The play consumer that "sdl_preview" makes by id.
    {mlt_service_consumer_type, "sdl", consumer_sdl_init},
    {mlt_service_filter_type, "resample", filter_resample_init},
    {mlt_service_filter_type, "avasset", filter_avasset_init},
};

} // namespace

extern "C" {

void mlt_platform_register(mlt_repository repository)
{
    mlt::internal::registerServices(repository, kPlatformServices);
}

} // extern "C"
