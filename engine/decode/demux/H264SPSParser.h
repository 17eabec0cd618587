// Reads the reorder-relevant fields of an H.264 sequence parameter set (ITU-T H.264
// 7.3.2.1.1 and E.1.1). Truncated or malformed data reads as zero bits; nothing throws.
#ifndef ENGINE_DECODE_DEMUX_H264_SPS_PARSER_H
#define ENGINE_DECODE_DEMUX_H264_SPS_PARSER_H

#include "BitReader.h"
#include "H264SPSInfo.h"

#include <cstddef>
#include <cstdint>

namespace tarvo {

class H264SPSParser
{
public:
    // nal: one SPS NAL unit including its one-byte header. False (info untouched) for a
    // length <= 1.
    static bool ParseSPS(const uint8_t* nal, int length, H264SPSInfo& info);
    static void ParseVUI(BitReader& reader, H264SPSInfo& info);
    static void SkipHRD(BitReader& reader);

private:
    static void SkipScalingList(BitReader& reader, int size);
    static void ParseChromaFormat(BitReader& reader, int profileIdc);
    static void ParsePicOrderCount(BitReader& reader, H264SPSInfo& info);
};

} // namespace tarvo

#endif
