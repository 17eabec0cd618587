// How a spherical (360-degree) video is projected; written into the "sv3d" box of an export.
#ifndef ENGINE_DECODE_AV_SPHERICAL_MAPPING_H
#define ENGINE_DECODE_AV_SPHERICAL_MAPPING_H

#include <cstdint>

namespace Mlt {

struct AVSphericalMapping
{
    // 0 equirectangular, 1 cube map, 2 tiled equirectangular; any other value gets no
    // projection-specific box.
    int32_t projection = 0;
    // Orientation in degrees, fixed point 16.16.
    int32_t yaw = 0;
    int32_t pitch = 0;
    int32_t roll = 0;
    // Equirectangular crop bounds, fixed point 0.32.
    uint32_t bound_left = 0;
    uint32_t bound_top = 0;
    uint32_t bound_right = 0;
    uint32_t bound_bottom = 0;
    // Cube-map padding in pixels.
    uint32_t padding = 0;
};

} // namespace Mlt

#endif
