#include "StreamReorderSize.h"

#include "H264SPSParser.h"
#include "HevcVpsParser.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvo {

namespace {

constexpr int kCodecH264 = 27;
constexpr int kCodecHevc = 173;
constexpr int kHevcVpsNalType = 32;
constexpr int kHvccHeaderSize = 23;
// The record is parsed from a copy with this much zero padding, so a reader running past a
// damaged length sees zeros.
constexpr size_t kRecordPadding = 64;

int readBE16(const uint8_t* p)
{
    return (int(p[0]) << 8) | int(p[1]);
}

int hevcReorderSize(const uint8_t* record, int length)
{
    if (length < kHvccHeaderSize)
        return kUnknownReorderSize;
    const int arrays = record[22];
    int pos = kHvccHeaderSize;
    for (int a = 0; a < arrays; ++a) {
        if (pos + 3 > length)
            return kUnknownReorderSize;
        const int nalType = record[pos] & 0x3f;
        const int nalCount = readBE16(record + pos + 1);
        pos += 3;
        for (int n = 0; n < nalCount; ++n) {
            if (pos + 2 > length)
                return kUnknownReorderSize;
            const int nalLength = readBE16(record + pos);
            pos += 2;
            if (pos + nalLength > length)
                return kUnknownReorderSize;
            if (nalType == kHevcVpsNalType && nalLength > 0) {
                const int reorder = HevcVpsParser::MaxNumReorderPics(record + pos, nalLength);
                return reorder < 0 ? kUnknownReorderSize : reorder;
            }
            pos += nalLength;
        }
    }
    return kUnknownReorderSize;
}

int h264ReorderSize(const uint8_t* record, int length)
{
    if (length <= 7 || (record[5] & 0x1f) == 0)
        return kUnknownReorderSize;
    const int spsLength = readBE16(record + 6);
    if (spsLength + 8 > length)
        return kUnknownReorderSize;
    H264SPSInfo info;
    if (!H264SPSParser::ParseSPS(record + 8, spsLength, info))
        return kUnknownReorderSize;
    return H264ComputeReorderWindow(info);
}

} // namespace

int get_stream_reorder_size(int codec, const uint8_t* record, int length)
{
    if (!record || length < 1)
        return kUnknownReorderSize;
    if (codec != kCodecH264 && codec != kCodecHevc)
        return kUnknownReorderSize;
    std::vector<uint8_t> copy(size_t(length) + kRecordPadding, 0);
    std::memcpy(copy.data(), record, size_t(length));
    if (codec == kCodecHevc)
        return hevcReorderSize(copy.data(), length);
    return h264ReorderSize(copy.data(), length);
}

namespace {

// MaxDpbMbs of ITU-T H.264 Table A-1; 0 for a level the table lacks.
int64_t maxDpbMbs(const H264SPSInfo& info)
{
    switch (info.level_idc) {
    case 9: case 10: return 396;
    case 11: {
        const bool constrainedProfile = info.profile_idc == 66 || info.profile_idc == 77 || info.profile_idc == 88;
        return constrainedProfile && info.constraint_set3_flag ? 396 : 900; // level 1b
    }
    case 12: case 13: case 20: return 2376;
    case 21: return 4752;
    case 22: case 30: return 8100;
    case 31: return 18000;
    case 32: return 20480;
    case 40: case 41: return 32768;
    case 42: return 34816;
    case 50: return 110400;
    case 51: case 52: return 184320;
    case 60: case 61: case 62: return 696320;
    default: return 0;
    }
}

bool isIntraOnlyProfile(int profileIdc)
{
    switch (profileIdc) {
    case 44: case 86: case 100: case 110: case 122: case 244:
        return true;
    default:
        return false;
    }
}

} // namespace

int H264ComputeReorderWindow(const H264SPSInfo& info)
{
    if (info.pic_order_cnt_type == 2)
        return 0;
    int64_t maxDpbFrames = 0;
    if (const int64_t dpbMbs = maxDpbMbs(info)) {
        const int64_t heightUnits = int64_t(info.pic_height_in_map_units_minus1) + 1;
        const int64_t frameSizeInMbs =
            (int64_t(info.pic_width_in_mbs_minus1) + 1) * (info.frame_mbs_only_flag ? heightUnits : heightUnits * 2);
        maxDpbFrames = frameSizeInMbs < 1 ? 0 : std::min<int64_t>(dpbMbs / frameSizeInMbs, 16);
    }
    int64_t window = std::max<int64_t>({info.max_dec_frame_buffering, info.max_num_ref_frames, maxDpbFrames});
    window = window == 0 ? kUnknownReorderSize : std::min<int64_t>(window, 16);
    if (info.vui_parameters_present_flag && info.bitstream_restriction_flag)
        return int(std::min<int64_t>(window, info.max_num_reorder_frames));
    if (info.constraint_set3_flag && isIntraOnlyProfile(info.profile_idc))
        return 0;
    return int(window);
}

} // namespace tarvo
