// Reorder windows from hand-built avcC/hvcC records: every field on the road to the value is
// written bit by bit here, so a parser that reads one bit too many or too few gives a wrong
// window.

#include "demux/BitReader.h"
#include "demux/H264SPSParser.h"
#include "demux/StreamReorderSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kH264 = 27;
constexpr int kHevc = 173;

class BitWriter
{
public:
    void bits(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit(int((value >> i) & 1u));
    }
    void bit(int b)
    {
        if (used_ == 0)
            bytes_.push_back(0);
        if (b)
            bytes_.back() |= uint8_t(0x80u >> used_);
        used_ = (used_ + 1) % 8;
    }
    void ue(uint32_t value)
    {
        const uint64_t code = uint64_t(value) + 1;
        int length = 0;
        while ((code >> (length + 1)) != 0)
            ++length;
        bits(0, length);
        bits(code, length + 1);
    }
    void se(int32_t value) { ue(value > 0 ? uint32_t(2 * value - 1) : uint32_t(-2 * int64_t(value))); }
    // rbsp_trailing_bits
    std::vector<uint8_t> finish()
    {
        bit(1);
        while (used_ != 0)
            bit(0);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// Inserts emulation-prevention bytes as an encoder does.
std::vector<uint8_t> escape(const std::vector<uint8_t>& rbsp)
{
    std::vector<uint8_t> out;
    int zeros = 0;
    for (uint8_t byte : rbsp) {
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

struct Vui
{
    bool aspect255 = false;
    bool videoSignal = false;
    bool timing = false;
    bool nalHrd = false;
    bool picStruct = false;
    bool restriction = false;
    int maxReorder = 0;
    int maxDecBuffering = 0;
};

struct Sps
{
    int profile = 66;
    bool constraintSet3 = false;
    int level = 40;
    bool scalingMatrix = false;
    int pocType = 0;
    int maxRefFrames = 4;
    int widthMbs = 120;
    int heightMapUnits = 68;
    bool frameMbsOnly = true;
    bool cropping = false;
    bool hasVui = false;
    Vui vui;
};

void writeHrd(BitWriter& w)
{
    w.ue(1);        // cpb_cnt_minus1: two entries
    w.bits(4, 4);   // bit_rate_scale
    w.bits(6, 4);   // cpb_size_scale
    for (int i = 0; i < 2; ++i) {
        w.ue(1000 + i);
        w.ue(2000 + i);
        w.bit(i);
    }
    w.bits(23, 5);
    w.bits(23, 5);
    w.bits(23, 5);
    w.bits(24, 5);
}

void writeVui(BitWriter& w, const Vui& v)
{
    w.bit(v.aspect255);
    if (v.aspect255) {
        w.bits(255, 8);
        w.bits(4, 16);
        w.bits(3, 16);
    }
    w.bit(0); // overscan_info_present_flag
    w.bit(v.videoSignal);
    if (v.videoSignal) {
        w.bits(5, 3);
        w.bit(1);
        w.bit(1);
        w.bits(1, 8);
        w.bits(1, 8);
        w.bits(1, 8);
    }
    w.bit(0); // chroma_loc_info_present_flag
    w.bit(v.timing);
    if (v.timing) {
        w.bits(1001, 32);
        w.bits(60000, 32);
        w.bit(1);
    }
    w.bit(v.nalHrd);
    if (v.nalHrd)
        writeHrd(w);
    w.bit(0); // vcl_hrd_parameters_present_flag
    if (v.nalHrd)
        w.bit(0); // low_delay_hrd_flag
    w.bit(v.picStruct);
    w.bit(v.restriction);
    if (v.restriction) {
        w.bit(1);
        w.ue(2);
        w.ue(1);
        w.ue(16);
        w.ue(16);
        w.ue(uint32_t(v.maxReorder));
        w.ue(uint32_t(v.maxDecBuffering));
    }
}

std::vector<uint8_t> spsNal(const Sps& s)
{
    BitWriter w;
    w.bits(s.profile, 8);
    w.bits(0, 3);
    w.bit(s.constraintSet3);
    w.bits(0, 4);
    w.bits(s.level, 8);
    w.ue(0); // seq_parameter_set_id
    if (s.profile == 100 || s.profile == 244) {
        w.ue(1); // chroma_format_idc 4:2:0
        w.ue(0);
        w.ue(0);
        w.bit(0);
        w.bit(s.scalingMatrix);
        if (s.scalingMatrix) {
            for (int i = 0; i < 8; ++i) {
                const bool present = i == 0 || i == 6;
                w.bit(present);
                if (present) {
                    // Deltas that reach nextScale 0 early end the list, as encoders write them.
                    w.se(5);
                    w.se(-3);
                    w.se(-10);
                }
            }
        }
    }
    w.ue(0); // log2_max_frame_num_minus4
    w.ue(uint32_t(s.pocType));
    if (s.pocType == 0) {
        w.ue(2);
    } else if (s.pocType == 1) {
        w.bit(0);
        w.se(-1);
        w.se(2);
        w.ue(2);
        w.se(1);
        w.se(-1);
    }
    w.ue(uint32_t(s.maxRefFrames));
    w.bit(0);
    w.ue(uint32_t(s.widthMbs - 1));
    w.ue(uint32_t(s.heightMapUnits - 1));
    w.bit(s.frameMbsOnly);
    if (!s.frameMbsOnly)
        w.bit(1);
    w.bit(1); // direct_8x8_inference_flag
    w.bit(s.cropping);
    if (s.cropping) {
        w.ue(0);
        w.ue(0);
        w.ue(0);
        w.ue(4);
    }
    w.bit(s.hasVui);
    if (s.hasVui)
        writeVui(w, s.vui);
    std::vector<uint8_t> nal = {0x67};
    const std::vector<uint8_t> body = escape(w.finish());
    nal.insert(nal.end(), body.begin(), body.end());
    return nal;
}

std::vector<uint8_t> avcC(const std::vector<uint8_t>& sps, uint8_t spsCountByte = 0xE1)
{
    std::vector<uint8_t> record = {1, sps.size() > 1 ? sps[1] : uint8_t(0), 0, 40, 0xFF, spsCountByte,
                                   uint8_t(sps.size() >> 8), uint8_t(sps.size())};
    record.insert(record.end(), sps.begin(), sps.end());
    const std::vector<uint8_t> pps = {0x68, 0xEE, 0x3C, 0x80};
    record.push_back(1);
    record.push_back(0);
    record.push_back(uint8_t(pps.size()));
    record.insert(record.end(), pps.begin(), pps.end());
    return record;
}

int h264Window(const Sps& sps)
{
    const std::vector<uint8_t> record = avcC(spsNal(sps));
    return tarvo::get_stream_reorder_size(kH264, record.data(), int(record.size()));
}

struct H264Case
{
    const char* name;
    Sps sps;
    int expected;
};

Sps withVui(Sps s, Vui v)
{
    s.hasVui = true;
    s.vui = v;
    return s;
}

Sps make(int profile, int level, bool cs3, int refs, int widthMbs, int heightUnits)
{
    Sps s;
    s.profile = profile;
    s.level = level;
    s.constraintSet3 = cs3;
    s.maxRefFrames = refs;
    s.widthMbs = widthMbs;
    s.heightMapUnits = heightUnits;
    return s;
}

Sps pocType(Sps s, int type)
{
    s.pocType = type;
    return s;
}

Sps interlaced(Sps s)
{
    s.frameMbsOnly = false;
    return s;
}

Sps scaled(Sps s)
{
    s.scalingMatrix = true;
    s.cropping = true;
    return s;
}

Vui restriction(int reorder, int decBuffering)
{
    Vui v;
    v.restriction = true;
    v.maxReorder = reorder;
    v.maxDecBuffering = decBuffering;
    return v;
}

Vui everything(int reorder)
{
    Vui v = restriction(reorder, 4);
    v.aspect255 = true;
    v.videoSignal = true;
    v.timing = true;
    v.nalHrd = true;
    v.picStruct = true;
    return v;
}

Vui picStructOnly(int reorder)
{
    Vui v = restriction(reorder, 3);
    v.picStruct = true;
    return v;
}

const H264Case kH264Cases[] = {
    {"PocType2IsZeroWhateverTheLevel", pocType(make(66, 40, false, 4, 120, 68), 2), 0},
    {"PocType2AtUnknownLevel", pocType(make(66, 99, false, 0, 120, 68), 2), 0},
    {"Level40Progressive1088NoVui", make(77, 40, false, 4, 120, 68), 4},
    {"Level40NoRefsStillGetsDpbFrames", make(77, 40, false, 0, 120, 68), 4},
    {"PocType1IsParsed", pocType(make(77, 40, false, 4, 120, 68), 1), 4},
    {"RestrictionLimitsToReorderFrames", withVui(make(77, 40, false, 4, 120, 68), restriction(2, 4)), 2},
    {"RestrictionCannotRaiseTheWindow", withVui(make(77, 40, false, 1, 120, 68), restriction(9, 1)), 4},
    {"Level1bBaselineUses396", make(66, 11, true, 1, 11, 9), 4},
    {"Level11WithoutConstraintUses900", make(66, 11, false, 1, 11, 9), 9},
    {"Level1bMainUses396", make(77, 11, true, 1, 11, 9), 4},
    {"Level11HighProfileIsNotLevel1b", make(100, 11, false, 1, 11, 9), 9},
    {"ConstraintSet3OnProfile100GivesZero", make(100, 40, true, 4, 120, 68), 0},
    {"IntraProfile244WithConstraintSet3", make(244, 40, true, 0, 120, 68), 0},
    {"IntraProfileWithRestrictionUsesRestriction", withVui(make(244, 40, true, 0, 120, 68), restriction(1, 1)), 1},
    {"InterlacedDoublesMapUnits", interlaced(make(77, 40, false, 0, 120, 34)), 4},
    {"UnknownLevelWithoutRefsIs16", make(77, 99, false, 0, 120, 68), 16},
    {"UnknownLevelUsesRefFrames", make(77, 99, false, 3, 120, 68), 3},
    {"SmallFrameIsCappedAt16", make(77, 51, false, 1, 2, 2), 16},
    {"ScalingListsHrdAndEveryVuiField", withVui(scaled(make(100, 41, false, 4, 120, 68)), everything(1)), 1},
    {"PicStructWithoutHrdKeepsRestrictionAligned", withVui(make(77, 40, false, 4, 120, 68), picStructOnly(3)), 3},
};

class H264ReorderWindow : public ::testing::TestWithParam<H264Case>
{
};

TEST_P(H264ReorderWindow, FromAvcC)
{
    EXPECT_EQ(h264Window(GetParam().sps), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, H264ReorderWindow, ::testing::ValuesIn(kH264Cases),
                         [](const ::testing::TestParamInfo<H264Case>& info) { return std::string(info.param.name); });

TEST(H264ReorderWindowTest, EmulationPreventionBytesAreRemovedBeforeParsing)
{
    // A picture width whose Exp-Golomb code ends in 22 zero bits, followed by the height's
    // leading zeros, makes the encoder insert emulation-prevention bytes at most alignments;
    // the reference-frame count before it moves the alignment.
    int checked = 0;
    for (int refs = 0; refs < 16; ++refs) {
        Sps sps = withVui(make(77, 40, false, refs, 1 << 22, 68), restriction(2, 3));
        const std::vector<uint8_t> nal = spsNal(sps);
        bool escaped = false;
        for (size_t i = 2; i + 1 < nal.size(); ++i)
            escaped = escaped || (nal[i - 2] == 0 && nal[i - 1] == 0 && nal[i] == 3);
        if (!escaped)
            continue;
        ++checked;
        tarvo::H264SPSInfo info;
        ASSERT_TRUE(tarvo::H264SPSParser::ParseSPS(nal.data(), int(nal.size()), info));
        EXPECT_EQ(info.max_num_ref_frames, refs);
        EXPECT_EQ(info.pic_width_in_mbs_minus1, (1 << 22) - 1);
        EXPECT_EQ(info.pic_height_in_map_units_minus1, 67);
        EXPECT_TRUE(info.bitstream_restriction_flag);
        EXPECT_EQ(info.max_num_reorder_frames, 2);
        EXPECT_EQ(info.max_dec_frame_buffering, 3);
    }
    EXPECT_GT(checked, 0) << "no SPS needed an emulation-prevention byte";
}

TEST(H264ReorderWindowTest, ShortSpsLeavesTheInfoUntouched)
{
    tarvo::H264SPSInfo info;
    info.level_idc = 77;
    const uint8_t nal[] = {0x67};
    EXPECT_FALSE(tarvo::H264SPSParser::ParseSPS(nal, 1, info));
    EXPECT_FALSE(tarvo::H264SPSParser::ParseSPS(nullptr, 10, info));
    EXPECT_EQ(info.level_idc, 77);
    EXPECT_TRUE(info.frame_mbs_only_flag);
}

TEST(H264ReorderWindowTest, BrokenRecordsGive16)
{
    const std::vector<uint8_t> sps = spsNal(make(77, 40, false, 4, 120, 68));
    std::vector<uint8_t> noSps = avcC(sps, 0xE0);
    std::vector<uint8_t> overlong = avcC(sps);
    overlong[6] = 0x7F; // SPS length far beyond the record
    std::vector<uint8_t> exactFit = avcC(sps);
    exactFit.resize(8 + sps.size()); // SPS ends exactly at the record's end: still fine

    EXPECT_EQ(tarvo::get_stream_reorder_size(kH264, noSps.data(), int(noSps.size())), 16);
    EXPECT_EQ(tarvo::get_stream_reorder_size(kH264, overlong.data(), int(overlong.size())), 16);
    EXPECT_EQ(tarvo::get_stream_reorder_size(kH264, exactFit.data(), int(exactFit.size())), 4);
    EXPECT_EQ(tarvo::get_stream_reorder_size(kH264, exactFit.data(), 7), 16);
    EXPECT_EQ(tarvo::get_stream_reorder_size(kH264, nullptr, 100), 16);
    EXPECT_EQ(tarvo::get_stream_reorder_size(kH264, exactFit.data(), 0), 16);
    // Any other codec, whatever the record holds.
    EXPECT_EQ(tarvo::get_stream_reorder_size(12, exactFit.data(), int(exactFit.size())), 16);
    EXPECT_EQ(tarvo::get_stream_reorder_size(86018, exactFit.data(), int(exactFit.size())), 16);
}

TEST(H264ReorderWindowTest, TruncatedSpsReadsZerosWithoutOverrunning)
{
    // Every prefix of a real SPS parses (as zeros past its end) and yields some window.
    const std::vector<uint8_t> sps = spsNal(withVui(scaled(make(100, 41, false, 4, 120, 68)), everything(1)));
    for (size_t length = 2; length <= sps.size(); ++length) {
        std::vector<uint8_t> record = avcC(std::vector<uint8_t>(sps.begin(), sps.begin() + long(length)));
        const int window = tarvo::get_stream_reorder_size(kH264, record.data(), int(record.size()));
        EXPECT_GE(window, 0);
        EXPECT_LE(window, 16);
    }
}

// H.265 video parameter sets.
struct Vps
{
    int maxSubLayersMinus1 = 0;
    bool orderingInfoPresent = true;
    std::vector<int> reorder; // one per sub-layer written
    int subLayerWithProfile = -1;
};

std::vector<uint8_t> vpsNal(const Vps& v)
{
    BitWriter w;
    w.bits(0, 4);
    w.bits(3, 2);
    w.bits(0, 6);
    w.bits(uint64_t(v.maxSubLayersMinus1), 3);
    w.bit(1);
    w.bits(0xFFFF, 16);
    // General profile, tier and level: 96 bits with some ones in them.
    w.bits(0x01, 8);
    w.bits(0x60000000, 32);
    w.bits(0xB0000000, 32);
    w.bits(0x0000, 16);
    w.bits(93, 8);
    for (int i = 0; i < v.maxSubLayersMinus1; ++i) {
        w.bit(i == v.subLayerWithProfile);
        w.bit(i == v.subLayerWithProfile);
    }
    if (v.maxSubLayersMinus1 > 0)
        w.bits(0, 2 * (8 - v.maxSubLayersMinus1));
    for (int i = 0; i < v.maxSubLayersMinus1; ++i) {
        if (i == v.subLayerWithProfile) {
            w.bits(0x7F, 8);
            w.bits(0xFFFFFFFF, 32);
            w.bits(0xFFFFFFFF, 32);
            w.bits(0xFFFF, 16);
            w.bits(0xFF, 8);
        }
    }
    w.bit(v.orderingInfoPresent);
    for (int r : v.reorder) {
        w.ue(uint32_t(r + 1));
        w.ue(uint32_t(r));
        w.ue(0);
    }
    w.bits(0, 6);  // vps_max_layer_id
    w.ue(0);       // vps_num_layer_sets_minus1
    w.bit(0);      // vps_timing_info_present_flag
    w.bit(0);      // vps_extension_flag
    std::vector<uint8_t> nal = {0x40, 0x01};
    const std::vector<uint8_t> body = escape(w.finish());
    nal.insert(nal.end(), body.begin(), body.end());
    return nal;
}

struct NalArray
{
    int type;
    std::vector<std::vector<uint8_t>> nals;
};

std::vector<uint8_t> hvcC(const std::vector<NalArray>& arrays)
{
    std::vector<uint8_t> record(22, 0);
    record[0] = 1;
    record[1] = 0x01;
    record[12] = 93;
    record[21] = 0x0F;
    record.push_back(uint8_t(arrays.size()));
    for (const NalArray& array : arrays) {
        record.push_back(uint8_t(0x80 | array.type));
        record.push_back(uint8_t(array.nals.size() >> 8));
        record.push_back(uint8_t(array.nals.size()));
        for (const auto& nal : array.nals) {
            record.push_back(uint8_t(nal.size() >> 8));
            record.push_back(uint8_t(nal.size()));
            record.insert(record.end(), nal.begin(), nal.end());
        }
    }
    return record;
}

const std::vector<uint8_t> kHevcSps = {0x42, 0x01, 0x01, 0x01, 0x60, 0x00, 0x00, 0x03, 0x00, 0xB0};

int hevcWindow(const std::vector<NalArray>& arrays)
{
    const std::vector<uint8_t> record = hvcC(arrays);
    return tarvo::get_stream_reorder_size(kHevc, record.data(), int(record.size()));
}

struct HevcCase
{
    const char* name;
    Vps vps;
    int expected;
};

const HevcCase kHevcCases[] = {
    {"ThreeSubLayersTakeTheLargest", {2, true, {0, 1, 2}, -1}, 2},
    {"LargestNeedNotBeLast", {2, true, {3, 1, 0}, -1}, 3},
    {"SubLayerProfileAndLevelAreSkipped", {2, true, {0, 1, 2}, 0}, 2},
    {"WithoutOrderingInfoOnlyTheTopSubLayer", {2, false, {5}, -1}, 5},
    {"SingleLayerNoReordering", {0, true, {0}, -1}, 0},
    {"SingleLayerReordering", {0, true, {4}, -1}, 4},
};

class HevcReorderWindow : public ::testing::TestWithParam<HevcCase>
{
};

TEST_P(HevcReorderWindow, FromHvcC)
{
    const std::vector<NalArray> arrays = {{32, {vpsNal(GetParam().vps)}}, {33, {kHevcSps}}};
    EXPECT_EQ(hevcWindow(arrays), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, HevcReorderWindow, ::testing::ValuesIn(kHevcCases),
                         [](const ::testing::TestParamInfo<HevcCase>& info) { return std::string(info.param.name); });

TEST(HevcReorderWindowTest, VpsIsFoundBehindOtherArraysAndEmptyEntries)
{
    const Vps vps{2, true, {0, 1, 2}, -1};
    EXPECT_EQ(hevcWindow({{33, {kHevcSps}}, {32, {{}, vpsNal(vps)}}}), 2);
}

TEST(HevcReorderWindowTest, MissingOrBrokenRecordsGive16)
{
    EXPECT_EQ(hevcWindow({{33, {kHevcSps}}, {34, {{0x44, 0x01, 0xC1}}}}), 16);
    EXPECT_EQ(hevcWindow({}), 16);

    std::vector<uint8_t> record = hvcC({{32, {vpsNal({2, true, {0, 1, 2}, -1})}}});
    EXPECT_EQ(tarvo::get_stream_reorder_size(kHevc, record.data(), 22), 16);
    // A NAL length that runs past the record.
    record[23 + 3] = 0x7F;
    EXPECT_EQ(tarvo::get_stream_reorder_size(kHevc, record.data(), int(record.size())), 16);
}

TEST(BitReaderTest, ReadsPastTheEndAsZerosWithoutMoving)
{
    const uint8_t data[] = {0xA5};
    tarvo::BitReader reader(data, 1);
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.ReadBits(-3), 0u);
    EXPECT_EQ(reader.ReadBits(3), 0x5u);
    EXPECT_EQ(reader.ReadBits(8), 0x28u); // 00101 then three zero bits past the end
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadBits(32), 0u);
}

TEST(BitReaderTest, ExpGolombCodes)
{
    struct Code
    {
        std::vector<uint8_t> bytes;
        uint32_t ue;
        int32_t se;
    };
    const Code codes[] = {
        {{0x80}, 0, 0},                         // 1
        {{0x40}, 1, 1},                         // 010
        {{0x60}, 2, -1},                        // 011
        {{0x20}, 3, 2},                         // 00100
        {{0x28}, 4, -2},                        // 00101
        {{0x00, 0x01, 0x00, 0x00}, 32767, 16384}, // 15 zeros, a one, 15 zero bits
    };
    for (const Code& code : codes) {
        tarvo::BitReader a(code.bytes.data(), code.bytes.size());
        tarvo::BitReader b(code.bytes.data(), code.bytes.size());
        EXPECT_EQ(a.ReadUE(), code.ue);
        EXPECT_EQ(b.ReadSE(), code.se);
    }
    // 32 leading zeros: the result is the next 32 bits alone.
    const uint8_t many[] = {0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
    tarvo::BitReader reader(many, sizeof many);
    EXPECT_EQ(reader.ReadUE(), 0x12345678u);
}

} // namespace
