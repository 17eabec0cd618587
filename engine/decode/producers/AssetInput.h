// One FFmpeg input over a local movie file for the "avasset" producer's readers. The cameras'
// own extensions ("insv", "lrv", …) are MP4 files under another name and are opened with the
// "mp4" demuxer, as the platform opens them with the MIME type "video/mp4". A blocked read can
// be made to return from another thread (interrupt), as marking the platform's output finished
// would.
#ifndef ENGINE_DECODE_PRODUCERS_ASSET_INPUT_H
#define ENGINE_DECODE_PRODUCERS_ASSET_INPUT_H

#include "FFmpegDeleters.h"

#include <atomic>
#include <string>

class AssetInput
{
public:
    AssetInput() = default;
    ~AssetInput() = default;
    AssetInput(const AssetInput&) = delete;
    AssetInput& operator=(const AssetInput&) = delete;

    // Whether the file's extension (any case) is one of the cameras' MP4 extensions.
    static bool isCameraMp4Extension(const std::string& path);

    // 0 or an FFmpeg code; stream information is probed. Closes an input opened before.
    int open(const std::string& path);
    AVFormatContext* context() const { return context_.get(); }

    // From now on every read of the input fails with AVERROR_EXIT; any thread.
    void interrupt() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }

private:
    static int interruptCallback(void* opaque);

    ffmpeg::FormatContextPtr context_;
    std::atomic<bool> interrupted_{false};
};

#endif
