#include "HevcVpsParser.h"

#include "BitReader.h"

#include <algorithm>
#include <vector>

namespace tarvo {

namespace {

// Drops emulation-prevention bytes: a 0x03 after two zero bytes and before a byte <= 0x03.
// The last byte is always kept.
std::vector<uint8_t> unescapeVps(const uint8_t* data, int length)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(length));
    int zeros = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t byte = data[i];
        if (byte == 0x03 && zeros >= 2 && i + 1 < length && data[i + 1] <= 0x03) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        out.push_back(byte);
    }
    return out;
}

// The general profile, tier and level end at this byte of the RBSP.
constexpr size_t kSubLayerInfoByte = 16;

void skipSubLayerProfiles(BitReader& reader, int maxSubLayersMinus1)
{
    std::vector<bool> profilePresent;
    std::vector<bool> levelPresent;
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent.push_back(reader.ReadFlag());
        levelPresent.push_back(reader.ReadFlag());
    }
    if (maxSubLayersMinus1 > 0)
        reader.SkipBits(2 * (8 - maxSubLayersMinus1));
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[size_t(i)])
            reader.SkipBits(88);
        if (levelPresent[size_t(i)])
            reader.SkipBits(8);
    }
}

} // namespace

int HevcVpsParser::MaxNumReorderPics(const uint8_t* nal, int length)
{
    if (!nal || length <= 2)
        return -1;
    const std::vector<uint8_t> rbsp = unescapeVps(nal + 2, length - 2);
    BitReader reader(rbsp.data(), rbsp.size());

    reader.SkipBits(4); // vps_video_parameter_set_id
    reader.SkipBits(2); // vps_base_layer_internal_flag, vps_base_layer_available_flag
    reader.SkipBits(6); // vps_max_layers_minus1
    const int maxSubLayersMinus1 = int(reader.ReadBits(3));
    reader.SeekToByte(kSubLayerInfoByte);
    skipSubLayerProfiles(reader, maxSubLayersMinus1);

    const bool orderingInfoPresent = reader.ReadFlag();
    int maxReorder = 0;
    for (int i = orderingInfoPresent ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        reader.ReadUE(); // vps_max_dec_pic_buffering_minus1
        const uint32_t reorder = std::min<uint32_t>(reader.ReadUE(), 0x7fffffffu);
        reader.ReadUE(); // vps_max_latency_increase_plus1
        maxReorder = std::max(maxReorder, int(reorder));
    }
    return maxReorder;
}

} // namespace tarvo
