// Feeds arbitrary bytes to the DNG reader (through a file, as the reader opens paths), to the
// binary calibration and attitude records and to the XMP capture-metadata reader.
#include "DNGBufferParser.h"
#include "DNGReader.h"
#include "DNGUtil.h"
#include "FuzzInputFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readEverything(const std::string &path)
{
    dng::DNGReader reader;
    if (!reader.open(path))
        return;
    reader.readXmp();
    reader.getDNGPanoType();
    reader.readCFA();
    reader.readAsShotNeutral();
    reader.readBlackLevel();
    reader.readWhiteLevel();
    reader.readExposureCompensation();
    reader.readCustomTag(dng::kTagLeftLensMask);
    reader.readThumbnail(dng::ImageType::Thumbnail);
    reader.readThumbnail(dng::ImageType::FullSizePreview);
    reader.readRawSize(0);
    reader.readRawStrips(0);
    reader.readRawSize(0, 0);
    reader.readRawStrips(0, 0);
    reader.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pano_cali_info calibration{};
    device_attitude attitude{};
    DNGBufferParser::parse_pano_cali_info(data, size, DNGBufferParser::Endian::Little, calibration);
    DNGBufferParser::parse_device_attitude(data, size, DNGBufferParser::Endian::Big, attitude);
    DNGUtil::readMetadataFromXmp(std::string(reinterpret_cast<const char *>(data), size));

    const FuzzInputFile file(data, size);
    if (!file.path().empty())
        readEverything(file.path());
    return 0;
}
