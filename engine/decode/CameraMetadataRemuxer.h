// The camera-metadata remuxer: writes a new MP4 file with the video, audio and subtitle streams
// of one file (in practice a proxy transcoded from a camera clip) and the camera-metadata tracks
// ("pzrx", "qlrx") and container tags of another (the camera's original), cut to a common
// window and aligned in time.
//
// The media streams are copied with the FFmpeg muxer. The metadata tracks keep the cameras' own
// sample entries and the tags keep their own keys, which this FFmpeg's MP4 muxer cannot write:
// both are added to the finished file with the engine's MP4 box writer (MP4MetadataAppender).
//
// One run per object. process() runs on the caller's thread; cancel() may come from any thread.
#ifndef ENGINE_DECODE_CAMERA_METADATA_REMUXER_H
#define ENGINE_DECODE_CAMERA_METADATA_REMUXER_H

#include "FFmpegDemuxer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mlt {
class MP4Box;
class MP4BoxFile;
class MP4MetadataAppender;
} // namespace Mlt

namespace ffmpeg {

class FFmpegMuxer;

class CameraMetadataRemuxer
{
public:
    using ProgressCallback = void (*)(void* user, double progress);

    // What a cancelled run returns.
    static constexpr int kCancelled = AVERROR_EXIT;

    // Times in microseconds; negative times count as 0, a duration of 0 copies to the ends.
    // metadataStartUs is the point of the metadata file that corresponds to mediaStartUs.
    CameraMetadataRemuxer(std::string mediaPath, std::string metadataPath, std::string outputPath,
                          int64_t mediaStartUs, int64_t metadataStartUs, int64_t durationUs);
    ~CameraMetadataRemuxer();
    CameraMetadataRemuxer(const CameraMetadataRemuxer&) = delete;
    CameraMetadataRemuxer& operator=(const CameraMetadataRemuxer&) = delete;

    // Non-zero writes the output even when the metadata file has no camera-metadata track.
    void setNotPzrxOnly(int notPzrxOnly);
    // progress gets the fraction of the media file's main video stream read so far, and 1.0 when
    // a run has succeeded; it is called on the thread of process(). Either may be null.
    void setProgressCallback(void* user, ProgressCallback progress);
    // Stops a run in progress (or the coming one) at the next packet.
    void cancel();

    // 0; kCancelled; AVERROR_STREAM_NOT_FOUND when either input has no streams, or the metadata
    // file has no camera-metadata track and that is required (no output is created then);
    // AVERROR(EINVAL) when the output would overwrite an input; -2 when an input cannot be
    // opened; otherwise an FFmpeg error code. A run that does not succeed deletes its output.
    int process();

private:
    struct MediaStream
    {
        int outIdx = -1;
        bool finished = false;
    };
    struct MetadataTrack
    {
        int inIdx = -1;
        std::shared_ptr<Mlt::MP4Box> trak;
        int outIdx = -1;
        bool finished = false;
    };

    int run();
    bool outputOverwritesAnInput() const;
    void selectMediaStreams();
    int selectMetadataTracks();
    int writeMedia();
    void alignMediaStart();
    int copyMedia(FFmpegMuxer& muxer);
    int appendMetadata();
    int copyMetadataSamples(Mlt::MP4MetadataAppender& appender);
    void copyTags(Mlt::MP4MetadataAppender& appender) const;
    bool mediaFinished() const;
    bool metadataFinished() const;
    void report(double progress);

    std::string mediaPath_;
    std::string metadataPath_;
    std::string outputPath_;
    int64_t mediaStartUs_;
    int64_t metadataStartUs_;
    int64_t durationUs_;
    bool notPzrxOnly_ = false;
    void* user_ = nullptr;
    ProgressCallback progress_ = nullptr;
    std::atomic<bool> cancelled_{false};

    FFmpegDemuxer media_;
    FFmpegDemuxer metadata_;
    std::unique_ptr<Mlt::MP4BoxFile> metadataBoxes_;
    std::vector<MediaStream> mediaStreams_;
    std::vector<MetadataTrack> metadataTracks_;
    int progressStream_ = -1;
    int64_t progressFrames_ = 0;
    int64_t progressPackets_ = 0;
    // Where the media copy really starts: the key frame at or before the requested start.
    int64_t actualStartUs_ = 0;
    // The metadata window moves with it.
    int64_t metadataActualStartUs_ = 0;
    bool outputCreated_ = false;
};

} // namespace ffmpeg

#endif
