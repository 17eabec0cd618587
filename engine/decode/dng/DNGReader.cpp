#include "DNGReader.h"

#include "DNGPreviewReader.h"
#include "DNGRawReader.h"
#include "DNGUtil.h"
#include "MakerNoteParser.h"
#include "ProductName.h"
#include "TiffDirectoryGuard.h"
#include "TiffFile.h"
#include "TiffTagValue.h"
#include "mlt_log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace dng {

namespace {

constexpr char kCaptureSoftwareAttribute[] = "GPano:CaptureSoftware";
constexpr char kProjectionTypeAttribute[] = "GPano:ProjectionType";
constexpr char kExportSoftware[] = "GPanoExport";
constexpr char kEquirectangular[] = "equirectangular";
constexpr uint8_t kMaskSet = 255;
constexpr size_t kCFAPatternSize = 4;

std::vector<uint8_t> expandMaskBits(const std::vector<uint8_t>& bits)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(bits.size() * 8);
    for (uint8_t byte : bits)
    {
        for (int bit = 7; bit >= 0; --bit)
            pixels.push_back(((byte >> bit) & 1) ? kMaskSet : 0);
    }
    return pixels;
}

int32_t kindOfTag(uint16_t tag)
{
    return tag == kTagLeftLensJpeg || tag == kTagRightLensJpeg ? CustomTagData::kKindJpeg : CustomTagData::kKindBinary;
}

// Truncates towards zero; values beyond the 32-bit range stop at its ends.
int32_t truncateLevel(double value)
{
    if (std::isnan(value))
        return 0;
    const double limited = std::clamp<double>(value, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(limited);
}

bool isLevelType(TIFFDataType type)
{
    return type == TIFF_SHORT || type == TIFF_LONG || type == TIFF_RATIONAL || type == TIFF_SRATIONAL ||
           type == TIFF_FLOAT;
}

} // namespace

class DNGReader::Impl
{
public:
    bool open(const std::string& path);
    void close();
    bool isOpen();
    DeviceType deviceType();
    bool isBigEndian();
    DNGPanoType panoType();
    std::string readXmp();
    CustomTagData readCustomTag(uint16_t tag);
    ThumbnailInfo readThumbnail(ImageType type);
    std::pair<uint32_t, uint32_t> readRawSize(int directory, std::optional<int> index);
    std::vector<RawStripData> readRawStrips(int directory, std::optional<int> index);
    std::vector<uint8_t> readCFA();
    std::vector<float> readAsShotNeutral();
    std::vector<int32_t> readLevels(uint32_t tag, const char* type_error);
    float readExposureCompensation();

private:
    void readDeviceType();
    void readSubDirectories();
    void readMakerNote();
    DNGPanoType classify(const std::string& xmp) const;

    std::string path_;
    std::vector<uint64_t> sub_directories_;
    std::vector<MarkNoteEntry> maker_note_entries_;
    std::mutex lock_;
    bool big_endian_ = false;
    DeviceType device_type_ = DeviceType::Unknown;
    DNGPanoType pano_type_ = DNGPanoType::None;
    bool pano_type_known_ = false;
    std::string xmp_;
    TiffFile tiff_;
    bool open_ = false;
};

bool DNGReader::Impl::open(const std::string& path)
{
    std::lock_guard guard(lock_);
    if (open_)
        return true;
    path_ = path;
    sub_directories_.clear();
    if (!tiff_.open(path))
        return false;
    readDeviceType();
    readSubDirectories();
    readMakerNote();
    open_ = true;
    return true;
}

void DNGReader::Impl::readDeviceType()
{
    const std::optional<TiffTagValue> model = TiffTagValue::read(tiff_.handle(), TIFFTAG_MODEL);
    const std::string code = ProductName::productMappingName(model ? model->text() : std::string());
    device_type_ = model && code == ProductName::kProductCode360Camera ? DeviceType::DualFisheyeCamera
                                                                        : DeviceType::Unknown;
}

void DNGReader::Impl::readSubDirectories()
{
    TiffDirectoryGuard guard(tiff_);
    if (tiff_.selectDirectory(0))
        sub_directories_ = tiff_.subDirectoryOffsets();
}

void DNGReader::Impl::readMakerNote()
{
    TiffDirectoryGuard guard(tiff_);
    if (!tiff_.selectDirectory(0))
        return;
    big_endian_ = tiff_.isBigEndian();
    if (!tiff_.selectExifDirectory())
        return;
    const std::optional<TiffTagValue> note = TiffTagValue::read(tiff_.handle(), EXIFTAG_MAKERNOTE);
    if (note)
        maker_note_entries_ = MakerNoteParser::parse(note->bytes(), big_endian_, path_);
}

