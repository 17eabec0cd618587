#include "DNGUtil.h"

#include "XmpCoreDocument.h"
#include "mlt_log.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace {

std::string localName(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

size_t skipBlanks(const std::string& text, size_t position)
{
    while (position < text.size() && isBlank(text[position]))
        ++position;
    return position;
}

void logDocumentFailure(const XmpCoreDocument& document)
{
    switch (document.status())
    {
    case XmpCoreDocument::Status::ParseError:
        mlt_log(nullptr, MLT_LOG_ERROR, "GetXmpAttributeValue: XML parse error = %d", document.errorCode());
        break;
    case XmpCoreDocument::Status::NoRootElement:
        mlt_log(nullptr, MLT_LOG_ERROR, "GetXmpAttributeValue: no root element\n");
        break;
    case XmpCoreDocument::Status::NoRdfElement:
        mlt_log(nullptr, MLT_LOG_ERROR, "GetXmpAttributeValue: no rdf:RDF element\n");
        break;
    case XmpCoreDocument::Status::NoDescriptionElement:
        mlt_log(nullptr, MLT_LOG_ERROR, "GetXmpAttributeValue: no rdf:Description element\n");
        break;
    case XmpCoreDocument::Status::Ok:
        break;
    }
}

std::string findAttribute(const std::vector<XmpCoreDocument::Attribute>& attributes, const std::string& name)
{
    for (const auto& [key, value] : attributes)
    {
        if (key == name)
            return value;
    }
    const std::string wanted = localName(name);
    for (const auto& [key, value] : attributes)
    {
        if (localName(key) == wanted)
            return value;
    }
    return {};
}

// Wide reads through the C conversions, which skip blanks and accept a sign.
template <typename Wide>
bool readWide(const std::string& text, Wide& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_signed_v<Wide>)
        value = std::strtoll(begin, &end, 10);
    else
        value = std::strtoull(begin, &end, 10);
    return end != begin && errno != ERANGE;
}

bool startsNegative(const std::string& text)
{
    const size_t first = skipBlanks(text, 0);
    return first < text.size() && text[first] == '-';
}

// A decimal number (an optional sign included) at first, read as double and narrowed to
// float; the end of the number, or null when there is none or it does not fit a float.
const char* parseNumber(const char* first, const char* last, float& value)
{
    if (first < last && *first == '+')
        ++first;
    double wide = 0.0;
    const auto result = std::from_chars(first, last, wide);
    if (result.ec != std::errc() || result.ptr == first)
        return nullptr;
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max())
        return nullptr;
    value = static_cast<float>(wide);
    return result.ptr;
}

bool readLeadingFloat(const std::string& text, float& value)
{
    const char* first = text.data() + skipBlanks(text, 0);
    return parseNumber(first, text.data() + text.size(), value) != nullptr;
}

// Whitespace-separated numbers up to the first item that is not a whole number.
std::vector<float> splitFloats(const std::string& text)
{
    std::vector<float> values;
    size_t position = skipBlanks(text, 0);
    while (position < text.size())
    {
        size_t end = position;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        float value = 0.0f;
        if (parseNumber(text.data() + position, text.data() + end, value) != text.data() + end)
            break;
        values.push_back(value);
        position = skipBlanks(text, end);
    }
    return values;
}

} // namespace

template <typename T>
T safe_string_to_int(const std::string& text)
{
    static_assert(std::is_same_v<T, unsigned long long> || std::is_same_v<T, int> ||
                  std::is_same_v<T, unsigned int>);
    if (text.empty())
        return 0;
    if constexpr (std::is_signed_v<T>)
    {
        long long value = 0;
        if (!readWide(text, value) || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return 0;
        return static_cast<T>(value);
    }
    else
    {
        unsigned long long value = 0;
        if (startsNegative(text) || !readWide(text, value) || value > std::numeric_limits<T>::max())
            return 0;
        return static_cast<T>(value);
    }
}

template unsigned long long safe_string_to_int<unsigned long long>(const std::string&);
template int safe_string_to_int<int>(const std::string&);
template unsigned int safe_string_to_int<unsigned int>(const std::string&);

std::string DNGUtil::extractXmpCore(const std::string& packet)
{
    std::string core = packet;
    const size_t first_tag = core.find('<');
    if (first_tag != std::string::npos)
        core.erase(0, first_tag);
    size_t meta = core.find("<x:xmpmeta");
    if (meta == std::string::npos)
        meta = core.find("<xmpmeta");
    if (meta != std::string::npos)
        core.erase(0, meta);
    const size_t trailer = core.find("<?xpacket end=");
    if (trailer != std::string::npos)
        core.erase(trailer);
    while (!core.empty() && core.back() == '\0')
        core.pop_back();
    return core;
}

std::string DNGUtil::getXmpAttributeValue(const std::string& xmp, const std::string& name)
{
    if (xmp.empty() || name.empty())
        return {};
    const XmpCoreDocument document = XmpCoreDocument::parse(xmp);
    if (document.status() != XmpCoreDocument::Status::Ok)
    {
        logDocumentFailure(document);
        return {};
    }
    return findAttribute(document.descriptionAttributes(), name);
}

XmpCaptureMetadata DNGUtil::readMetadataFromXmp(const std::string& packet)
{
    const std::string core = extractXmpCore(packet);
    XmpCaptureMetadata metadata;
    metadata.readoutTimer = safe_string_to_int<unsigned long long>(getXmpAttributeValue(core, kReadoutTimer));
    metadata.sensorDirection = safe_string_to_int<int>(getXmpAttributeValue(core, kSensorDirection));
    metadata.imuSamplingRate = safe_string_to_int<unsigned int>(getXmpAttributeValue(core, kImuSamplingRate));
    metadata.itdValue = safe_string_to_int<int>(getXmpAttributeValue(core, kITDValue));
    metadata.sensorWidth = safe_string_to_int<unsigned int>(getXmpAttributeValue(core, kSensorWidth));
    metadata.sensorHeight = safe_string_to_int<unsigned int>(getXmpAttributeValue(core, kSensorHeight));
    metadata.exposureEIMode = safe_string_to_int<unsigned int>(getXmpAttributeValue(core, kEposureEIMode));
    return metadata;
}

XmpRawMetadata DNGUtil::readRawMetadataFromXmp(const std::string& packet)
{
    const std::string core = extractXmpCore(packet);
    XmpRawMetadata metadata;
    metadata.secAsShotNeutral = splitFloats(getXmpAttributeValue(core, kSecAsShotNeutral));
    const std::string compensation = getXmpAttributeValue(core, kSecExpoCompensation);
    if (!compensation.empty())
        readLeadingFloat(compensation, metadata.secExpoCompensation);
    return metadata;
}
