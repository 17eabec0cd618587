// Questions about the linked FFmpeg and four-character codes.
#ifndef ENGINE_DECODE_FFMPEG_INFOS_H
#define ENGINE_DECODE_FFMPEG_INFOS_H

#include <cstdint>
#include <string>

namespace ffmpeg {

namespace infos {

// Whether the linked FFmpeg can read through the named protocol ("file", "https", ...).
bool isInputProtocolSupported(const std::string& protocol);

} // namespace infos

// The four characters as FFmpeg stores a codec or box tag: first character in the low byte.
// code must have exactly four characters.
uint32_t get_FourCC(const std::string& code);

} // namespace ffmpeg

#endif
