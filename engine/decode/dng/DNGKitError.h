// The failure the DNG writing layer throws inside the writer, with a code for the log. The
// writer catches it; it never reaches the writer's callers.
#ifndef ENGINE_DECODE_DNG_DNG_KIT_ERROR_H
#define ENGINE_DECODE_DNG_DNG_KIT_ERROR_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dng {

class DNGKitError : public std::runtime_error
{
public:
    enum Code : int32_t
    {
        kUnknown = 1,
        kNotADNG = 2,
        kBadImage = 3,
        kMemory = 4,
        kFile = 5,
        kNotReady = 6,
    };

    DNGKitError(Code code, const std::string& text) : std::runtime_error(text), code_(code) {}

    int32_t code() const { return code_; }

private:
    Code code_;
};

} // namespace dng

#endif
