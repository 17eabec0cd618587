// Muxes one QuickTime or MPEG-4 movie with libavformat: a video input that takes compressed
// samples as they are, and a sound input that either takes 16-bit PCM and encodes it as AAC or
// takes compressed sound packets (AAC) as they are.
//
// The movie is written into a temporary file beside the target and renamed over the target
// only when it is complete, so a failed or cancelled movie never touches a file already there.
// Appends come from two threads (pictures from the encoder's output thread, sound from the
// caller's); every operation is serialised by the writer's lock.
#ifndef MLT_ASSET_WRITER_H
#define MLT_ASSET_WRITER_H

#include "MltAacEncoder.h"
#include "ZKAffineTransform.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

enum class MltAssetWriterStatus
{
    Unknown,
    Writing,
    Completed,
    Failed,
    Cancelled,
};

enum class MltAssetWriterInput
{
    Video,
    Audio,
};

enum class MltMovieFileType
{
    QuickTimeMovie,
    MPEG4,
};

class MltAssetWriter
{
public:
    // How far one input may run ahead of the other, in seconds, before it is not ready for more.
    static constexpr double kMaxInputLead = 10.0;
    // The fragment interval both movie writers give QuickTime movies.
    static constexpr double kQuickTimeFragmentInterval = 1.0;

    MltAssetWriter(std::string target, MltMovieFileType fileType);
    // A movie neither finished nor cancelled is cancelled.
    ~MltAssetWriter();
    MltAssetWriter(const MltAssetWriter &) = delete;
    MltAssetWriter &operator=(const MltAssetWriter &) = delete;

    // Before startWriting. The video samples arrive in timeBase; a sample without a duration
    // lasts frameDuration of it. The track is tagged avc1 or hvc1.
    bool addVideoInput(const AVCodecParameters *parameters, AVRational timeBase, int64_t frameDuration);
    bool addAudioInput(int sampleRate, int channels, int64_t bitRate);
    // A sound input for packets already compressed in the format described (codec, rate,
    // channels, decoder configuration); their times count samples. Before startWriting.
    bool addAudioPassthroughInput(const AVCodecParameters *formatHint);
    // Movie metadata written as QuickTime metadata keys; before startWriting.
    void setMetadata(const std::string &key, const std::string &value);
    // The display transform of the video track (how players turn the stored pictures); before
    // startWriting.
    void setTransform(const ZKAffineTransform &transform);
    ZKAffineTransform transform() const;
    // Seconds of media per movie fragment (a "moof" box with its samples), so that a movie cut
    // short by a crash still plays up to its last fragment; 0 writes one unfragmented movie.
    // Before startWriting.
    void setMovieFragmentInterval(double seconds);
    double movieFragmentInterval() const;

    // Opens the temporary file and writes the header; false (status Failed, error set) when
    // that cannot be done.
    bool startWriting();
    // While writing: a compressed picture, its times in the video input's time base.
    bool appendVideo(const AVPacket *sample);
    // While writing: interleaved signed 16-bit samples at the sound input's layout.
    bool appendAudio(const int16_t *samples, int count);
    // While writing, into a pass-through sound input: one compressed packet, written as it is.
    bool appendAudioPacket(const AVPacket *packet);
    // Writing, the input exists and is not finished, and it is not too far ahead of the other.
    bool isReadyForMoreMediaData(MltAssetWriterInput input) const;
    // No more data for the input; the sound input drains its encoder.
    void markAsFinished(MltAssetWriterInput input);

    // Completes the movie: writes the trailer, lets beforeCommit rework the finished temporary
    // file (may be empty; a false answer means it could not and the movie is lost), then renames
    // it over the target. False with the error set when any step fails; the target is then
    // unchanged. Only while writing (or failed, to clean up).
    bool finishWriting(const std::function<bool(const std::string &path)> &beforeCommit);
    // Abandons the movie; the target is unchanged.
    void cancelWriting();

    MltAssetWriterStatus status() const;
    bool hasError() const;
    // The failure in words; empty without one.
    std::string errorDescription() const;
    int errorCode() const;
    const std::string &target() const { return target_; }
    bool hasAudioInput() const { return audioEncoder_ != nullptr || audioParameters_ != nullptr; }
    bool hasAudioPassthroughInput() const { return audioParameters_ != nullptr; }
    bool hasVideoInput() const { return videoParameters_ != nullptr; }

private:
    struct Track
    {
        AVStream *stream = nullptr;
        AVRational inputTimeBase{1, 1};
        double end = 0; // seconds written so far
        bool finished = false;
    };

    bool failLocked(int code, const std::string &description);
    bool writeLocked(AVPacket *packet, Track &track);
    void closeLocked(bool keep);
    const Track *trackOf(MltAssetWriterInput input) const;
    Track *trackOf(MltAssetWriterInput input);
    void finishAudioLocked();

    const std::string target_;
    const MltMovieFileType fileType_;
    std::string temporary_;
    mutable std::mutex lock_;
    MltAssetWriterStatus status_ = MltAssetWriterStatus::Unknown;
    int errorCode_ = 0;
    std::string error_;
    AVFormatContext *output_ = nullptr;
    AVCodecParameters *videoParameters_ = nullptr;
    AVRational videoTimeBase_{1, 1};
    int64_t videoFrameDuration_ = 0;
    std::unique_ptr<MltAacEncoder> audioEncoder_;
    AVCodecParameters *audioParameters_ = nullptr; // the pass-through input's format
    std::map<std::string, std::string> metadata_;
    double movieFragmentInterval_ = 0;
    ZKAffineTransform transform_;
    Track video_;
    Track audio_;
};

#endif
