#include "DNGNegative.h"

#include "DNGKitError.h"
#include "TiffFile.h"

#include <algorithm>
#include <array>

namespace dng {

namespace {

constexpr uint32_t kTagDNGVersion = 50706;

// IFD 0 tags that describe the camera, the capture and the colour rendering.
constexpr std::array<uint32_t, 50> kKeptMainTags = {
    270,   // ImageDescription
    271,   // Make
    272,   // Model
    305,   // Software
    306,   // DateTime
    315,   // Artist
    33432, // Copyright
    50708, // UniqueCameraModel
    50709, // LocalizedCameraModel
    50721, // ColorMatrix1
    50722, // ColorMatrix2
    50723, // CameraCalibration1
    50724, // CameraCalibration2
    50725, // ReductionMatrix1
    50726, // ReductionMatrix2
    50727, // AnalogBalance
    50730, // BaselineExposure
    50731, // BaselineNoise
    50732, // BaselineSharpness
    50734, // LinearResponseLimit
    50735, // CameraSerialNumber
    50736, // LensInfo
    50739, // ShadowScale
    50740, // DNGPrivateData
    50741, // MakerNoteSafety
    50778, // CalibrationIlluminant1
    50779, // CalibrationIlluminant2
    50831, // AsShotICCProfile
    50832, // AsShotPreProfileMatrix
    50833, // CurrentICCProfile
    50834, // CurrentPreProfileMatrix
    50879, // ColorimetricReference
    50931, // CameraCalibrationSignature
    50932, // ProfileCalibrationSignature
    50934, // AsShotProfileName
    50936, // ProfileName
    50937, // ProfileHueSatMapDims
    50938, // ProfileHueSatMapData1
    50939, // ProfileHueSatMapData2
    50940, // ProfileToneCurve
    50941, // ProfileEmbedPolicy
    50942, // ProfileCopyright
    50964, // ForwardMatrix1
    50965, // ForwardMatrix2
    50981, // ProfileLookTableDims
    50982, // ProfileLookTableData
    51107, // ProfileHueSatMapEncoding
    51108, // ProfileLookTableEncoding
    51109, // BaselineExposureOffset
    51110, // DefaultBlackRender
};

// EXIF tags that would be wrong in the written file.
constexpr std::array<uint32_t, 4> kDroppedExifTags = {
    37500, // MakerNote: its entries point into the source file
    40962, // PixelXDimension
    40963, // PixelYDimension
    40965, // InteroperabilityIFD: a directory offset of the source file
};

constexpr uint64_t kTagEntryBytes = 20;

DNGNegative::Tags readMainTags(TIFF* tiff)
{
    DNGNegative::Tags tags;
    for (uint32_t tag : kKeptMainTags)
    {
        if (std::optional<TiffTagValue> value = TiffTagValue::read(tiff, tag))
            tags.emplace_back(tag, std::move(*value));
    }
    return tags;
}

// Every tag of the custom directory that is current.
DNGNegative::Tags readCustomDirectory(TIFF* tiff)
{
    DNGNegative::Tags tags;
    const int count = TIFFGetTagListCount(tiff);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t tag = TIFFGetTagListEntry(tiff, i);
        if (std::find(kDroppedExifTags.begin(), kDroppedExifTags.end(), tag) != kDroppedExifTags.end())
            continue;
        if (std::optional<TiffTagValue> value = TiffTagValue::read(tiff, tag))
            tags.emplace_back(tag, std::move(*value));
    }
    return tags;
}

DNGNegative::Tags readExifTags(TiffFile& file)
{
    if (!file.selectDirectory(0) || !file.selectExifDirectory())
        return {};
    return readCustomDirectory(file.handle());
}

DNGNegative::Tags readGpsTags(TiffFile& file)
{
    uint64_t offset = 0;
    if (!file.selectDirectory(0) || TIFFGetField(file.handle(), TIFFTAG_GPSIFD, &offset) != 1 || offset == 0 ||
        TIFFReadGPSDirectory(file.handle(), offset) != 1)
        return {};
    return readCustomDirectory(file.handle());
}

std::string readXmpPacket(TIFF* tiff)
{
    const std::optional<TiffTagValue> packet = TiffTagValue::read(tiff, TIFFTAG_XMLPACKET);
    if (!packet)
        return {};
    return std::string(packet->bytes().begin(), packet->bytes().end());
}

uint64_t bytesOf(const DNGNegative::Tags& tags)
{
    uint64_t total = 0;
    for (const auto& [tag, value] : tags)
        total += kTagEntryBytes + value.bytes().size() + 1;
    return total;
}

} // namespace

DNGNegative DNGNegative::parse(const std::string& path)
{
    TiffFile file;
    if (!file.open(path) || !file.selectDirectory(0))
        throw DNGKitError(DNGKitError::kFile, "cannot open " + path);
    if (!TiffTagValue::read(file.handle(), kTagDNGVersion))
        throw DNGKitError(DNGKitError::kNotADNG, "not a DNG: " + path);
    DNGNegative negative;
    negative.main_tags_ = readMainTags(file.handle());
    negative.xmp_ = XmpPacket::parse(readXmpPacket(file.handle()));
    negative.exif_tags_ = readExifTags(file);
    negative.gps_tags_ = readGpsTags(file);
    return negative;
}

uint64_t DNGNegative::tagBytes() const
{
    return bytesOf(main_tags_) + bytesOf(exif_tags_) + bytesOf(gps_tags_);
}

} // namespace dng
