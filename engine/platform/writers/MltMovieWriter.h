// Records a movie from pictures that are already rendered: GL textures (drawn into a pixel
// buffer of the writer's pool, aspect fitted) or ready BGRA pixel buffers, with sound as 16-bit
// PCM. Pictures are encoded as H.264 (or what the output settings ask for) and muxed with AAC
// sound by a MltAssetWriter, so the target is replaced only by a complete movie.
//
// Unlike MltToolboxWriter it takes no engine frames and no consumer settings: the "avasset"
// recording filter, the stream producer's recordings and the engine's start-up warm-up use it.
//
// Threads: GL work and the start, finish and cancel of the movie run on the serial queue of the
// writer's own GL context; pictures are written synchronously from the caller's thread; live
// sound is appended asynchronously on that queue. Encoded pictures reach the movie from the
// encoder's output thread. Every wait for a busy input has a time limit.
#ifndef MLT_MOVIE_WRITER_H
#define MLT_MOVIE_WRITER_H

#include "MltAssetWriter.h"
#include "MltVideoToolboxEncoder.h"
#include "base/TarvoRational.h"
#include "gl/MltFramebuffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MltContext;
class MltPixelBuffer;
class MltPixelBufferPool;

// One buffer of sound: interleaved signed 16-bit PCM, or one compressed packet.
struct MltSampleBuffer
{
    bool compressed = false;
    std::vector<uint8_t> data;
    int sampleRate = 48000;
    int channels = 2;
    int64_t sampleCount = 0; // sample frames in data
    TarvoRational presentationTime{0, 1};
    // Set by the writer on the first buffer of a recording: the encoder priming to cut.
    std::optional<TarvoRational> trimDurationAtStart;
    bool valid = true;

    // A PCM buffer holding a copy of count sample frames.
    static std::shared_ptr<MltSampleBuffer> makePCM(const int16_t *samples, int64_t count, int sampleRate,
                                                    int channels, TarvoRational presentationTime);
    void invalidate() { valid = false; }
};

// What an owner may want to hear when the movie is done or cannot be made.
class MltMovieWriterDelegate
{
public:
    virtual ~MltMovieWriterDelegate() = default;
    virtual void movieRecordingCompleted() = 0;
    virtual void movieRecordingFailedWithError(const std::string &error) = 0;
};

// The video input's settings; the default is H.264 High at the writer's size and bit rate.
struct MltMovieWriterVideoSettings
{
    uint32_t codecType = kMltCodecType_H264;
    int width = 0;
    int height = 0;
    int64_t averageBitRate = 0;
    // Whether the pictures come in real time (live writers drop what finds an input busy).
    std::optional<bool> encodingLiveVideo;
};

struct MltMovieWriterAudioSettings
{
    int sampleRate = 48000;
    int channels = 2;
    int64_t bitRate = 128000;
};

class MltMovieWriter
{
public:
    // Returned by processTexture when no pool buffer can take the picture (before the start).
    static constexpr int kNoRenderTarget = -6690;
    // Seconds a wait for a busy input may last before the data is dropped.
    static constexpr double kInputWaitLimit = 10.0;

    using CompletionBlock = std::function<void()>;
    using FailureBlock = std::function<void(const std::string &error)>;
    using AudioProcessingCallback = std::function<void(const MltSampleBuffer &buffer, int64_t sampleCount)>;

    // QuickTime when the extension is "mov" in any case, otherwise MPEG-4.
    static std::unique_ptr<MltMovieWriter> initWithMoviePath(const std::string &path, MltSize outputSize,
                                                             int64_t frameRate, int64_t bitrate);
    static std::unique_ptr<MltMovieWriter> initWithMoviePath(const std::string &path, MltSize outputSize,
                                                             int64_t frameRate, int64_t bitrate,
                                                             MltMovieFileType fileType,
                                                             const MltMovieWriterVideoSettings *outputSettings);
    // Frame rate = whole part of (1 / duration + 0.5); the frame grid is exactly the duration.
    static std::unique_ptr<MltMovieWriter> initWithMoviePath(const std::string &path, MltSize outputSize,
                                                             TarvoRational frameDuration, int64_t bitrate);
    // Waits for a finish still running, then frees the GL objects of the writer.
    ~MltMovieWriter();
    MltMovieWriter(const MltMovieWriter &) = delete;
    MltMovieWriter &operator=(const MltMovieWriter &) = delete;

    // Sound inputs; before startRecording.
    void setHasAudioTrack(bool hasAudioTrack);
    void setHasAudioTrack(bool hasAudioTrack, const MltMovieWriterAudioSettings *audioSettings);
    void setAudioTrackWithSampleRate(double sampleRate, int numberOfChannel);
    void setShouldPassthroughAudio(bool passthrough) { shouldPassthroughAudio_ = passthrough; }
    // A pass-through input for compressed sound of that format; null removes the sound track.
    void setSourceAudioFormatHint(const AVCodecParameters *formatHint);

    // Starts the movie; a failure is logged and leaves the writer not recording.
    void startRecording();
    // Writes the picture at the next point of the frame grid and advances the grid, also when
    // the picture is lost. 0 written or dropped, kNoRenderTarget without a pool buffer.
    int processTexture(unsigned texture);
    int processTexture(unsigned texture, TarvoRational frameTime);
    // false when written or dropped for a busy live input; true when it failed.
    bool appendPixelBuffer(const std::shared_ptr<MltPixelBuffer> &pixelBuffer, TarvoRational presentationTime);
    void processAudioBuffer(const std::shared_ptr<MltSampleBuffer> &sampleBuffer);

