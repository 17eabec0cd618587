// The core's service table. The audio filters of the effect layer join it between the "null"
// consumer and the producers, and its "mix" transition at the end, once their init functions
// exist.

#include "mlt_core_register.h"

#include "consumer_null.h"
#include "internal/ServiceTable.h"
#include "producer_colour.h"
#include "producer_consumer.h"
#include "producer_loader.h"

namespace {

using mlt::internal::ServiceEntry;

constexpr ServiceEntry kCoreServices[] = {
    {mlt_service_consumer_type, "null", consumer_null_init},
    {mlt_service_producer_type, "abnormal", producer_loader_init},
    {mlt_service_producer_type, "color", producer_colour_init},
    {mlt_service_producer_type, "colour", producer_colour_init},
    {mlt_service_producer_type, "consumer", producer_consumer_init},
    {mlt_service_producer_type, "loader", producer_loader_init},
    {mlt_service_producer_type, "loader_cpu", producer_loader_init},
    {mlt_service_producer_type, "loader_mediaplayer", producer_loader_init},
    {mlt_service_producer_type, "loader_android_mediacodec_uri", producer_loader_init},
    {mlt_service_producer_type, "loader_android_bitmap_uri", producer_loader_init},
    {mlt_service_producer_type, "loader_stream_mediacodec", producer_loader_init},
    {mlt_service_producer_type, "loader_color", producer_loader_init},
    {mlt_service_producer_type, "loader_android_camera", producer_loader_init},
    {mlt_service_producer_type, "loader_android_panorama", producer_loader_init},
    {mlt_service_producer_type, "loader_android_dorevodev", producer_loader_init},
    {mlt_service_producer_type, "loader_android_panorama_uri", producer_loader_init},
};

} // namespace

extern "C" {

void mlt_core_register(mlt_repository repository)
{
    if (repository)
        mlt::internal::registerServices(repository, kCoreServices);
}

} // extern "C"
