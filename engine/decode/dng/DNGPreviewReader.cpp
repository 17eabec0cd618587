#include "DNGPreviewReader.h"

#include "PhotoshopThumbnail.h"
#include "TiffDirectoryGuard.h"
#include "TiffTagValue.h"
#include "mlt_log.h"

#include <optional>

namespace dng {

namespace {

constexpr uint16_t kCompressionOldJpeg = 6;
constexpr uint16_t kCompressionJpeg = 7;
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;

bool endsWithEndOfImage(const std::vector<uint8_t>& stream)
{
    return stream.size() >= 2 && stream[stream.size() - 2] == kMarker && stream.back() == kEndOfImage;
}

bool startsWithStartOfImage(const std::vector<uint8_t>& chunk)
{
    return chunk.size() >= 2 && chunk[0] == kMarker && chunk[1] == kStartOfImage;
}

// The tables of an abbreviated stream are a complete JPEG of their own (SOI, tables, EOI).
// Dropping their EOI and the image's SOI makes one stream that any decoder reads.
void appendJpeg(std::vector<uint8_t>& stream, const std::vector<uint8_t>& chunk, bool join_tables)
{
    size_t skip = 0;
    if (join_tables && endsWithEndOfImage(stream) && startsWithStartOfImage(chunk))
    {
        stream.resize(stream.size() - 2);
        skip = 2;
    }
    stream.insert(stream.end(), chunk.begin() + static_cast<std::ptrdiff_t>(skip), chunk.end());
}

uint16_t compressionOf(TIFF* tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression;
}

} // namespace

DNGPreviewReader::DNGPreviewReader(TiffFile& file, const std::vector<uint64_t>& sub_directories)
    : file_(file), sub_directories_(sub_directories)
{
}

ThumbnailInfo DNGPreviewReader::read(ImageType type)
{
    TiffDirectoryGuard guard(file_);
    TIFF* tiff = file_.handle();
    if (type == ImageType::Thumbnail)
    {
        const std::optional<TiffTagValue> resources = TiffTagValue::read(tiff, TIFFTAG_PHOTOSHOP);
        if (resources)
        {
            if (std::optional<ThumbnailInfo> thumbnail = PhotoshopThumbnail::find(resources->bytes()))
                return *thumbnail;
        }
    }
    ThumbnailInfo info;
    const uint64_t current = file_.currentOffset();
    std::optional<uint64_t> taken;
    if (considerCurrent(type, -1, info))
        taken = current;
    for (size_t i = 0; !taken && i < sub_directories_.size(); ++i)
    {
        if (file_.selectSubDirectory(sub_directories_[i]) && considerCurrent(type, static_cast<int32_t>(i), info))
            taken = sub_directories_[i];
    }
    if (!taken)
        return info;
    if (!file_.selectSubDirectory(*taken) || !extractJpeg(info.bytes))
    {
        info.bytes.clear();
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] extractJpegThumbnailData failed");
    }
    return info;
}

bool DNGPreviewReader::considerCurrent(ImageType type, int32_t index, ThumbnailInfo& info)
{
    TIFF* tiff = file_.handle();
    uint32_t subfile_type = 0;
    TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfile_type);
    if (type == ImageType::Thumbnail && (subfile_type & FILETYPE_REDUCEDIMAGE) == 0)
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    info.width = static_cast<int32_t>(width);
    info.height = static_cast<int32_t>(height);
    info.index = index;
    if (compressionOf(tiff) != kCompressionJpeg)
        return false;
    if (type == ImageType::Thumbnail)
        return true;
    const std::optional<TiffTagValue> name = TiffTagValue::read(tiff, kTagPreviewSettingsName);
    return name && name->text() == kFullSizePreviewName;
}

bool DNGPreviewReader::extractJpeg(std::vector<uint8_t>& stream)
{
    TIFF* tiff = file_.handle();
    const uint16_t compression = compressionOf(tiff);
    if (compression != kCompressionOldJpeg && compression != kCompressionJpeg)
        return false;
    stream.clear();
    const std::optional<TiffTagValue> tables = TiffTagValue::read(tiff, TIFFTAG_JPEGTABLES);
    if (tables)
        stream = tables->bytes();
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const uint32_t chunks = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // Strips or tiles never share bytes: together they cannot hold more than the file, however
    // often a damaged directory points at the same bytes.
    uint64_t total = 0;
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
    {
        const uint64_t size = TIFFGetStrileByteCount(tiff, chunk);
        if (size > file_.fileSize() - total)
            return false;
        total += size;
    }
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
    {
        if (!appendRawChunk(chunk, tiled, stream, chunk == 0 && tables))
            return false;
    }
    return chunks > 0;
}

bool DNGPreviewReader::appendRawChunk(uint32_t chunk, bool tiled, std::vector<uint8_t>& stream, bool join_tables)
{
    TIFF* tiff = file_.handle();
    const uint64_t offset = TIFFGetStrileOffset(tiff, chunk);
    const uint64_t size = TIFFGetStrileByteCount(tiff, chunk);
    if (size == 0 || !file_.holds(offset, size))
        return false;
    std::vector<uint8_t> raw(size);
    const tmsize_t got = tiled ? TIFFReadRawTile(tiff, chunk, raw.data(), static_cast<tmsize_t>(size))
                               : TIFFReadRawStrip(tiff, chunk, raw.data(), static_cast<tmsize_t>(size));
    if (got <= 0)
        return false;
    raw.resize(static_cast<size_t>(got));
    appendJpeg(stream, raw, join_tables);
    return true;
}

} // namespace dng
