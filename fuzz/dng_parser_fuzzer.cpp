// Feeds arbitrary bytes to the DNG reader (through a file, as the reader opens paths), to the
// binary calibration and attitude records and to the XMP capture-metadata reader.
#include "DNGBufferParser.h"
#include "DNGReader.h"
#include "DNGUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string writeInput(const uint8_t *data, size_t size)
{
    char path[] = "/tmp/dng_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (!written) {
        unlink(path);
        return {};
    }
    return path;
}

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
    reader.readRawSize(0);
    reader.readRawStrips(0);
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

    const std::string path = writeInput(data, size);
    if (!path.empty()) {
        readEverything(path);
        unlink(path.c_str());
    }
    return 0;
}
