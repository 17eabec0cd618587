// A leaf box made in memory from its payload bytes, for boxes written from scratch (also media
// data: an "mdat" made this way writes its payload). The type must not be a container type:
// those are written from their children.
#ifndef ENGINE_DECODE_MP4_BOX_PAYLOAD_H
#define ENGINE_DECODE_MP4_BOX_PAYLOAD_H

#include "MP4Box.h"

namespace Mlt {

class MP4BoxPayload : public MP4Box
{
public:
    MP4BoxPayload(const std::string& type, std::vector<uint8_t> payload);
};

} // namespace Mlt

#endif
