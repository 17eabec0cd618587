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

// How many decoded bytes one stored byte may give.
uint64_t expansionOf(TIFF* tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression == COMPRESSION_NONE ? 1 : DNGRawReader::kMaxExpansion;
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
    if (!imageAcceptable(layout.width, layout.length, strip_count, strip_size))
    {
        file_.selectDirectory(0);
        return strips;
    }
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

bool DNGRawReader::imageAcceptable(uint32_t width, uint32_t length, uint32_t strip_count,
                                   uint64_t strip_size) const
{
    const bool geometry = width > 0 && width <= kMaxImageSide && length > 0 && length <= kMaxImageSide &&
                          strip_count > 0 && strip_size > 0 && strip_size <= kMaxImageBytes / strip_count;
    // Every strip needs at least one byte of its own, so a file cannot hold more strips than
    // bytes, nor strips whose stored bytes add up to more than the file, nor a strip that
    // decodes to more than the whole file could.
    uint64_t stored = 0;
    bool fits = geometry && strip_count <= file_.fileSize() &&
                strip_size / expansionOf(file_.handle()) <= file_.fileSize();
    for (uint32_t strip = 0; fits && strip < strip_count; ++strip)
    {
        const uint64_t bytes = TIFFGetStrileByteCount(file_.handle(), strip);
        fits = bytes <= file_.fileSize() - stored;
        stored += fits ? bytes : 0;
    }
    if (!geometry)
        mlt_log(nullptr, MLT_LOG_ERROR,
                "[dng-error] Image of %u x %u in %u strips of %llu bytes is beyond the limits", width, length,
                strip_count, static_cast<unsigned long long>(strip_size));
    else if (!fits)
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] %u strips of %llu bytes do not fit a file of %llu bytes",
                strip_count, static_cast<unsigned long long>(strip_size),
                static_cast<unsigned long long>(file_.fileSize()));
    return fits;
}

bool DNGRawReader::stripAcceptable(uint32_t strip, uint32_t rows) const
{
    TIFF* tiff = file_.handle();
    const uint64_t offset = TIFFGetStrileOffset(tiff, strip);
    const uint64_t stored = TIFFGetStrileByteCount(tiff, strip);
    if (stored == 0 || !file_.holds(offset, stored))
        return false;
    const uint64_t decoded = rows > 0 ? TIFFVStripSize64(tiff, rows) : TIFFStripSize64(tiff);
    return decoded > 0 && decoded / expansionOf(tiff) <= stored;
}

std::optional<RawStripData> DNGRawReader::readStrip(uint32_t strip, uint64_t strip_size, uint32_t rows) const
{
    if (!stripAcceptable(strip, rows))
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
