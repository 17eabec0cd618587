// The sequence-parameter-set values that decide an H.264 stream's reorder window, named as
// in ITU-T H.264 (7.4.2.1.1 and Annex E), with the values assumed before parsing.
#ifndef ENGINE_DECODE_DEMUX_H264_SPS_INFO_H
#define ENGINE_DECODE_DEMUX_H264_SPS_INFO_H

namespace tarvo {

struct H264SPSInfo
{
    int profile_idc = 0;
    int level_idc = 0;
    bool constraint_set3_flag = false;
    int pic_order_cnt_type = 0;
    int pic_width_in_mbs_minus1 = 0;
    int pic_height_in_map_units_minus1 = 0;
    bool frame_mbs_only_flag = true;
    int max_num_ref_frames = 0;
    bool vui_parameters_present_flag = false;
    bool bitstream_restriction_flag = false;
    int max_num_reorder_frames = 0;
    int max_dec_frame_buffering = 0;
};

} // namespace tarvo

#endif
