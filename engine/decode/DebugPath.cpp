#include "DebugPath.h"

#include <ctime>

namespace debug {

std::string getTimestampSuffix()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    size_t length = std::strftime(text, sizeof text, "_%Y%m%d_%H%M%S", &local);
    return std::string(text, length);
}

std::string getDebugFileBase(const std::string& base)
{
    return base;
}

std::string buildDebugOutputPath(const std::string& base, const std::string& extension, bool withTimestamp)
{
    return base + (withTimestamp ? getTimestampSuffix() : std::string()) + extension;
}

} // namespace debug
