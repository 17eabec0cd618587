#include "DNGRawReader.h"

#include "mlt_log.h"

#include <algorithm>
#include <new>

namespace dng {

namespace {

constexpr uint16_t kPhotometricCFA = 32803;

struct RawLayout
{
    uint32_t width = 0;
    uint32_t length = 0;
    uint16_t bits_per_sample = 0;
    uint16_t samples_per_pixel = 0;
    uint32_t rows_per_strip = 0;
    uint16_t photometric = 0;
};

RawLayout readLayout(TIFF* tiff)
{
    RawLayout layout;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.length);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits_per_sample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples_per_pixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.rows_per_strip);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    return layout;
}

uint32_t rowsInStrip(const RawLayout& layout, uint32_t strip)
{
    const uint64_t first = uint64_t{layout.rows_per_strip} * strip;
    const uint64_t end = std::min<uint64_t>(first + layout.rows_per_strip, layout.length);
    return end > first ? static_cast<uint32_t>(end - first) : 0;
}

} // namespace

DNGRawReader::DNGRawReader(TiffFile& file) : file_(file)
{
}

bool DNGRawReader::select(int directory, std::optional<int> index)
{
    if (directory < 0 || !file_.selectDirectory(static_cast<uint32_t>(directory)))
        return false;
    if (!index)
        return true;
    const std::vector<uint64_t> offsets = file_.subDirectoryOffsets();
    if (offsets.empty())
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] No SubIFDs in this file");
        return false;
    }
    if (*index < 0 || static_cast<size_t>(*index) >= offsets.size())
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] SubIFD index out of range");
        return false;
    }
    const uint64_t offset = offsets[static_cast<size_t>(*index)];
    if (!file_.selectSubDirectory(offset))
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] Failed to set SubIFD at offset  %llu",
                static_cast<unsigned long long>(offset));
        return false;
    }
    return true;
}

std::pair<uint32_t, uint32_t> DNGRawReader::readSize(int directory, std::optional<int> index)
{
    std::pair<uint32_t, uint32_t> size{0, 0};
    if (select(directory, index))
    {
        TIFFGetField(file_.handle(), TIFFTAG_IMAGEWIDTH, &size.first);
        TIFFGetField(file_.handle(), TIFFTAG_IMAGELENGTH, &size.second);
    }
    file_.selectDirectory(0);
    return size;
}

std::vector<RawStripData> DNGRawReader::readStrips(int directory, std::optional<int> index)
{
    std::vector<RawStripData> strips;
    if (!select(directory, index))
    {
        file_.selectDirectory(0);
        return strips;
    }
    TIFF* tiff = file_.handle();
    const RawLayout layout = readLayout(tiff);
    const uint32_t strip_count = TIFFNumberOfStrips(tiff);
    const uint64_t strip_size = TIFFStripSize64(tiff);
    mlt_log(nullptr, MLT_LOG_DEBUG,
            "[dng-debug] SubIFD %d size = %d x %d, BitsPerSample=%d, SamplesPerPixel=%d, RowsPerStrip=%d, "
            "photometric=%d",
            index.value_or(-1), static_cast<int>(layout.width), static_cast<int>(layout.length),
            layout.bits_per_sample, layout.samples_per_pixel, static_cast<int>(layout.rows_per_strip),
            layout.photometric);
    mlt_log(nullptr, MLT_LOG_DEBUG, "[dng-debug] stripCount=%d", static_cast<int>(strip_count));
    for (uint32_t strip = 0; strip < strip_count; ++strip)
    {
        std::optional<RawStripData> data = readStrip(strip, strip_size, rowsInStrip(layout, strip));
        if (!data)
        {
            mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] Failed to read strip %d", static_cast<int>(strip));
            continue;
        }
        data->width = layout.width;
        data->kind = layout.photometric == kPhotometricCFA ? RawStripData::kKindCFA : RawStripData::kKindOther;
        strips.push_back(std::move(*data));
    }
    file_.selectDirectory(0);
    return strips;
}

// The decoded size comes from the directory's numbers alone, so it is held to what the file
// can supply: uncompressed strips cannot be larger than the file.
bool DNGRawReader::stripSizeAcceptable(uint64_t strip_size) const
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file_.handle(), TIFFTAG_COMPRESSION, &compression);
    if (strip_size == 0 || strip_size > kMaxStripBytes)
        return false;
    return compression != COMPRESSION_NONE || strip_size <= file_.fileSize();
}

std::optional<RawStripData> DNGRawReader::readStrip(uint32_t strip, uint64_t strip_size, uint32_t rows) const
{
    if (!stripSizeAcceptable(strip_size))
        return std::nullopt;
    RawStripData data;
    data.bytes.reset(new (std::nothrow) uint8_t[strip_size]());
    if (!data.bytes)
        return std::nullopt;
    const tmsize_t got =
        TIFFReadEncodedStrip(file_.handle(), strip, data.bytes.get(), static_cast<tmsize_t>(strip_size));
    if (got <= 0)
        return std::nullopt;
    data.rows = rows;
    data.size = strip_size;
    return data;
}

} // namespace dng
