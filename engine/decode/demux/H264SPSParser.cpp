#include "H264SPSParser.h"

#include <vector>

namespace tarvo {

namespace {

// Drops emulation-prevention bytes: a 0x03 (at index 2 or later) after two zero bytes.
std::vector<uint8_t> unescapeSps(const uint8_t* nal, int length)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(length));
    int zeros = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t byte = nal[i];
        if (i >= 2 && zeros >= 2 && byte == 0x03) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        out.push_back(byte);
    }
    return out;
}

// Values beyond the int range only come from damaged data; holding them at the largest int
// keeps later arithmetic and comparisons sound.
int clampUE(uint32_t value)
{
    return value > 0x7fffffffu ? 0x7fffffff : int(value);
}

bool hasChromaFormatFields(int profileIdc)
{
    switch (profileIdc) {
    case 44: case 83: case 86: case 100: case 110: case 118: case 122: case 128: case 244:
        return true;
    default:
        return false;
    }
}

} // namespace

void H264SPSParser::SkipScalingList(BitReader& reader, int size)
{
    int lastScale = 8;
    int nextScale = 8;
    for (int j = 0; j < size && nextScale != 0; ++j) {
        const int32_t delta = reader.ReadSE();
        nextScale = int((int64_t(lastScale) + delta + 256) % 256);
        if (nextScale < 0)
            nextScale += 256;
        if (nextScale != 0)
            lastScale = nextScale;
    }
}

void H264SPSParser::ParseChromaFormat(BitReader& reader, int profileIdc)
{
    if (!hasChromaFormatFields(profileIdc))
        return;
    const uint32_t chromaFormatIdc = reader.ReadUE();
    if (chromaFormatIdc == 3)
        reader.SkipBits(1); // separate_colour_plane_flag
    reader.ReadUE();        // bit_depth_luma_minus8
    reader.ReadUE();        // bit_depth_chroma_minus8
    reader.SkipBits(1);     // qpprime_y_zero_transform_bypass_flag
    if (!reader.ReadFlag()) // seq_scaling_matrix_present_flag
        return;
    const int lists = chromaFormatIdc == 3 ? 12 : 8;
    for (int i = 0; i < lists; ++i) {
        if (reader.ReadFlag())
            SkipScalingList(reader, i < 6 ? 16 : 64);
    }
}

void H264SPSParser::ParsePicOrderCount(BitReader& reader, H264SPSInfo& info)
{
    reader.ReadUE(); // log2_max_frame_num_minus4
    info.pic_order_cnt_type = clampUE(reader.ReadUE());
    if (info.pic_order_cnt_type == 0) {
        reader.ReadUE(); // log2_max_pic_order_cnt_lsb_minus4
    } else if (info.pic_order_cnt_type == 1) {
        reader.SkipBits(1); // delta_pic_order_always_zero_flag
        reader.ReadSE();    // offset_for_non_ref_pic
        reader.ReadSE();    // offset_for_top_to_bottom_field
        const uint32_t cycle = reader.ReadUE();
        // Each entry takes at least one bit, so a damaged count ends with the data.
        for (uint32_t i = 0; i < cycle && !reader.AtEnd(); ++i)
            reader.ReadSE();
    }
}

bool H264SPSParser::ParseSPS(const uint8_t* nal, int length, H264SPSInfo& info)
{
    if (!nal || length <= 1)
        return false;
    const std::vector<uint8_t> rbsp = unescapeSps(nal, length);
    BitReader reader(rbsp.data() + 1, rbsp.size() - 1);

    info.profile_idc = int(reader.ReadBits(8));
    reader.SkipBits(3); // constraint_set0..2_flag
    info.constraint_set3_flag = reader.ReadFlag();
    reader.SkipBits(4);
    info.level_idc = int(reader.ReadBits(8));
    reader.ReadUE(); // seq_parameter_set_id
    ParseChromaFormat(reader, info.profile_idc);
    ParsePicOrderCount(reader, info);

    info.max_num_ref_frames = clampUE(reader.ReadUE());
    reader.SkipBits(1); // gaps_in_frame_num_value_allowed_flag
    info.pic_width_in_mbs_minus1 = clampUE(reader.ReadUE());
    info.pic_height_in_map_units_minus1 = clampUE(reader.ReadUE());
    info.frame_mbs_only_flag = reader.ReadFlag();
    if (!info.frame_mbs_only_flag)
        reader.SkipBits(1); // mb_adaptive_frame_field_flag
    reader.SkipBits(1);     // direct_8x8_inference_flag
    if (reader.ReadFlag()) { // frame_cropping_flag
        for (int i = 0; i < 4; ++i)
            reader.ReadUE();
    }
    info.vui_parameters_present_flag = reader.ReadFlag();
    if (info.vui_parameters_present_flag)
        ParseVUI(reader, info);
    return true;
}

void H264SPSParser::ParseVUI(BitReader& reader, H264SPSInfo& info)
{
    if (reader.ReadFlag()) { // aspect_ratio_info_present_flag
        if (reader.ReadBits(8) == 255) {
            reader.SkipBits(16); // sar_width
            reader.SkipBits(16); // sar_height
        }
    }
    if (reader.ReadFlag())  // overscan_info_present_flag
        reader.SkipBits(1); // overscan_appropriate_flag
    if (reader.ReadFlag()) { // video_signal_type_present_flag
        reader.SkipBits(3);  // video_format
        reader.SkipBits(1);  // video_full_range_flag
        if (reader.ReadFlag())
            reader.SkipBits(24); // colour_primaries, transfer, matrix
    }
    if (reader.ReadFlag()) { // chroma_loc_info_present_flag
        reader.ReadUE();
        reader.ReadUE();
    }
    if (reader.ReadFlag()) { // timing_info_present_flag
        reader.SkipBits(32);     // num_units_in_tick
        reader.SkipBits(32);     // time_scale
        reader.SkipBits(1);      // fixed_frame_rate_flag
    }
    const bool nalHrd = reader.ReadFlag();
    if (nalHrd)
        SkipHRD(reader);
    const bool vclHrd = reader.ReadFlag();
    if (vclHrd)
        SkipHRD(reader);
    if (nalHrd || vclHrd)
        reader.SkipBits(1); // low_delay_hrd_flag
    reader.SkipBits(1);     // pic_struct_present_flag
    info.bitstream_restriction_flag = reader.ReadFlag();
    if (!info.bitstream_restriction_flag)
        return;
    reader.SkipBits(1); // motion_vectors_over_pic_boundaries_flag
    reader.ReadUE();    // max_bytes_per_pic_denom
    reader.ReadUE();    // max_bits_per_mb_denom
    reader.ReadUE();    // log2_max_mv_length_horizontal
    reader.ReadUE();    // log2_max_mv_length_vertical
    info.max_num_reorder_frames = clampUE(reader.ReadUE());
    info.max_dec_frame_buffering = clampUE(reader.ReadUE());
}

void H264SPSParser::SkipHRD(BitReader& reader)
{
    const uint32_t cpbCountMinus1 = reader.ReadUE();
    reader.SkipBits(4); // bit_rate_scale
    reader.SkipBits(4); // cpb_size_scale
    // The standard allows at most 32 entries; a damaged count stops at the end of the data.
    for (uint64_t i = 0; i <= cpbCountMinus1 && !reader.AtEnd(); ++i) {
        reader.ReadUE();    // bit_rate_value_minus1
        reader.ReadUE();    // cpb_size_value_minus1
        reader.SkipBits(1); // cbr_flag
    }
    reader.SkipBits(5 * 4); // initial delay, removal delay, output delay, time offset lengths
}

} // namespace tarvo
