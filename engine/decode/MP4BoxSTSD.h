// The sample description box "stsd": a full box with an entry count, then the sample entries.
#ifndef ENGINE_DECODE_MP4_BOX_STSD_H
#define ENGINE_DECODE_MP4_BOX_STSD_H

#include "MP4Box.h"

namespace Mlt {

class MP4BoxSTSD : public MP4Box
{
public:
    // The version, flags and entry count before the entries.
    static constexpr int64_t kFieldsSize = 8;

    MP4BoxSTSD(int depth, int64_t payload_offset, int64_t box_size, int64_t header_size = 8, bool large_size = false);

    // -1 when the payload is too small for the fields or a read falls short.
    int Parse(std::shared_ptr<MP4BoxStream> stream) override;
    int Serialize(std::shared_ptr<MP4BoxStream> stream) override;

    uint32_t GetEntryCount() const { return entry_count_; }

private:
    uint8_t version_flags_[4] = {};
    uint32_t entry_count_ = 0;
};

} // namespace Mlt

#endif
