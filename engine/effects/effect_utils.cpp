// Helpers of the GL effect layer; see effect_utils.h.

#include "effect_utils.h"

#include "lumo_gl.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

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
