// The Spherical Video V2 box "sv3d" of a sample entry: a header box naming the metadata
// source and a projection box with the orientation and the projection's own box. Made in
// memory and written only.
#ifndef ENGINE_DECODE_MP4_BOX_SV3D_H
#define ENGINE_DECODE_MP4_BOX_SV3D_H

#include "AVSphericalMapping.h"
#include "MP4Box.h"

#include <vector>

namespace Mlt {

class MP4BoxSV3D : public MP4Box
{
public:
    // The box is 93 bytes for an equirectangular projection (0 or 2), 85 for a cube map (1)
    // and 65 for anything else.
    explicit MP4BoxSV3D(const AVSphericalMapping& mapping);

    int Serialize(std::shared_ptr<MP4BoxStream> stream) override;

private:
    // Everything after the sv3d header.
    std::vector<uint8_t> Body() const;

    AVSphericalMapping mapping_;
};

} // namespace Mlt

#endif
