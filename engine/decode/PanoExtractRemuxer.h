// Cuts a time range out of a camera file without re-encoding and writes it as an MP4 file.
// Handles single-video files and the dual-video files of the 360-degree camera (the two
// fisheye videos in streams 0 and 1). A cut that does not begin at 0 keeps the camera-metadata
// tracks usable by writing the first sample of each of the two tracks at time 0. A second mode
// copies only the tracks that are neither video nor audio.
//
// Order of use, on one thread: init, then start or startMetadataOnly. Times at the interface
// are whole seconds, internally microseconds. Failures return the negative code of the step
// that failed; the output file may then be incomplete.
//
// Where the linked FFmpeg's MP4 muxer lacks the "use_dmf_metadata_tags" flag, the camera
// metadata goes into the file through DmfMetadataFallback instead.
#ifndef ENGINE_DECODE_PANO_EXTRACT_REMUXER_H
#define ENGINE_DECODE_PANO_EXTRACT_REMUXER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct AVPacket;

namespace ffmpeg {
class DmfMetadataFallback;
class FFmpegDemuxer;
class FFmpegMuxer;
} // namespace ffmpeg

class PanoExtractRemuxer
{
public:
    struct StreamInfo
    {
        int32_t outIndex = -1;
        int64_t startPts = 0; // in the input stream's time base
        int64_t endPts = 0;
        bool finished = false;          // a packet at or past endPts was read
        bool firstFrameWritten = false; // the stream's first packet went out at time 0
    };
    // true skips the stream of that index.
    using StreamFilter = std::function<bool(int)>;

    PanoExtractRemuxer();
    ~PanoExtractRemuxer();
    PanoExtractRemuxer(const PanoExtractRemuxer&) = delete;
    PanoExtractRemuxer& operator=(const PanoExtractRemuxer&) = delete;

    // 0; the demuxer's code when the file cannot be opened; -22 when it has no video stream.
    int init(const std::string& path);
    // Copies [startSec, endSec) of every stream except attached pictures and "tmcd" tracks; an
    // end of -1 is the end of the file. 0 or a negative code; -22 for an empty range (no file
    // is made) or before a successful init.
    int start(const std::string& output, int64_t startSec, int64_t endSec);
    // As start, copying only the tracks that are neither video nor audio.
    int startMetadataOnly(const std::string& output, int64_t startSec, int64_t endSec);

    // Turns seconds into microseconds in place (a start below 1 s counts as 0, an end of -1 is
    // the file's duration); 0 when start < end, -22 otherwise.
    int checkTimeRange(int64_t& start, int64_t& end);
    // Adds an output stream for every input stream the filter keeps, recording its range.
    int addStreams(int64_t startUs, int64_t endUs, const StreamFilter& skip);
    // Writes the first sample of each of the two camera-metadata tracks at time 0. 0, -22 when
    // the file lacks two tracks of one kind among the output streams, or a demuxer or muxer code.
    int writeFirstFrameMetadata();
    // The presentation time, in microseconds, of the first key frame of the stream read after
    // seeking to timeUs; timeUs when the file ends first; a negative code on error.
    int64_t seek(int64_t timeUs, int streamIdx);
    // Copies the packets of the recorded ranges, the container metadata and the trailer.
    int writePackets();

private:
    int run(const std::string& output, int64_t startSec, int64_t endSec, const StreamFilter& skip, bool fullCopy);
    int openOutput(const std::string& output, int64_t startUs, int64_t endUs, const StreamFilter& skip);
    int64_t findReadStart(int64_t startUs, int mediaType);
    int copyPacket(AVPacket* packet);
    int finishOutput();
    bool allFinished() const;
    bool isSkippedStream(int idx) const;

    std::unique_ptr<ffmpeg::FFmpegDemuxer> demuxer;
    std::unique_ptr<ffmpeg::FFmpegMuxer> muxer;
    std::unordered_map<int32_t, StreamInfo> streams;
    std::unique_ptr<ffmpeg::DmfMetadataFallback> dmfFallback;
    std::string outputPath;
};

#endif
