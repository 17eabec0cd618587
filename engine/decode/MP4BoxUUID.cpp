#include "MP4BoxUUID.h"

namespace Mlt {

namespace {

constexpr int64_t kHeaderSize = 8;

} // namespace

const uint8_t MP4BoxUUID::kSphericalV1Id[16] = {0xff, 0xcc, 0x82, 0x63, 0xf8, 0x55, 0x4a, 0x93,
                                                0x88, 0x14, 0x58, 0x7a, 0x02, 0x52, 0x1f, 0xdd};

MP4BoxUUID::MP4BoxUUID(const std::string& content)
    : MP4Box(0, 0, kHeaderSize + sizeof kSphericalV1Id + static_cast<int64_t>(content.size()), kHeaderSize, false,
             "uuid"),
      content_(content)
{
}

int MP4BoxUUID::Serialize(std::shared_ptr<MP4BoxStream> stream)
{
    if (!stream)
        return -2;
    if (SerializeHeader(stream) != 0 || !stream->WriteAll(kSphericalV1Id, sizeof kSphericalV1Id) ||
        !stream->WriteAll(reinterpret_cast<const uint8_t*>(content_.data()), static_cast<int64_t>(content_.size())))
        return -1;
    return FinishSerialize(stream, box_size_);
}

} // namespace Mlt