void DNGReader::Impl::close()
{
    std::lock_guard guard(lock_);
    tiff_.close();
    maker_note_entries_.clear();
    sub_directories_.clear();
    open_ = false;
}

bool DNGReader::Impl::isOpen()
{
    std::lock_guard guard(lock_);
    return open_;
}

DeviceType DNGReader::Impl::deviceType()
{
    std::lock_guard guard(lock_);
    return open_ ? device_type_ : DeviceType::Unknown;
}

bool DNGReader::Impl::isBigEndian()
{
    std::lock_guard guard(lock_);
    return open_ && big_endian_;
}

DNGPanoType DNGReader::Impl::panoType()
{
    {
        std::lock_guard guard(lock_);
        if (pano_type_known_)
            return pano_type_;
        if (!open_)
            return DNGPanoType::None;
    }
    const DNGPanoType type = classify(readXmp());
    std::lock_guard guard(lock_);
    if (open_)
    {
        pano_type_ = type;
        pano_type_known_ = true;
    }
    return type;
}

DNGPanoType DNGReader::Impl::classify(const std::string& xmp) const
{
    const std::string core = DNGUtil::extractXmpCore(xmp);
    const std::string software = DNGUtil::getXmpAttributeValue(core, kCaptureSoftwareAttribute);
    if (software == kExportSoftware)
    {
        const std::string projection = DNGUtil::getXmpAttributeValue(core, kProjectionTypeAttribute);
        return projection == kEquirectangular ? DNGPanoType::ExportedEquirect : DNGPanoType::ExportedFlat;
    }
    return device_type_ == DeviceType::DualFisheyeCamera ? DNGPanoType::DualFisheyeRaw : DNGPanoType::None;
}

std::string DNGReader::Impl::readXmp()
{
    std::lock_guard guard(lock_);
    if (!xmp_.empty() || !open_ || !tiff_.selectDirectory(0))
        return xmp_;
    const std::optional<TiffTagValue> packet = TiffTagValue::read(tiff_.handle(), TIFFTAG_XMLPACKET);
    if (packet && !packet->bytes().empty())
        xmp_.assign(packet->bytes().begin(), packet->bytes().end());
    return xmp_;
}

CustomTagData DNGReader::Impl::readCustomTag(uint16_t tag)
{
    std::lock_guard guard(lock_);
    CustomTagData data;
    for (const MarkNoteEntry& entry : maker_note_entries_)
    {
        if (entry.tag != tag)
            continue;
        data.tag = tag;
        data.kind = kindOfTag(tag);
        const bool mask = tag == kTagLeftLensMask || tag == kTagRightLensMask;
        data.payload = mask ? expandMaskBits(entry.payload) : entry.payload;
        break;
    }
    return data;
}

ThumbnailInfo DNGReader::Impl::readThumbnail(ImageType type)
{
    std::lock_guard guard(lock_);
    if (!open_)
        return {};
    return DNGPreviewReader(tiff_, sub_directories_).read(type);
}

std::pair<uint32_t, uint32_t> DNGReader::Impl::readRawSize(int directory, std::optional<int> index)
{
    std::lock_guard guard(lock_);
    if (!open_)
        return {0, 0};
    return DNGRawReader(tiff_).readSize(directory, index);
}

std::vector<RawStripData> DNGReader::Impl::readRawStrips(int directory, std::optional<int> index)
{
    std::lock_guard guard(lock_);
    if (!open_)
        return {};
    return DNGRawReader(tiff_).readStrips(directory, index);
}

std::vector<uint8_t> DNGReader::Impl::readCFA()
{
    std::lock_guard guard(lock_);
    if (!open_)
        return {};
    TiffDirectoryGuard restore(tiff_);
    if (!tiff_.selectDirectory(0))
        return {};
    for (uint64_t offset : sub_directories_)
    {
        if (!tiff_.selectSubDirectory(offset))
            continue;
        const std::optional<TiffTagValue> dimensions = TiffTagValue::read(tiff_.handle(), TIFFTAG_CFAREPEATPATTERNDIM);
        const std::optional<TiffTagValue> pattern = TiffTagValue::read(tiff_.handle(), TIFFTAG_CFAPATTERN);
        // A pattern shorter than 2x2 does not count: the caller reads four bytes.
        if (dimensions && pattern && pattern->bytes().size() >= kCFAPatternSize)
            return {pattern->bytes().begin(), pattern->bytes().begin() + kCFAPatternSize};
    }
    return {};
}

