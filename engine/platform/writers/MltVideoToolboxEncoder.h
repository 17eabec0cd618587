// One H.264 or HEVC compression session of the movie writer, over libavcodec's x264 and x265
// encoders. Each picture is converted into a frame of the session's own format (the "pool")
// and submitted with a handler that receives its compressed sample later, on the encoder's
// output thread, once per accepted picture. A failed submission drops the session; the next
// picture builds a new one with the same configuration.
#ifndef MLT_VIDEO_TOOLBOX_ENCODER_H
#define MLT_VIDEO_TOOLBOX_ENCODER_H

#include "MltPixelTransfer.h"
#include "base/TarvoRational.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class MltSafeQueue;
namespace tarvo::base {
class TaskQueue;
}

constexpr uint32_t mltCodecFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

constexpr uint32_t kMltCodecType_H264 = mltCodecFourCC('a', 'v', 'c', '1');
constexpr uint32_t kMltCodecType_HEVC = mltCodecFourCC('h', 'v', 'c', '1');
// Video-range Y'CbCr, 8 bits, and their 10-bit counterparts.
constexpr uint32_t kMltPixelFormat_420v = mltCodecFourCC('4', '2', '0', 'v');
constexpr uint32_t kMltPixelFormat_422v = mltCodecFourCC('4', '2', '2', 'v');
constexpr uint32_t kMltPixelFormat_444v = mltCodecFourCC('4', '4', '4', 'v');
constexpr uint32_t kMltPixelFormat_x420 = mltCodecFourCC('x', '4', '2', '0');
constexpr uint32_t kMltPixelFormat_x422 = mltCodecFourCC('x', '4', '2', '2');
constexpr uint32_t kMltPixelFormat_x444 = mltCodecFourCC('x', '4', '4', '4');

enum class MltProfileLevel
{
    None,
    H264_High_AutoLevel,
    HEVC_Main10_AutoLevel,
};

enum class MltHDRMetadataInsertionMode
{
    Unset, // the encoder's automatic default
    None,
};

// Flag of a picture whose output handler runs without a sample: the session ended before the
// encoder gave one back.
constexpr uint32_t kMltEncodeInfo_FrameDropped = 0x2;

struct MltVideoEncoderConfig
{
    uint32_t codecType = kMltCodecType_H264;
    MltEncoderColorSpace colorspace = MltEncoderColorSpace::ITUR_709;
    int width = 640;
    int height = 360;
    int64_t frameRate = 30; // also the key-frame interval in frames
    int64_t bitrate = 524288;
    bool allowFrameReordering = true;
    bool realTime = true;
    MltProfileLevel profileLevel = MltProfileLevel::H264_High_AutoLevel;
    MltHDRMetadataInsertionMode hdrMetadataInsertionMode = MltHDRMetadataInsertionMode::Unset;
    uint32_t pixelFormat = kMltPixelFormat_420v;
    // Unit of the presentation times handed in and of the samples handed out.
    AVRational timeBase{1, 30000};
};

class MltVideoToolboxEncoder
{
public:
    // status 0 with the sample (times in the configuration's time base, owned by the handler's
    // copy), or status 0 with kMltEncodeInfo_FrameDropped and no sample.
    using OutputHandler = std::function<void(int status, uint32_t infoFlags, std::shared_ptr<AVPacket> sample)>;

    explicit MltVideoToolboxEncoder(const MltVideoEncoderConfig &config = MltVideoEncoderConfig());
    // Drops the session without draining it: pending handlers are not called.
    ~MltVideoToolboxEncoder();
    MltVideoToolboxEncoder(const MltVideoToolboxEncoder &) = delete;
    MltVideoToolboxEncoder &operator=(const MltVideoToolboxEncoder &) = delete;

    // Converts the picture (null: a black one) into a session frame and submits it at pts.
    // True when the session accepted it; its handler then runs exactly once.
    bool encodeImageBuffer(const MltImageView *picture, TarvoRational pts, OutputHandler handler);
    // Delivers every pending output, waits until their handlers ran, then drops the session.
    void completeFrames();
    // 0; drops the session and builds a new one.
    int resetCompressionSession();
    // Changes the average bit rate of the session; nothing when it is the current one or there is
    // no session.
    void setEncodeBitrate(int64_t bitrate);

    // The frame format of the session ("pool"); AV_PIX_FMT_NONE without a session.
    AVPixelFormat pixelBufferPool() const;
    // The encoder's stream parameters (extradata included) of the session made at construction,
    // or of the last one; false when no session was ever made.
    bool copyCodecParameters(AVCodecParameters *parameters) const;
    const MltVideoEncoderConfig &config() const { return config_; }
    int64_t bitrate() const;
    int frameCount() const { return frameCount_.load(); }
    bool hasSession() const;

    // The session frame format for the configured pixel format and profile level.
    static AVPixelFormat poolFormatFor(uint32_t pixelFormat, MltProfileLevel profileLevel);

private:
    struct Session;

    void createCompressionSession();
    void destroyCompressionSession();
    bool submit(AVFrame *frame, TarvoRational pts, OutputHandler handler);
    // Hands every packet the session has ready to the output thread; the caller holds sessionLock_.
    void collectOutputs();
    void dropPendingHandlers();
    // Runs the block on the output thread and waits for it and everything queued before it.
    void drainOutputThread();

    MltVideoEncoderConfig config_;
    std::unique_ptr<MltSafeQueue> sessionQueue_;
    std::unique_ptr<tarvo::base::TaskQueue> outputQueue_;
    mutable std::mutex sessionLock_; // guards session_, pending_ and the encoder calls
    std::unique_ptr<Session> session_;
    AVCodecParameters *parameters_ = nullptr; // of the last session made
    std::multimap<int64_t, OutputHandler> pending_; // by presentation time
    std::unique_ptr<MltPixelTransfer> pixelTransfer_;
    std::atomic<int> frameCount_{0};
};

#endif
