// Reads the largest vps_max_num_reorder_pics of an H.265 video parameter set (ITU-T H.265
// 7.3.2.1), the value that decides an H.265 stream's reorder window.
#ifndef ENGINE_DECODE_DEMUX_HEVC_VPS_PARSER_H
#define ENGINE_DECODE_DEMUX_HEVC_VPS_PARSER_H

#include <cstdint>

namespace tarvo {

class HevcVpsParser
{
public:
    // nal: one VPS NAL unit including its two-byte header. -1 when it is too short to hold
    // one; otherwise the largest reorder value read (0: no reordering).
    static int MaxNumReorderPics(const uint8_t* nal, int length);
};

} // namespace tarvo

#endif
