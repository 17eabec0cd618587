// The error of an asset job (reversal, join). The domain keeps the utilities' own codes apart
// from FFmpeg's and the system's, which share the same small negative numbers.
#ifndef ENGINE_DECODE_ASSET_ERROR_H
#define ENGINE_DECODE_ASSET_ERROR_H

#include <optional>
#include <string>

enum class AssetErrorDomain
{
    Global, // the utilities' own codes: -1 no video track, -2 no valid first frame time
    FFmpeg, // an AVERROR value
    System  // an errno value
};

struct AssetError
{
    AssetErrorDomain domain = AssetErrorDomain::Global;
    int code = 0;
    std::string message;

    static AssetError global(int code, std::string message);
    // message is what failed; FFmpeg's text for the code is appended.
    static AssetError ffmpeg(int code, const std::string& what);
    // message is what failed; the system's text for the code is appended.
    static AssetError system(int code, const std::string& what);
};

// Empty on success.
using AssetResult = std::optional<AssetError>;

#endif
