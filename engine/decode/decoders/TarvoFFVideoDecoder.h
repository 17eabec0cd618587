/*
 * TarvoFFVideoDecoder.h -- the software video decoder: an FFmpeg video codec whose pictures are
 * converted, on request, into the caller's GL texture in the requested output colour space.
 *
 * The conversion runs on the GPU (TarvoGLFrameConverter): planar and semi-planar 4:2:0 pictures
 * (8 and 10 bits) are uploaded plane by plane and converted by the colour renderer's shader;
 * every other pixel format goes through swscale to RGBA first. The GL objects are made by the
 * first conversion after configure and reused until the next configure. finalizeFrame, destroy
 * and the destructor use GL and run with the engine's shared GL context current.
 */
#ifndef TARVO_FF_VIDEO_DECODER_H
#define TARVO_FF_VIDEO_DECODER_H

#include "ITarvoDecoder.h"
#include "TarvoGLFrameConverter.h"
#include "color/ColorSpaceSetting.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <memory>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVStream;
struct glsl_texture_s;

class TarvoFFVideoDecoder : public ITarvoDecoder
{
public:
    TarvoFFVideoDecoder() = default;
    ~TarvoFFVideoDecoder() override;
    TarvoFFVideoDecoder(const TarvoFFVideoDecoder &) = delete;
    TarvoFFVideoDecoder &operator=(const TarvoFFVideoDecoder &) = delete;

    int32_t getFeatFlag() override { return kTarvoDecoderVideo | kTarvoDecoderVideoCommon; }
    int32_t configure(TarvoDecoderParam *param) override;
    int32_t start() override;
    int32_t flush() override;
    int32_t stop() override;
    int32_t destroy() override;
    std::shared_ptr<TarvoFrameBase> allocDecoderFrame() override;
    int32_t sendPacket(AVPacket *packet) override;
    int32_t receiveFrame(std::shared_ptr<TarvoFrameBase> frame) override;
    int32_t getErrorState() override { return errorState_; }
    int32_t finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded, std::shared_ptr<TarvoFrameBase> target,
                          int32_t render) override;
    void setOutputColorspace(ColorSpaceSetting setting) override { outputSetting_ = setting; }

    // Converts the picture into the target texture by the path its pixel format needs.
    int32_t yuvToOpenGL(const AVFrame *frame, const AVCodecContext *context, glsl_texture_s *target);
    // Whether pictures of that pixel format are uploaded plane by plane (else swscale first).
    static bool usesPlanePath(int pixelFormat) { return TarvoGLFrameConverter::usesPlanePath(pixelFormat); }
    // The FFmpeg threads used for a reader's limit on a machine of that many processors.
    static int threadCountFor(int threadLimit, int cpuCount);

private:
    int32_t fail(int32_t code);

    AVCodecContext *codecContext_ = nullptr;
    const AVCodec *codec_ = nullptr;
    AVStream *stream_ = nullptr;
    AVRational streamTimeBase_{1, 30};
    int32_t errorState_ = 0;
    int32_t state_ = kTarvoDecoderIdle;
    ColorSpaceSetting sourceSetting_{1, 1, 1, 1, 8};
    ColorSpaceSetting outputSetting_{0, 2, 1, 1, 8};
    // Its renderer set-ups are logged at error level: in a release log, where only errors are
    // kept, they show that pictures went the software way.
    TarvoGLFrameConverter converter_{TARVO_LOG_LEVEL_ERROR};
};

std::shared_ptr<ITarvoDecoder> createTarvoFFVideoDecoder();

#endif
