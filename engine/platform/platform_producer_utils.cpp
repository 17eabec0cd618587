#include "platform_producer_utils.h"

#include "mlt_frame.h"
#include "mlt_producer.h"

#include <cstddef>

namespace {

constexpr double kClampToEdge = 33071; // GL_CLAMP_TO_EDGE
constexpr double kLinear = 9729;       // GL_LINEAR

const char *const kFrameProperties[] = {
    "producer_subtype", "add_mask_hor", "add_mask_ver", "alpha_format", "meta.media.rotate",
    "content_mode",     "crop_rect",    "output_rect",  "border_color", "anchor",
    "scale",            "rotate",       "translate",    "blend_mode",   "opacity",
};

const char *const kTextFrameProperties[] = {
    "producer_subtype", "alpha_format", "content_mode", "border_color", "blend_mode", "opacity",
};

template <size_t N> int passProperties(mlt_producer producer, mlt_frame frame, const char *const (&names)[N])
{
    mlt_properties source = mlt_producer_properties(producer);
    mlt_properties target = mlt_frame_properties(frame);
    if (!source || !target)
        return 1;
    for (const char *name : names)
        mlt_properties_pass_property(target, source, name);
    return 0;
}

} // namespace

extern "C" {

int apply_opengl_common_properties(mlt_producer producer)
{
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_double(properties, "wrap_s", kClampToEdge);
    mlt_properties_set_double(properties, "wrap_t", kClampToEdge);
    mlt_properties_set_double(properties, "min_filter", kLinear);
    return mlt_properties_set_double(properties, "max_filter", kLinear);
}

int pass_frame_producer_properites(mlt_producer producer, mlt_frame frame)
{
    return passProperties(producer, frame, kFrameProperties);
}

int pass_text_frame_producer_properites(mlt_producer producer, mlt_frame frame)
{
    return passProperties(producer, frame, kTextFrameProperties);
}

} // extern "C"
