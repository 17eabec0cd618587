#include "MP4BoxPayload.h"

#include <cassert>
#include <utility>

namespace Mlt {

namespace {

constexpr int64_t kHeaderSize = 8;

} // namespace

MP4BoxPayload::MP4BoxPayload(const std::string& type, std::vector<uint8_t> payload)
    : MP4Box(0, 0, kHeaderSize + static_cast<int64_t>(payload.size()), kHeaderSize, false, type)
{
    assert(!HasSubBox(type));
    payload_ = std::move(payload);
}

} // namespace Mlt
