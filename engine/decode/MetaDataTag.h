// Codec tags of the streams that carry the cameras' own metadata.
#ifndef ENGINE_DECODE_META_DATA_TAG_H
#define ENGINE_DECODE_META_DATA_TAG_H

extern "C" {
#include <libavutil/macros.h>
}

#include <array>
#include <cstdint>

namespace business {

// The camera metadata box type, "dbgi", and the white-label metadata box type, as FFmpeg
// stores codec tags (first character in the low byte).
inline constexpr std::array<uint32_t, 3> kMetaDataTag = {
    MKTAG('p', 'z', 'r', 'x'),
    MKTAG('d', 'b', 'g', 'i'),
    MKTAG('q', 'l', 'r', 'x'),
};

} // namespace business

#endif
