// The Spherical Video V1 box: a "uuid" box with the spherical-video identifier, followed by
// an RDF/XML description. Made in memory and written only.
#ifndef ENGINE_DECODE_MP4_BOX_UUID_H
#define ENGINE_DECODE_MP4_BOX_UUID_H

#include "MP4Box.h"

namespace Mlt {

class MP4BoxUUID : public MP4Box
{
public:
    // ff cc 82 63 f8 55 4a 93 88 14 58 7a 02 52 1f dd
    static const uint8_t kSphericalV1Id[16];

    // The box is 24 bytes plus the content, which is written without a terminating zero.
    explicit MP4BoxUUID(const std::string& content);

    int Serialize(std::shared_ptr<MP4BoxStream> stream) override;

private:
    std::string content_;
};

} // namespace Mlt

#endif
