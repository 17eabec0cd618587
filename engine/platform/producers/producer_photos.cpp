/*
 * producer_photos.cpp -- the chain of movie producers behind "photos".
 */
#include "producer_photos.h"

#include "decode/producers/producer_avformat.h"
#include "decode/producers/producer_panorama_dorevodev.h"

extern "C" {

int USE_AVFORMAT = 1;

void *producer_photos_init(mlt_profile profile, mlt_service_type type, const char *id, const void *arg)
{
    const auto *resource = static_cast<const char *>(arg);
    if (!resource)
        return nullptr;
    void *producer = nullptr;
    if (USE_AVFORMAT) {
        // The resource as the multi-source producer's only source: an origin without a proxy.
        const dorevodev_paths paths{resource, nullptr};
        producer = producer_panorama_dorevodev_init(profile, type, "multi_spec", &paths);
        if (!producer)
            producer = producer_avformat_init(profile, type, "avasset", resource);
    }
    // The platform's asset-reader producer would be the last resort here; there is none in this
    // build, so a resource neither of the above opens stays unopened.
    return producer;
}

} // extern "C"
