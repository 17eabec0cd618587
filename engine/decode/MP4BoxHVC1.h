// The HEVC visual sample entry "hvc1": the visual sample entry fields, then boxes such as
// "hvcC" (and, on spherical exports, "sv3d").
#ifndef ENGINE_DECODE_MP4_BOX_HVC1_H
#define ENGINE_DECODE_MP4_BOX_HVC1_H

#include "MP4Box.h"

namespace Mlt {

class MP4BoxHVC1 : public MP4Box
{
public:
    // The visual sample entry fields before the child boxes.
    static constexpr int64_t kFieldsSize = 78;

    MP4BoxHVC1(int depth, int64_t payload_offset, int64_t box_size, int64_t header_size = 8, bool large_size = false);

    // -1 when the payload is too small for the fields or a read falls short.
    int Parse(std::shared_ptr<MP4BoxStream> stream) override;
    // The reserved fields are written as zeros.
    int Serialize(std::shared_ptr<MP4BoxStream> stream) override;

    uint16_t GetWidth() const { return width_; }
    uint16_t GetHeight() const { return height_; }

private:
    bool ReadFields(MP4BoxStream& stream);
    bool WriteFields(MP4BoxStream& stream);

    uint16_t data_reference_index_ = 0;
    uint16_t pre_defined_ = 0;
    uint32_t pre_defined_words_[3] = {};
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint32_t horizontal_resolution_ = 0;
    uint32_t vertical_resolution_ = 0;
    uint16_t frame_count_ = 0;
    uint8_t compressor_name_[32] = {};
    uint16_t pixel_depth_ = 0;
    uint16_t pre_defined_last_ = 0;
};

} // namespace Mlt

#endif
