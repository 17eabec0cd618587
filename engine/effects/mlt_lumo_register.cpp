// The effect layer's service table. Its producers, filters and transitions join the table
// together with the init functions that bring them.

#include "mlt_lumo_register.h"

#include "base/tarvo_log.h"
#include "filter_glsl_manager.h"
#include "internal/ServiceTable.h"
#include "lumo_frame_texture.h"
#include "mlt_frame.h"

namespace {

using mlt::internal::ServiceEntry;

// In registration order: producers, then filters, then transitions.
constexpr ServiceEntry kLumoServices[] = {
    {mlt_service_filter_type, "glsl.manager", filter_glsl_manager_init},
};

} // namespace

extern "C" {

void mlt_lumo_register(mlt_repository repository)
{
    TARVO_LOGI(TARVO_LOG_MODULE_FILTER, "gl factory register");
    mlt_frame_set_image_transfer(lumo_frame_transfer_image);
    mlt::internal::registerServices(repository, kLumoServices);
}

} // extern "C"
