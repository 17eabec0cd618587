/*
 * VideoDecoderVT.h -- the hardware video decoder of the decode layer.
 *
 * Packets go to an asynchronous decode session (TarvoDecodeSession); its worker thread hands the
 * decoded pictures back through the output callback, which puts them into presentation order
 * with a small reorder heap (a key frame first releases everything decoded before it) and moves
 * them to the output queue under the decoder's mutex, waking the reader's thread. receiveFrame
 * holds pictures back until enough packets are pending to keep the session busy, and asks for
 * more input (-35) when the session has decoded everything and keeps the rest for its own
 * reordering.
 *
 * finalizeFrame makes a pooled GL texture of the picture inside a TarvoGlslFrame: the picture's
 * planes are uploaded and converted on the GPU (TarvoGLFrameConverter) into a texture of the
 * requested pixel type ('BGRA' 8-bit, 'l10r' 10-bit, 'RGhA' half float) and output size, in the
 * colour the frames carry: BT.709 SDR, or BT.2020 HLG when that is asked for, HDR sources tone
 * mapped and SDR sources expanded as needed; with keepOriginalColorSpace the picture keeps its
 * own transfer and primaries. finalizeFrame runs with a GL context of the engine current.
 * A frame whose packet was damaged (a tolerated session status) has no picture and carries that
 * status as its error code; finalizeFrame fails on it with that code (on a dropped frame without
 * a status, with -14) rather than hand over a frame without a texture.
 *
 * Registered as "VideoToolBox" with flags video, 4 and hardware: when configure fails (a stream
 * the session refuses) the reader retries with a software decoder.
 */
#ifndef VIDEO_DECODER_VT_H
#define VIDEO_DECODER_VT_H

#include "ITarvoDecoder.h"
#include "base/TarvoRational.h"
#include "TarvoDecoderParam.h"
#include "TarvoDecodeSession.h"
#include "TarvoGLFrameConverter.h"
#include "color/ColorSpaceSetting.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct AVFormatContext;
struct AVStream;
class TarvoVTVideoFrame;

// The heap's order: true when a's pts is greater than b's, so the top has the smallest pts.
struct FramePtsComparator
{
    bool operator()(const std::shared_ptr<TarvoVTVideoFrame> &a, const std::shared_ptr<TarvoVTVideoFrame> &b) const;
};

class VideoDecoderVT : public ITarvoDecoder
{
public:
    // Error codes of this decoder besides the common ones.
    static constexpr int32_t kNoConfiguration = -1;
    static constexpr int32_t kWaitTimedOut = -11;
    static constexpr int32_t kDecodeFailed = -10000;

    VideoDecoderVT();
    ~VideoDecoderVT() override;
    VideoDecoderVT(const VideoDecoderVT &) = delete;
    VideoDecoderVT &operator=(const VideoDecoderVT &) = delete;

    int32_t getFeatFlag() override { return kTarvoDecoderVideo | kTarvoDecoderVideoCommon | kTarvoDecoderHardware; }
    int32_t configure(TarvoDecoderParam *param) override;
    int32_t start() override;
    int32_t flush() override;
    int32_t stop() override;
    int32_t destroy() override;
    std::shared_ptr<TarvoFrameBase> allocDecoderFrame() override;
    int32_t sendPacket(AVPacket *packet) override;
    int32_t receiveFrame(std::shared_ptr<TarvoFrameBase> frame) override;
    int32_t getErrorState() override { return errorState_; }
    int32_t finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded, std::shared_ptr<TarvoFrameBase> out,
                          int32_t flag) override;
    // Takes effect at the next session creation: set it before configure.
    void setOutputColorspace(ColorSpaceSetting setting) override { requestedColorspace_ = setting; }

    static void RegisterDecoderClass();

    // The requested output size for a coded size fitted into a maxWidth square (0: none asked).
    static void outputSizeFor(int codedWidth, int codedHeight, int maxWidth, int *width, int *height);
    // Frames that must be pending before one is handed out.
    static int outputThresholdFor(int reorderSize, int maxWidth, int memoryClass);
    // The GL internal format of the textures made for that output pixel type; 0 for a type the
    // decoder cannot make.
    static int textureFormatForPixelType(uint32_t pixelType);
    int outputThreshold() const { return outputThreshold_; }
    int reorderSize() const { return reorderSize_; }

private:
    int32_t fail(int32_t code);
    int32_t makeFormatDescription(const AVFormatContext *context, const AVStream *stream);
    int createDecompressionSession();
    void destroyDecompressionSession();
    void chooseOutputColorspace();
    void logColorExtensions() const;
    int decodePacket(AVPacket *packet);
    void decompressionOutputCallback(int status, DecodeContext *context, TarvoDecodedPicture picture);
    // What a picture of that colour is drawn as.
    ColorSpaceSetting renderSettingFor(const ColorSpaceSetting &source) const;
    // Under the lock.
    void moveHeapTopToOutput();
    void moveHeapToOutput();

    std::unique_ptr<TarvoDecodeSession> session_;
    std::shared_ptr<TarvoVideoFormatDescription> formatDescription_;
    std::mutex lock_;
    std::condition_variable frameReady_;
    std::vector<std::shared_ptr<TarvoVTVideoFrame>> reorderHeap_;
    std::deque<std::shared_ptr<TarvoVTVideoFrame>> outputQueue_;
    TarvoDecoderParam parameters_;
    TarvoRational streamTimeBase_{1, 1000000};
    int32_t errorState_ = 0;
    int32_t state_ = kTarvoDecoderIdle;
    ColorSpaceSetting requestedColorspace_{1, 1, 1, 1, 8};
    ColorSpaceSetting actualColorspace_{1, 1, 1, 1, 8};
    bool draining_ = false;
    int reorderSize_ = 0;
    int memoryClass_ = 4;
    int outputThreshold_ = 0;
    int outputWidth_ = 0; // 0: the picture's own size
    int outputHeight_ = 0;
    int textureFormat_ = 0;
    TarvoGLFrameConverter converter_;
    int pending_ = 0;
    bool errorFlag_ = false;
    std::atomic<int> inFlight_{0};
    double totalCost_ = 0;
    int callbackCount_ = 0;
};

std::shared_ptr<ITarvoDecoder> createTarvoVTVideoDecoder();

#endif
