// Names for the files that debugging runs of the media tools write.
#ifndef ENGINE_DECODE_DEBUG_PATH_H
#define ENGINE_DECODE_DEBUG_PATH_H

#include <string>

namespace debug {

// The local time as "_%Y%m%d_%H%M%S".
std::string getTimestampSuffix();
std::string getDebugFileBase(const std::string& base);
// base, then the time-stamp suffix when withTimestamp is set, then extension.
std::string buildDebugOutputPath(const std::string& base, const std::string& extension, bool withTimestamp);

} // namespace debug

#endif
