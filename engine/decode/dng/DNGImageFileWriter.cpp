#include "DNGImageFileWriter.h"

#include "TiffTagSetter.h"
#include "mlt_log.h"

#include <algorithm>

namespace dng {

namespace {

constexpr uint32_t kTagDNGVersion = 50706;
constexpr uint32_t kTagDNGBackwardVersion = 50707;
constexpr uint32_t kTagPreviewApplicationName = 50966;
constexpr uint32_t kTagPreviewSettingsName = 50968;
constexpr uint32_t kTagPreviewColorSpace = 50970;
constexpr uint32_t kSubfileImage = 0;
constexpr uint16_t kPhotometricLinearRaw = 34892;
constexpr uint16_t kPhotometricYCbCr = 6;
constexpr uint16_t kCompressionJpeg = 7;
constexpr uint64_t kStripBytes = uint64_t{1} << 20;
constexpr uint64_t kDirectoryBytes = uint64_t{1} << 16;

std::vector<double> versionNumbers(uint32_t version)
{
    return {double(version >> 24), double((version >> 16) & 0xFF), double((version >> 8) & 0xFF),
            double(version & 0xFF)};
}

bool writable(const DNGJpegPreview& preview)
{
    return !preview.jpeg.empty() && preview.width > 0 && preview.height > 0;
}

} // namespace

void DNGImageFileWriter::write(const std::string& path, const DNGNegative& negative, const DNGLinearImage& image,
                               const std::vector<DNGJpegPreview>& previews)
{
    DNGImageFileWriter(path, negative, image, previews).run();
}

DNGImageFileWriter::DNGImageFileWriter(const std::string& path, const DNGNegative& negative,
                                       const DNGLinearImage& image, const std::vector<DNGJpegPreview>& previews)
    : output_(path), negative_(negative), image_(image)
{
    for (const DNGJpegPreview& preview : previews)
    {
        if (writable(preview))
            previews_.push_back(&preview);
        else
            mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] preview \"%s\" without bytes or size left out",
                    preview.settings_name.c_str());
    }
    const auto primary = std::find_if(previews_.begin(), previews_.end(), [](const DNGJpegPreview* preview) {
        return preview->primary;
    });
    if (primary != previews_.end())
        std::rotate(previews_.begin(), primary, primary + 1);
}

void DNGImageFileWriter::run()
{
    tiff_ = output_.open(needsBigTiff(estimatedBytes()));
    const uint64_t exif_offset = writeCustomDirectory(negative_.exifTags(), TIFFCreateEXIFDirectory, "EXIF");
    const uint64_t gps_offset = writeCustomDirectory(negative_.gpsTags(), TIFFCreateGPSDirectory, "GPS");
    writeMain(exif_offset, gps_offset);
    if (!previews_.empty())
    {
        writeImageDirectory();
        for (size_t i = 1; i < previews_.size(); ++i)
            writePreviewDirectory(*previews_[i]);
    }
    output_.commit();
}

uint64_t DNGImageFileWriter::estimatedBytes() const
{
    uint64_t total = uint64_t{image_.bytes().size()} + negative_.tagBytes() + kDirectoryBytes * (previews_.size() + 2);
    for (const DNGJpegPreview* preview : previews_)
        total += preview->jpeg.size();
    return total;
}

// libtiff writes custom directories only before the main ones. 0 when there are no tags.
uint64_t DNGImageFileWriter::writeCustomDirectory(const DNGNegative::Tags& tags, CreateDirectory create,
                                                  const char* name)
{
    if (tags.empty())
        return 0;
    const std::string what = std::string("cannot write the ") + name + " directory";
    require(create(tiff_) == 0, what.c_str());
    setKeptTags(tags);
    uint64_t offset = 0;
    require(TIFFWriteCustomDirectory(tiff_, &offset) == 1, what.c_str());
    // TIFFCreateDirectory alone would keep the custom directory's values.
    TIFFFreeDirectory(tiff_);
    require(TIFFCreateDirectory(tiff_) == 0, "cannot start IFD 0");
    return offset;
}

void DNGImageFileWriter::writeMain(uint64_t exif_offset, uint64_t gps_offset)
{
    setDNGTags(exif_offset, gps_offset);
    if (previews_.empty())
    {
        setImageTags();
        writeImageData();
    }
    else
    {
        std::vector<uint64_t> sub_directories(previews_.size(), 0);
        require(TIFFSetField(tiff_, TIFFTAG_SUBIFD, static_cast<int>(sub_directories.size()),
                             sub_directories.data()) == 1,
                "cannot set SubIFDs");
        setPreviewTags(*previews_.front());
        writePreviewData(*previews_.front());
    }
    finishDirectory();
}

void DNGImageFileWriter::writeImageDirectory()
{
    setImageTags();
    writeImageData();
    finishDirectory();
}

void DNGImageFileWriter::writePreviewDirectory(const DNGJpegPreview& preview)
{
    setPreviewTags(preview);
    writePreviewData(preview);
    finishDirectory();
}

