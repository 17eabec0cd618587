#include "MP4BoxSV3D.h"

namespace Mlt {

namespace {

constexpr int64_t kHeaderSize = 8;
// "Lavf61.1.100" with its terminating zero: players look for the writer's name here.
constexpr char kMetadataSource[] = "Lavf61.1.100";
constexpr uint32_t kSvhdSize = 8 + 4 + sizeof kMetadataSource;
constexpr uint32_t kPrhdSize = 24;
constexpr uint32_t kEquiSize = 28;
constexpr uint32_t kCbmpSize = 20;

bool IsEquirectangular(int32_t projection)
{
    return projection == 0 || projection == 2;
}

bool IsCubeMap(int32_t projection)
{
    return projection == 1;
}

uint32_t ProjectionBoxSize(int32_t projection)
{
    if (IsEquirectangular(projection))
        return 8 + kPrhdSize + kEquiSize;
    if (IsCubeMap(projection))
        return 8 + kPrhdSize + kCbmpSize;
    return 8 + kPrhdSize;
}

void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendBoxStart(std::vector<uint8_t>& out, uint32_t size, const char (&type)[5])
{
    Append32(out, size);
    out.insert(out.end(), type, type + 4);
}

} // namespace

MP4BoxSV3D::MP4BoxSV3D(const AVSphericalMapping& mapping)
    : MP4Box(0, 0, kHeaderSize + kSvhdSize + ProjectionBoxSize(mapping.projection), kHeaderSize, false, "sv3d"),
      mapping_(mapping)
{
}

std::vector<uint8_t> MP4BoxSV3D::Body() const
{
    std::vector<uint8_t> out;
    AppendBoxStart(out, kSvhdSize, "svhd");
    Append32(out, 0);
    out.insert(out.end(), kMetadataSource, kMetadataSource + sizeof kMetadataSource);

    AppendBoxStart(out, ProjectionBoxSize(mapping_.projection), "proj");
    AppendBoxStart(out, kPrhdSize, "prhd");
    Append32(out, 0);
    Append32(out, static_cast<uint32_t>(mapping_.yaw));
    Append32(out, static_cast<uint32_t>(mapping_.pitch));
    Append32(out, static_cast<uint32_t>(mapping_.roll));
    if (IsEquirectangular(mapping_.projection)) {
        AppendBoxStart(out, kEquiSize, "equi");
        Append32(out, 0);
        Append32(out, mapping_.bound_top);
        Append32(out, mapping_.bound_bottom);
        Append32(out, mapping_.bound_left);
        Append32(out, mapping_.bound_right);
    } else if (IsCubeMap(mapping_.projection)) {
        AppendBoxStart(out, kCbmpSize, "cbmp");
        Append32(out, 0);
        Append32(out, 0);
        Append32(out, mapping_.padding);
    }
    return out;
}

int MP4BoxSV3D::Serialize(std::shared_ptr<MP4BoxStream> stream)
{
    if (!stream)
        return -2;
    const std::vector<uint8_t> body = Body();
    if (SerializeHeader(stream) != 0 || !stream->WriteAll(body.data(), static_cast<int64_t>(body.size())))
        return -1;
    return FinishSerialize(stream, header_size_ + static_cast<int64_t>(body.size()));
}

} // namespace Mlt
