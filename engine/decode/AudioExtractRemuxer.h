// Copies the main audio stream of a media file, without re-encoding, into a new MP4 file
// (whatever its extension, typically ".m4a"). init, then start, on one thread; getProgress may
// be called from any thread meanwhile. One remuxer copies one file.
#ifndef ENGINE_DECODE_AUDIO_EXTRACT_REMUXER_H
#define ENGINE_DECODE_AUDIO_EXTRACT_REMUXER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ffmpeg {
class FFmpegDemuxer;
class FFmpegMuxer;
} // namespace ffmpeg

class AudioExtractRemuxer
{
public:
    AudioExtractRemuxer();
    ~AudioExtractRemuxer();
    AudioExtractRemuxer(const AudioExtractRemuxer&) = delete;
    AudioExtractRemuxer& operator=(const AudioExtractRemuxer&) = delete;

    // true when the input opened and has an audio stream.
    bool init(std::string input, std::string output);
    // 0 when the whole stream was copied and the file finished; otherwise the first negative
    // code of opening, adding the stream, the header, reading, writing or the trailer (the
    // output may then be incomplete). -22 before a successful init.
    int start();
    // The best audio stream's duration in its time base: its own when set, else the container's
    // rescaled to it, else AV_NOPTS_VALUE.
    int64_t getAudioDuration();
    // 0 before start, rising while it copies, 1.0 after a successful copy.
    double getProgress();

private:
    int copyPackets(int audioIdx, int outIdx);

    std::string inputPath;
    std::string outputPath;
    std::atomic<bool> running{false};
    int64_t duration = 1;
    std::atomic<int64_t> progress{0};
    std::unique_ptr<ffmpeg::FFmpegDemuxer> demuxer;
    std::unique_ptr<ffmpeg::FFmpegMuxer> muxer;
};

#endif
