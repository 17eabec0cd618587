// Helpers of the GL effect layer; see effect_utils.h.

#include "effect_utils.h"

#include "lumo_gl.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_service.h"
#include "mlt_properties.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

int get_opengl_render_texture_internal_format(mlt_profile profile)
{
    if (!profile)
        return GL_RGBA;
    const int configured = mlt_properties_get_int(mlt_profile_properties(profile), "out_tex_format");
    if (configured != 0)
        return configured;
    if (profile->color_depth <= 8)
        return GL_RGBA;
    if (profile->color_depth < 32)
        return GL_RGBA16F;
    return GL_RGBA32F;
}

namespace {

// A rectangle component animated properties leave unset.
bool isSet(double value)
{
    return value != DBL_MIN;
}

mlt_rect rectangle(double x, double y, double w, double h)
{
    return mlt_rect{x, y, w, h, 1.0};
}

void store(mlt_rect *target, const mlt_rect &value)
{
    if (target)
        *target = value;
}

} // namespace

extern "C" int mlt_propducer_anim_get_output_rect(mlt_producer producer, mlt_position position, mlt_rect *output,
                                                  mlt_rect *pixels, mlt_rect *bounds, mlt_rect *pixel_bounds)
{
    mlt_properties properties = producer ? mlt_producer_properties(producer) : nullptr;
    mlt_profile profile = producer ? mlt_service_profile(mlt_producer_service(producer)) : nullptr;
    if (!properties || !profile || profile->width <= 0 || profile->height <= 0)
        return -1;
    const double canvasWidth = profile->width;
    const double canvasHeight = profile->height;
    const int length = mlt_producer_get_playtime(producer);

    const mlt_rect scale = mlt_properties_anim_get_rect(properties, "scale", position, length);
    const double sx = isSet(scale.x) ? scale.x : 1.0;
    const double sy = isSet(scale.y) ? scale.y : sx;
    const mlt_rect translate = mlt_properties_anim_get_rect(properties, "translate", position, length);
    const double tx = isSet(translate.x) ? translate.x : 0.0;
    const double ty = isSet(translate.y) ? translate.y : 0.0;
    const double radians = mlt_properties_anim_get_double(properties, "rotate", position, length) * M_PI / 180.0;

    const int width = mlt_properties_get_int(properties, "width");
    const int height = mlt_properties_get_int(properties, "height");
    const bool sized = width > 0 && height > 0;
    const double fit = mlt_producer_get_content_mode_scale(producer);
    const double w = (sized ? width * fit : canvasWidth) * sx;
    const double h = (sized ? height * fit : canvasHeight) * sy;
    const double cx = canvasWidth / 2 + tx * canvasWidth;
    const double cy = canvasHeight / 2 + ty * canvasHeight;
    const mlt_rect placed = rectangle(cx - w / 2, cy - h / 2, w, h);

    // The turned picture's corners lie at the half-extents of its box.
    const double halfWidth = (std::fabs(w * std::cos(radians)) + std::fabs(h * std::sin(radians))) / 2;
    const double halfHeight = (std::fabs(w * std::sin(radians)) + std::fabs(h * std::cos(radians))) / 2;
    const mlt_rect turned = rectangle(cx - halfWidth, cy - halfHeight, 2 * halfWidth, 2 * halfHeight);

    auto fraction = [&](const mlt_rect &r) {
        return rectangle(r.x / canvasWidth, r.y / canvasHeight, r.w / canvasWidth, r.h / canvasHeight);
    };
    store(output, fraction(placed));
    store(pixels, placed);
    store(bounds, fraction(turned));
    store(pixel_bounds, turned);
    return 0;
}
