// Single values out of the XMP packet that a DNG carries in TIFF tag 700: the XMP core of a
// packet, one attribute of its first Description element, and the two records of capture
// metadata that the 360 camera writes as XMP attributes.
#ifndef ENGINE_DECODE_DNG_DNG_UTIL_H
#define ENGINE_DECODE_DNG_DNG_UTIL_H

#include <cstdint>
#include <string>
#include <vector>

struct XmpCaptureMetadata
{
    uint64_t readoutTimer = 0;
    int32_t sensorDirection = 0;
    uint32_t imuSamplingRate = 0;
    int32_t itdValue = 0;
    uint32_t sensorWidth = 0;
    uint32_t sensorHeight = 0;
    uint32_t exposureEIMode = 0;
};
static_assert(sizeof(XmpCaptureMetadata) == 32);

struct XmpRawMetadata
{
    std::vector<float> secAsShotNeutral;
    float secExpoCompensation = 0.0f;
};

// The decimal value of the text's leading number (leading blanks skipped), narrowed to T;
// defined for unsigned long long, int and unsigned int. Empty text, text that does not begin
// with a number, a value outside T's range and, for unsigned T, a negative number give 0.
template <typename T>
T safe_string_to_int(const std::string& text);

class DNGUtil
{
public:
    // Attribute keys; the leading colon makes them match the local name under any prefix.
    static constexpr const char kReadoutTimer[] = ":ReadoutTimer";
    static constexpr const char kSensorDirection[] = ":SensorDirection";
    static constexpr const char kImuSamplingRate[] = ":ImuSamplingRate";
    static constexpr const char kITDValue[] = ":ITDValue";
    static constexpr const char kSensorWidth[] = ":SensorWidth";
    static constexpr const char kSensorHeight[] = ":SensorHeight";
    static constexpr const char kEposureEIMode[] = ":EposureEIMode"; // spelled as the camera writes it
    static constexpr const char kSecAsShotNeutral[] = ":SecAsShotNeutral";
    static constexpr const char kSecExpoCompensation[] = ":SecExpoCompensation";

    // The xmpmeta element of a packet: leading bytes, the closing "<?xpacket end=" instruction
    // with what follows, and trailing NULs are cut off.
    static std::string extractXmpCore(const std::string& packet);
    // The value of the Description attribute with exactly this name, else of the first one
    // (in document order) with the same local name; empty when none. Expects a core.
    static std::string getXmpAttributeValue(const std::string& xmp, const std::string& name);
    // Both take the whole packet.
    static XmpCaptureMetadata readMetadataFromXmp(const std::string& packet);
    static XmpRawMetadata readRawMetadataFromXmp(const std::string& packet);
};

#endif