    // Completes the movie asynchronously; the handler (may be empty) runs on the writer's queue
    // when the file is complete or could not be completed.
    void finishRecordingWithCompletionHandler(CompletionBlock handler);
    void finishRecording() { finishRecordingWithCompletionHandler(nullptr); }
    // Abandons the movie; the target stays as it was.
    void cancelRecording();

    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    void setFailureBlock(FailureBlock block) { failureBlock_ = std::move(block); }
    void setDelegate(std::weak_ptr<MltMovieWriterDelegate> delegate) { delegate_ = std::move(delegate); }
    void setAudioProcessingCallback(AudioProcessingCallback callback) { audioProcessingCallback_ = std::move(callback); }
    void setShouldInvalidateAudioSampleWhenDone(bool invalidate) { shouldInvalidateAudioSampleWhenDone_ = invalidate; }

    MltAssetWriter *assetWriter() const { return assetWriter_.get(); }
    MltMovieFileType fileType() const { return fileType_; }
    // Seconds between movie fragments: 1 for QuickTime movies, 0 (none) for MPEG-4.
    double movieFragmentInterval() const { return movieFragmentInterval_; }
    const std::string &moviePath() const { return moviePath_; }
    MltSize videoSize() const { return videoSize_; }
    int64_t frameRate() const { return frameRate_; }
    TarvoRational unitFrameTime() const { return unitFrameTime_; }
    TarvoRational nextFrameTime() const;
    bool isRecording() const { return isRecording_.load(); }
    bool encodingLiveVideo() const { return encodingLiveVideo_; }
    bool hasAudioTrack() const { return hasAudioTrack_; }
    bool shouldPassthroughAudio() const { return shouldPassthroughAudio_; }
    // The pool the pictures are rendered into; null until the movie started.
    std::shared_ptr<MltPixelBufferPool> pixelBufferPool() const;
    // Last picture time (else last sound time) minus the start time; zero before the start.
    TarvoRational duration() const;
    // Pictures accepted by the encoder and not yet in the movie or dropped.
    int pendingPictures() const { return pendingPictures_.load(); }

    static long created();
    static long destroyed();

private:
    static std::unique_ptr<MltMovieWriter> make(const std::string &path, MltSize outputSize, int64_t frameRate,
                                                TarvoRational unitFrameTime, int64_t bitrate, MltMovieFileType fileType,
                                                const MltMovieWriterVideoSettings *outputSettings);
    MltMovieWriter(const std::string &path, MltSize outputSize, int64_t frameRate, TarvoRational unitFrameTime,
                   MltMovieFileType fileType, const MltMovieWriterVideoSettings *outputSettings);
    bool prepareGL();
    void initializeMovieWithOutputSettings(const MltMovieWriterVideoSettings *outputSettings, int64_t bitrate);
    void addAudioInput(const MltMovieWriterAudioSettings &settings);
    void reportFailure(const std::string &error);
    bool startWritingLocked();
    // Draws the texture into a new pool buffer; null when there is no pool or GL failed.
    std::shared_ptr<MltPixelBuffer> renderToTargetWithTexture(unsigned texture);
    void drawTexture(unsigned texture, int width, int height);
    bool waitForVideoInput();
    bool encodePicture(const std::shared_ptr<MltPixelBuffer> &pixels, TarvoRational frameTime);
    void handleEncodedPicture(int status, const std::shared_ptr<AVPacket> &sample, TarvoRational frameTime);
    void appendAudioBuffer(const std::shared_ptr<MltSampleBuffer> &sampleBuffer);
    void markInputsFinished();
    void releaseGL();

    const std::string moviePath_;
    const MltMovieFileType fileType_;
    const MltSize videoSize_;
    int64_t frameRate_ = 30;
    TarvoRational unitFrameTime_{1, 30};
    double movieFragmentInterval_ = 0;
    std::unique_ptr<MltContext> movieWriterContext_;
    std::unique_ptr<MltAssetWriter> assetWriter_;
    std::unique_ptr<MltVideoToolboxEncoder> encoder_;
    std::shared_ptr<MltPixelBufferPool> pool_;
    AVRational encoderTimeBase_{1, 30000};

    mutable std::mutex timeLock_; // guards the times below
    TarvoRational nextFrameTime_{0, 1};
    std::optional<TarvoRational> startTime_;
    std::optional<TarvoRational> previousFrameTime_;
    std::optional<TarvoRational> previousAudioTime_;

    bool glPrepared_ = false; // on the writer's queue only
    unsigned movieFramebuffer_ = 0;
    unsigned glslProgram_ = 0;
    int glslPosition_ = -1;
    int glslUv_ = -1;
    int glslTexture_ = -1;
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;

    std::atomic<bool> isRecording_{false};
    std::atomic<bool> videoEncodingIsFinished_{false};
    std::atomic<bool> audioEncodingIsFinished_{false};
    std::atomic<bool> alreadyFinishedRecording_{false};
    std::atomic<int> pendingPictures_{0};
    bool firstAudioSampleBuffer_ = true;
    bool hasAudioTrack_ = false;
    bool encodingLiveVideo_ = true;
    bool shouldPassthroughAudio_ = false;
    bool shouldInvalidateAudioSampleWhenDone_ = false;
    int64_t audioSamplesPosition_ = 0;

    CompletionBlock completionBlock_;
    FailureBlock failureBlock_;
    std::weak_ptr<MltMovieWriterDelegate> delegate_;
    AudioProcessingCallback audioProcessingCallback_;
};

#endif