std::vector<float> DNGReader::Impl::readAsShotNeutral()
{
    const std::vector<float> neutral{1.0f, 1.0f, 1.0f};
    std::lock_guard guard(lock_);
    if (!open_)
        return neutral;
    TiffDirectoryGuard restore(tiff_);
    const std::optional<TiffTagValue> value =
        tiff_.selectDirectory(0) ? TiffTagValue::read(tiff_.handle(), TIFFTAG_ASSHOTNEUTRAL) : std::nullopt;
    const std::vector<double> numbers = value ? value->numbers() : std::vector<double>();
    if (numbers.empty())
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] No TIFFTAG_ASSHOTNEUTRAL in this file");
        return neutral;
    }
    return std::vector<float>(numbers.begin(), numbers.end());
}

std::vector<int32_t> DNGReader::Impl::readLevels(uint32_t tag, const char* type_error)
{
    std::lock_guard guard(lock_);
    if (!open_)
        return {};
    TiffDirectoryGuard restore(tiff_);
    if (!tiff_.selectDirectory(0))
        return {};
    for (uint64_t offset : sub_directories_)
    {
        if (!tiff_.selectSubDirectory(offset))
            continue;
        const std::optional<TiffTagValue> value = TiffTagValue::read(tiff_.handle(), tag);
        if (!value)
            continue;
        if (!isLevelType(value->type()))
        {
            mlt_log(nullptr, MLT_LOG_ERROR, "%s", type_error);
            return {};
        }
        std::vector<int32_t> levels;
        for (double number : value->numbers())
            levels.push_back(truncateLevel(number));
        return levels;
    }
    return {};
}

float DNGReader::Impl::readExposureCompensation()
{
    std::lock_guard guard(lock_);
    if (!open_)
        return 0.0f;
    TiffDirectoryGuard restore(tiff_);
    if (!tiff_.selectDirectory(0) || !tiff_.selectExifDirectory())
        return 0.0f;
    const std::optional<TiffTagValue> bias = TiffTagValue::read(tiff_.handle(), EXIFTAG_EXPOSUREBIASVALUE);
    const std::vector<double> numbers = bias ? bias->numbers() : std::vector<double>();
    if (numbers.empty())
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] No TIFFTAG_EP_EXPOSUREBIASVALUE in this file");
        return 0.0f;
    }
    return static_cast<float>(numbers.front());
}

DNGReader::DNGReader() : impl_(std::make_unique<Impl>())
{
}

DNGReader::~DNGReader()
{
    impl_->close();
}

bool DNGReader::open(const std::string& path)
{
    return impl_->open(path);
}

void DNGReader::close()
{
    impl_->close();
}

bool DNGReader::isOpen() const
{
    return impl_->isOpen();
}

DeviceType DNGReader::deviceType() const
{
    return impl_->deviceType();
}

bool DNGReader::isBigEdian() const
{
    return impl_->isBigEndian();
}

DNGPanoType DNGReader::getDNGPanoType()
{
    return impl_->panoType();
}

std::string DNGReader::readXmp()
{
    return impl_->readXmp();
}

CustomTagData DNGReader::readCustomTag(uint16_t tag)
{
    return impl_->readCustomTag(tag);
}

ThumbnailInfo DNGReader::readThumbnail(ImageType type)
{
    return impl_->readThumbnail(type);
}

std::pair<uint32_t, uint32_t> DNGReader::readRawSize(int directory, std::optional<int> index)
{
    return impl_->readRawSize(directory, index);
}

std::vector<RawStripData> DNGReader::readRawStrips(int directory, std::optional<int> index)
{
    return impl_->readRawStrips(directory, index);
}

std::vector<uint8_t> DNGReader::readCFA()
{
    return impl_->readCFA();
}

std::vector<float> DNGReader::readAsShotNeutral()
{
    return impl_->readAsShotNeutral();
}

std::vector<int32_t> DNGReader::readBlackLevel()
{
    return impl_->readLevels(TIFFTAG_BLACKLEVEL, "[dng-error] No TIFFTAG_BLACKLEVEL type error");
}

std::vector<int32_t> DNGReader::readWhiteLevel()
{
    return impl_->readLevels(TIFFTAG_WHITELEVEL, "[dng-error] No TIFFTAG_WHITELEVEL type error");
}

float DNGReader::readExposureCompensation()
{
    return impl_->readExposureCompensation();
}

} // namespace dng
