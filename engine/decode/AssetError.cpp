#include "AssetError.h"

extern "C" {
#include <libavutil/error.h>
}

#include <system_error>

AssetError AssetError::global(int code, std::string message)
{
    return AssetError{AssetErrorDomain::Global, code, std::move(message)};
}

AssetError AssetError::ffmpeg(int code, const std::string& what)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return AssetError{AssetErrorDomain::FFmpeg, code, what + ": " + text};
}

AssetError AssetError::system(int code, const std::string& what)
{
    return AssetError{AssetErrorDomain::System, code, what + ": " + std::generic_category().message(code)};
}
