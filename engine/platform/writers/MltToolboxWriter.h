// Writes one movie from engine frames: pictures through a MltVideoToolboxEncoder, sound as
// 16-bit PCM into the asset writer's AAC input, both muxed by a MltAssetWriter. Configured
// entirely from the properties of an "avasset" consumer and its profile.
//
// The export drives it frame by frame with processFrame (a fixed frame grid); recordings drive
// it with processVideoFrame and processAudioFrame (times taken from frame positions). After the
// movie is complete it can be rewritten once more with spherical-video metadata, before it
// takes the place of the target.
#ifndef MLT_TOOLBOX_WRITER_H
#define MLT_TOOLBOX_WRITER_H

#include "MltAssetWriter.h"
#include "MltVideoToolboxEncoder.h"
#include "base/TarvoRational.h"
#include "mlt_types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class MltContext;

// What a consumer's properties and profile ask of the movie.
struct MltToolboxWriterSettings
{
    std::string target;
    MltMovieFileType fileType = MltMovieFileType::MPEG4;
    bool audioOff = false;
    bool videoOff = false;
    int width = 0; // 0 with "video_off"
    int height = 0;
    int frameRateNum = 30000;
    int frameRateDen = 1001;
    double frameRate = 0;
    int realTime = 0;
    // Handed to the encoder: max("bitrate", 409600), times "realtime" when that is not 0.
    int64_t bitrate = 0;
    uint32_t codecType = kMltCodecType_H264;
    MltEncoderColorSpace colorspace = MltEncoderColorSpace::ITUR_709;
    int colorDepth = 8;
    MltProfileLevel profileLevel = MltProfileLevel::None;
    MltHDRMetadataInsertionMode hdrMetadataInsertionMode = MltHDRMetadataInsertionMode::Unset;
    uint32_t pixelFormat = kMltPixelFormat_420v;
    bool allowFrameReordering = true;
    int sampleRate = 48000;
    int channels = 2;
    bool needWriteSphericalInfo = false;
    std::string stitchingSoftware = "SeamWeave";
    std::string livephotoIdentifier;
    double creationDate = 0; // seconds since 1904-01-01; 0 when not given
    bool software = false;

    // False when the consumer, its profile or "target" is missing, or video is on and the
    // profile has no positive size.
    static bool fromConsumer(mlt_consumer consumer, bool hevcSupported, MltToolboxWriterSettings &settings);
    // Frames per second handed to the encoder, also its key-frame interval.
    int64_t encoderFrameRate() const { return int64_t(frameRate); }
    // Presentation times are divided by this before encoding and multiplied back after.
    int timeCompression() const { return realTime >= 2 ? realTime : 1; }
};

class MltToolboxWriter : public std::enable_shared_from_this<MltToolboxWriter>
{
public:
    // Null when the settings cannot be made (see MltToolboxWriterSettings::fromConsumer).
    static std::shared_ptr<MltToolboxWriter> initWithConsumer(mlt_consumer consumer);
    ~MltToolboxWriter();
    MltToolboxWriter(const MltToolboxWriter &) = delete;
    MltToolboxWriter &operator=(const MltToolboxWriter &) = delete;

    // Recording stays off when the writer cannot start, or when video is wanted and no encoder
    // could be made.
    void startRecording();
    // Sets the video track's display transform, then starts.
    void startRecordingInOrientation(const ZKAffineTransform &transform);
    // Frame k of a recording is presented at k frame durations; returns the sticky error.
    int processFrame(mlt_frame frame);
    // The frame's position gives its time; return the sticky error.
    int processVideoFrame(mlt_frame frame);
    int processAudioFrame(mlt_frame frame);
    // The image request's status (the picture is black when it failed).
    int processVideoBufferWithFrame(mlt_frame frame, TarvoRational frameTime);
    // 0, or 1 when the sound was not taken.
    int processAudioBufferWithFrame(mlt_frame frame, TarvoRational frameTime);
    // Drains the encoder and completes the movie; while recording only. The handler runs when
    // the movie is done (asynchronously when there was nothing to finish).
    void finishRecording();
    void finishRecordingWithCompletionHandler(std::function<void()> handler);
    // Abandons the movie; the target stays as it was. While recording only.
    void cancelRecording();

    MltAssetWriter *assetWriter() const { return assetWriter_.get(); }
    ZKAffineTransform transform() const { return assetWriter_->transform(); }
    void setTransform(const ZKAffineTransform &transform) { assetWriter_->setTransform(transform); }
    bool hasAudioTrack() const { return assetWriter_ && assetWriter_->hasAudioInput(); }
    const MltToolboxWriterSettings &settings() const { return settings_; }
    MltVideoToolboxEncoder *videoToolboxEncoder() const { return encoder_.get(); }
    int realTime() const { return settings_.realTime; }
    double frameRate() const { return settings_.frameRate; }
    int flyingCount() const { return flyingCount_.load(); }
    int processingError() const { return processingError_.load(); }
    bool videoWaitingTimeOut() const { return videoWaitingTimeOut_.load(); }
    bool isRecording() const { return recording_.load(); }

    static long created();
    static long destroyed();

    // The Spherical Video V1 description of an equirectangular mono movie.
    static std::string sphericalXml(const std::string &stitchingSoftware);

private:
    explicit MltToolboxWriter(const MltToolboxWriterSettings &settings);
    bool initializeVideoOutput();
    bool initializeAudioOutput();
    void addMovieMetadata();
    void handleVideoOutput(int status, std::shared_ptr<AVPacket> sample, TarvoRational pts, int width, int height);
    bool copyRenderedPicture(void *texture);
    void writeSphericalInfo(const std::string &path) const;
    // The live photo's still-image time (one item at the movie's start) as a timed-metadata
    // track; false when the movie could not be changed.
    bool appendStillImageTime(const std::string &path) const;

    MltToolboxWriterSettings settings_;
    std::unique_ptr<MltAssetWriter> assetWriter_;
    std::unique_ptr<MltContext> movieWriterContext_;
    std::unique_ptr<MltVideoToolboxEncoder> encoder_;
    std::recursive_mutex writerMutex_;

    TarvoRational nextFrameTime_{0, 1};
    TarvoRational unitFrameTime_{1001, 30000};
    TarvoRational previousFrameTime_{0, 1};
    TarvoRational previousVideoFrameTime_{0, 1};
    bool hasPreviousVideoFrameTime_ = false;
    double startFrameTime_ = -1;
    int timescale_ = 30000;
    int64_t audioSamplesPosition_ = 0;
    int64_t frameCounter_ = 0;

    std::atomic<bool> recording_{false};
    std::atomic<bool> videoWaitingTimeOut_{false};
    std::atomic<int> flyingCount_{0};
    std::atomic<int> processingError_{0};
};

#endif
