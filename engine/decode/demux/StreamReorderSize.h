// The reorder window of an H.264 or H.265 stream: how many decoded frames a consumer holds
// before their presentation order is certain. Computed from the codec configuration record
// the container keeps beside the stream (avcC, hvcC), without decoding. 16, the largest
// window a decoded picture buffer can need, stands for "unknown".
#ifndef ENGINE_DECODE_DEMUX_STREAM_REORDER_SIZE_H
#define ENGINE_DECODE_DEMUX_STREAM_REORDER_SIZE_H

#include "H264SPSInfo.h"

#include <cstdint>

namespace tarvo {

constexpr int kUnknownReorderSize = 16;

// codec: FFmpeg codec ID (27 H.264, 173 H.265); any other codec gives 16.
int get_stream_reorder_size(int codec, const uint8_t* record, int length);

// The window of an H.264 stream from its parsed SPS.
int H264ComputeReorderWindow(const H264SPSInfo& info);

} // namespace tarvo

#endif
