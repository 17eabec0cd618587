#include "TestDngWriter.h"

#include <tiffio.h>

#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kTagPreviewSettingsName = 50968;

const TIFFFieldInfo kPreviewSettingsNameInfo[] = {
    {kTagPreviewSettingsName, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("PreviewSettingsName")},
};

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

void appendBigEndian(std::vector<uint8_t>& bytes, uint64_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
}

std::vector<uint8_t> rowOf(const TestImage& image, uint32_t row)
{
    const size_t samples = size_t{image.width} * image.samples_per_pixel;
    std::vector<uint8_t> bytes(samples * image.bits_per_sample / 8);
    for (size_t i = 0; i < samples; ++i)
    {
        const uint32_t value = TestImage::sampleAt(row, static_cast<uint32_t>(i));
        if (image.bits_per_sample == 16)
        {
            const uint16_t sample = static_cast<uint16_t>(value);
            std::memcpy(bytes.data() + 2 * i, &sample, 2);
        }
        else
        {
            bytes[i] = static_cast<uint8_t>(value);
        }
    }
    return bytes;
}

void setImageTags(TIFF* tiff, const TestImage& image)
{
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, image.subfile_type);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.bits_per_sample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.samples_per_pixel);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, image.compression);
    if (image.compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.rows_per_strip ? image.rows_per_strip : image.height);
    if (image.preview_settings_name)
    {
        // libtiff forgets merged tags with every new directory.
        if (!TIFFFindField(tiff, kTagPreviewSettingsName, TIFF_ANY))
            TIFFMergeFieldInfo(tiff, kPreviewSettingsNameInfo, 1);
        TIFFSetField(tiff, kTagPreviewSettingsName, image.preview_settings_name->c_str());
    }
    if (!image.cfa_pattern.empty())
    {
        const uint16_t dimensions[2] = {2, 2};
        TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, dimensions);
        TIFFSetField(tiff, TIFFTAG_CFAPATTERN, static_cast<int>(image.cfa_pattern.size()), image.cfa_pattern.data());
    }
    if (!image.black_level.empty())
        TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, static_cast<int>(image.black_level.size()), image.black_level.data());
    if (!image.white_level.empty())
        TIFFSetField(tiff, TIFFTAG_WHITELEVEL, static_cast<int>(image.white_level.size()), image.white_level.data());
}

bool writePixels(TIFF* tiff, const TestImage& image)
{
    for (uint32_t row = 0; row < image.height; ++row)
    {
        std::vector<uint8_t> bytes = rowOf(image, row);
        if (TIFFWriteScanline(tiff, bytes.data(), row, 0) != 1)
            return false;
    }
    return true;
}

bool writeExif(TIFF* tiff, const TestDng& dng, uint64_t& offset)
{
    if (TIFFCreateEXIFDirectory(tiff) != 0)
        return false;
    // libtiff refuses to write an empty directory.
    TIFFSetField(tiff, EXIFTAG_FNUMBER, 2.0);
    if (!dng.maker_note.empty())
        TIFFSetField(tiff, EXIFTAG_MAKERNOTE, static_cast<int>(dng.maker_note.size()), dng.maker_note.data());
    if (dng.exposure_bias)
        TIFFSetField(tiff, EXIFTAG_EXPOSUREBIASVALUE, static_cast<double>(*dng.exposure_bias));
    if (TIFFWriteCustomDirectory(tiff, &offset) != 1)
        return false;
    // TIFFCreateDirectory alone would leak the EXIF values.
    TIFFFreeDirectory(tiff);
    return TIFFCreateDirectory(tiff) == 0;
}

bool writeMain(TIFF* tiff, const TestDng& dng, uint64_t exif_offset)
{
    setImageTags(tiff, dng.main);
    if (dng.model)
        TIFFSetField(tiff, TIFFTAG_MODEL, dng.model->c_str());
    if (!dng.xmp.empty())
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(dng.xmp.size()), dng.xmp.data());
    if (!dng.photoshop.empty())
        TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(dng.photoshop.size()), dng.photoshop.data());
    if (!dng.as_shot_neutral.empty())
        TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, static_cast<int>(dng.as_shot_neutral.size()),
                     dng.as_shot_neutral.data());
    if (exif_offset != 0)
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, exif_offset);
    std::vector<uint64_t> sub_offsets(dng.sub_images.size(), 0);
    if (!sub_offsets.empty())
        TIFFSetField(tiff, TIFFTAG_SUBIFD, static_cast<int>(sub_offsets.size()), sub_offsets.data());
    return writePixels(tiff, dng.main) && TIFFWriteDirectory(tiff) == 1;
}

} // namespace

TestImage TestImage::rawCfa(uint32_t width, uint32_t height, uint32_t rows_per_strip)
{
    TestImage image;
    image.width = width;
    image.height = height;
    image.bits_per_sample = 16;
    image.photometric = 32803;
    image.rows_per_strip = rows_per_strip;
    image.cfa_pattern = {0, 1, 1, 2};
    return image;
}

TestImage TestImage::jpegPreview(uint32_t width, uint32_t height, std::optional<std::string> settings_name)
{
    TestImage image;
    image.width = width;
    image.height = height;
    image.compression = COMPRESSION_JPEG;
    image.subfile_type = FILETYPE_REDUCEDIMAGE;
    image.preview_settings_name = std::move(settings_name);
    return image;
}

uint32_t TestImage::sampleAt(uint32_t row, uint32_t column)
{
    return row * 256 + column;
}

bool TestDngWriter::write(const std::string& path, const TestDng& dng)
{
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), dng.big_endian ? "wb" : "wl"));
    if (!tiff)
        return false;
    uint64_t exif_offset = 0;
    if (dng.exif && !writeExif(tiff.get(), dng, exif_offset))
        return false;
    if (!writeMain(tiff.get(), dng, exif_offset))
        return false;
    for (const TestImage& image : dng.sub_images)
    {
        setImageTags(tiff.get(), image);
        if (!writePixels(tiff.get(), image) || TIFFWriteDirectory(tiff.get()) != 1)
            return false;
    }
    return true;
}

std::vector<uint8_t> TestDngWriter::photoshopBlock(uint16_t id, const std::string& name,
                                                   const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> block = {'8', 'B', 'I', 'M'};
    appendBigEndian(block, id, 2);
    block.push_back(static_cast<uint8_t>(name.size()));
    block.insert(block.end(), name.begin(), name.end());
    if ((name.size() + 1) % 2 != 0)
        block.push_back(0);
    appendBigEndian(block, data.size(), 4);
    block.insert(block.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        block.push_back(0);
    return block;
}

std::vector<uint8_t> TestDngWriter::thumbnailResource(uint32_t format, uint32_t width, uint32_t height,
                                                      const std::vector<uint8_t>& jpeg)
{
    std::vector<uint8_t> data;
    appendBigEndian(data, format, 4);
    appendBigEndian(data, width, 4);
    appendBigEndian(data, height, 4);
    appendBigEndian(data, width * 3, 4);        // bytes per row
    appendBigEndian(data, width * height * 3, 4); // total size
    appendBigEndian(data, jpeg.size(), 4);       // compressed size
    appendBigEndian(data, 24, 2);                // bits per pixel
    appendBigEndian(data, 1, 2);                 // planes
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    return data;
}