void DNGImageFileWriter::setDNGTags(uint64_t exif_offset, uint64_t gps_offset)
{
    require(TiffTagSetter::setNumbers(tiff_, kTagDNGVersion, TIFF_BYTE, versionNumbers(kMaxBackwardVersion)),
            "cannot set DNGVersion");
    require(TiffTagSetter::setNumbers(tiff_, kTagDNGBackwardVersion, TIFF_BYTE, {1, 1, 0, 0}),
            "cannot set DNGBackwardVersion");
    setKeptTags(negative_.mainTags());
    require(TiffTagSetter::setNumbers(tiff_, TIFFTAG_ASSHOTNEUTRAL, TIFF_RATIONAL, {1.0, 1.0, 1.0}),
            "cannot set AsShotNeutral");
    const std::string xmp = negative_.xmp().serialize();
    require(TIFFSetField(tiff_, TIFFTAG_XMLPACKET, static_cast<uint32_t>(xmp.size()), xmp.data()) == 1,
            "cannot set the XMP packet");
    if (exif_offset != 0)
        require(TIFFSetField(tiff_, TIFFTAG_EXIFIFD, exif_offset) == 1, "cannot set the EXIF offset");
    if (gps_offset != 0)
        require(TIFFSetField(tiff_, TIFFTAG_GPSIFD, gps_offset) == 1, "cannot set the GPS offset");
}

// A tag that cannot be carried over does not stop the file.
void DNGImageFileWriter::setKeptTags(const DNGNegative::Tags& tags)
{
    for (const auto& [tag, value] : tags)
    {
        if (!TiffTagSetter::set(tiff_, tag, value))
            mlt_log(nullptr, MLT_LOG_DEBUG, "[dng-debug] tag %u of the source not kept", tag);
    }
}

void DNGImageFileWriter::setPreviewTags(const DNGJpegPreview& preview)
{
    const bool set = TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, preview.width) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, preview.height) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_COMPRESSION, kCompressionJpeg) == 1 &&
                     TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, kPhotometricYCbCr) == 1 &&
                     // One strip of the whole image: TIFF tiles must be multiples of 16.
                     TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, preview.height) == 1 &&
                     TiffTagSetter::setText(tiff_, kTagPreviewApplicationName, preview.application_name) &&
                     TiffTagSetter::setText(tiff_, kTagPreviewSettingsName, preview.settings_name) &&
                     TiffTagSetter::setNumbers(tiff_, kTagPreviewColorSpace, TIFF_LONG, {double(preview.color_space)});
    require(set, "cannot describe a preview");
}

void DNGImageFileWriter::writePreviewData(const DNGJpegPreview& preview)
{
    const tmsize_t size = static_cast<tmsize_t>(preview.jpeg.size());
    void* data = const_cast<uint8_t*>(preview.jpeg.data());
    require(TIFFWriteRawStrip(tiff_, 0, data, size) == size, "cannot write a preview");
}

void DNGImageFileWriter::setImageTags()
{
    const double width = image_.width();
    const double height = image_.height();
    const uint64_t rows_per_strip = std::clamp<uint64_t>(kStripBytes / image_.rowBytes(), 1, image_.height());
    const bool set =
        TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, kSubfileImage) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, image_.width()) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, image_.height()) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, image_.bitsPerSample()) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, DNGLinearImage::kPlanes) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, kPhotometricLinearRaw) == 1 &&
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rows_per_strip)) == 1 &&
        TiffTagSetter::setNumbers(tiff_, TIFFTAG_ACTIVEAREA, TIFF_LONG, {0, 0, height, width}) &&
        TiffTagSetter::setNumbers(tiff_, TIFFTAG_DEFAULTCROPORIGIN, TIFF_RATIONAL, {0, 0}) &&
        TiffTagSetter::setNumbers(tiff_, TIFFTAG_DEFAULTCROPSIZE, TIFF_RATIONAL, {width, height}) &&
        TiffTagSetter::setNumbers(tiff_, TIFFTAG_BLACKLEVELREPEATDIM, TIFF_SHORT, {1, 1}) &&
        TiffTagSetter::setNumbers(tiff_, TIFFTAG_BLACKLEVEL, TIFF_RATIONAL, {0, 0, 0}) &&
        TiffTagSetter::setNumbers(tiff_, TIFFTAG_WHITELEVEL, TIFF_LONG,
                                  std::vector<double>(DNGLinearImage::kPlanes, image_.whiteLevel()));
    require(set, "cannot describe the image");
}

// Rows are written in strips of about kStripBytes; sizes stay 64-bit throughout.
void DNGImageFileWriter::writeImageData()
{
    const uint64_t row_bytes = image_.rowBytes();
    uint32_t rows_per_strip = 0;
    TIFFGetField(tiff_, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    require(rows_per_strip > 0, "no strip size");
    const uint8_t* pixels = image_.bytes().data();
    uint32_t strip = 0;
    for (uint64_t row = 0; row < image_.height(); row += rows_per_strip, ++strip)
    {
        const uint64_t rows = std::min<uint64_t>(rows_per_strip, image_.height() - row);
        const tmsize_t size = static_cast<tmsize_t>(rows * row_bytes);
        // The file is in native byte order, so libtiff does not swap (write into) the buffer.
        void* data = const_cast<uint8_t*>(pixels + row * row_bytes);
        require(TIFFWriteEncodedStrip(tiff_, strip, data, size) == size, "cannot write the image");
    }
}

void DNGImageFileWriter::finishDirectory()
{
    require(TIFFWriteDirectory(tiff_) == 1, "cannot write a directory");
}

void DNGImageFileWriter::require(bool done, const char* what)
{
    if (!done)
        output_.fail(what);
}

} // namespace dng
