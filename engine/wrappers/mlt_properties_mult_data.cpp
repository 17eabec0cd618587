#include "mlt_properties_mult_data.h"

#include "MltWeightedBlend.h"
#include "mlt_properties.h"

extern "C" {

void mlt_properties_anim_get_rect_mult_data(mlt_rect *result, mlt_properties properties, const char *name,
                                            const char *second_name, const char *weight_name,
                                            mlt_position position, mlt_position second_position,
                                            mlt_position length)
{
    if (!result)
        return;
    const Mlt::internal::WeightedBlend blend(properties, name, second_name, weight_name, position, length);
    // An unset operand is never read, so its unset markers cannot leak into the result.
    const mlt_rect zero = {0, 0, 0, 0, 0};
    const mlt_rect first = blend.has_first() ? mlt_properties_anim_get_rect(properties, name, position, length) : zero;
    const mlt_rect second =
        blend.has_second() ? mlt_properties_anim_get_rect(properties, second_name, second_position, length) : zero;
    result->x = blend.mix(first.x, second.x);
    result->y = blend.mix(first.y, second.y);
    result->w = blend.mix(first.w, second.w);
    result->h = blend.mix(first.h, second.h);
    result->o = blend.mix(first.o, second.o);
}

} // extern "C"
