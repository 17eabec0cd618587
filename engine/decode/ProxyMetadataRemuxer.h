// Puts the camera-metadata tracks of a camera clip back into its proxy: writes a new file with
// the proxy's media streams and the original's camera-metadata tracks and container tags, so
// that the panorama, stabilisation and dashboard features keep working on the proxy. A
// synchronous shell over the engine's camera-metadata remuxer; exported for the main program.
//
// Use: set the paths (and the mode), run startWithProgressAndCompletion on a worker thread, and
// call cancel from any other thread to stop it.
#ifndef ENGINE_DECODE_PROXY_METADATA_REMUXER_H
#define ENGINE_DECODE_PROXY_METADATA_REMUXER_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ffmpeg {
class CameraMetadataRemuxer;
}

class __attribute__((visibility("default"))) ProxyMetadataRemuxer
{
public:
    // The completion code of a cancelled run (AVERROR_EXIT); its output file is deleted.
    static const int kCancelled;

    ProxyMetadataRemuxer();
    ~ProxyMetadataRemuxer();
    ProxyMetadataRemuxer(const ProxyMetadataRemuxer&) = delete;
    ProxyMetadataRemuxer& operator=(const ProxyMetadataRemuxer&) = delete;

    // The media file (whose video, audio and subtitle streams are copied), the metadata file
    // (whose "pzrx" and "qlrx" tracks and container tags are copied) and the output; the whole
    // files are copied.
    void setRemuxerPath(const std::string& media, const std::string& metadata, const std::string& output);
    // Times in seconds: copying starts at mediaStart in the media file, which corresponds to
    // metadataStart in the metadata file, and lasts duration (0: to the ends).
    void setRemuxerPathWithTime(const std::string& media, double mediaStart, const std::string& metadata,
                                double metadataStart, const std::string& output, double duration);
    // 0: the metadata file must have camera-metadata tracks; otherwise the output is written
    // without them too.
    void setRemuxerMode(int mode);
    // Runs one remux on the calling thread; returns after completion (which may be null) has been
    // called with the result: 0, kCancelled, or a negative FFmpeg code (AVERROR_STREAM_NOT_FOUND
    // when an input has no streams or, in mode 0, the metadata file has no camera-metadata track).
    // progress (which may be null) gets fractions from 0 to 1 on the calling thread. A run that
    // does not succeed leaves no output file.
    void startWithProgressAndCompletion(void (*progress)(double), void (*completion)(int));
    // Stops the run in progress; without one, does nothing.
    void cancel();

private:
    int rewriteExport();
    static void ProxyMetadataRemuxerProgressCallback(void* user, double progress);

    // Guards handle: cancel must not reach a remuxer that the run is destroying.
    std::mutex handleMutex;
    std::unique_ptr<ffmpeg::CameraMetadataRemuxer> handle;
    std::string mediaPath;
    std::string metadataPath;
    std::string outputPath;
    double mediaStart = 0;
    double metadataStart = 0;
    double duration = 0;
    void (*progressCallback)(double) = nullptr;
    void (*completionCallback)(int) = nullptr;
    int32_t mode = 0;
};

#endif
