#include "TarvoPixelBufferConverter.h"

#include "MltPixelBufferPool.h"
#include "gl/MltPixelBuffer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

TarvoPixelBufferConverter::TarvoPixelBufferConverter(uint32_t pixelFormat, int width, int height)
    : pixelFormat_(pixelFormat), width_(width), height_(height)
{
}

TarvoPixelBufferConverter::~TarvoPixelBufferConverter()
{
    sws_freeContext(scaler_);
}

int TarvoPixelBufferConverter::outputAVPixelFormat(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case kMltPixelFormat_32BGRA:
        return AV_PIX_FMT_BGRA;
    case kMltPixelFormat_64RGBALE:
        return AV_PIX_FMT_RGBA64LE;
    default:
        return AV_PIX_FMT_NONE;
    }
}

bool TarvoPixelBufferConverter::supportsPixelFormat(uint32_t pixelFormat)
{
    return outputAVPixelFormat(pixelFormat) != AV_PIX_FMT_NONE;
}

bool TarvoPixelBufferConverter::prepare(const AVFrame *frame, int width, int height)
{
    const int matrix = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? AVCOL_SPC_BT709 : frame->colorspace;
    const int range = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
                              frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P
                          ? 1
                          : 0;
    if (scaler_ && sourceWidth_ == frame->width && sourceHeight_ == frame->height && sourceFormat_ == frame->format &&
        sourceMatrix_ == matrix && sourceRange_ == range && pool_ && pool_->width() == width &&
        pool_->height() == height)
        return true;
    sws_freeContext(scaler_);
    scaler_ = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                             AVPixelFormat(outputAVPixelFormat(pixelFormat_)), SWS_BILINEAR, nullptr, nullptr,
                             nullptr);
    if (!scaler_)
        return false;
    const int *coefficients = sws_getCoefficients(matrix);
    sws_setColorspaceDetails(scaler_, coefficients, range, coefficients, 1, 0, 1 << 16, 1 << 16);
    if (!pool_ || pool_->width() != width || pool_->height() != height)
        pool_ = MltPixelBufferPool::create(pixelFormat_, width, height);
    sourceWidth_ = frame->width;
    sourceHeight_ = frame->height;
    sourceFormat_ = frame->format;
    sourceMatrix_ = matrix;
    sourceRange_ = range;
    return pool_ != nullptr;
}

std::shared_ptr<MltPixelBuffer> TarvoPixelBufferConverter::convert(const AVFrame *frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || !supportsPixelFormat(pixelFormat_))
        return nullptr;
    const int width = width_ > 0 ? width_ : frame->width;
    const int height = height_ > 0 ? height_ : frame->height;
    if (!prepare(frame, width, height))
        return nullptr;
    std::shared_ptr<MltPixelBuffer> picture = pool_->createPixelBuffer();
    if (!picture || picture->lockBaseAddress(0) != 0)
        return nullptr;
    uint8_t *planes[4] = {picture->baseAddress(), nullptr, nullptr, nullptr};
    int strides[4] = {int(picture->bytesPerRow()), 0, 0, 0};
    const int rows = sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    picture->unlockBaseAddress(0);
    return rows == height ? picture : nullptr;
}
