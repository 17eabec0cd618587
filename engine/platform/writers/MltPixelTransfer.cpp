#include "MltPixelTransfer.h"

#include "MltDeepYuvConverter.h"
#include "MltHalfFloat.h"
#include "MltPixelBuffer.h"
#include "base/tarvo_log.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool isRgb(AVPixelFormat format)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

// At the movie's size only chroma is resampled: each chroma sample becomes the average of its
// block. The decoders give every pixel of a block its chroma sample, so a picture that reaches
// the movie unchanged keeps its chroma samples; a smoothing filter would blur them a second time.
// A picture of another size is scaled with bicubic filters. Rounding is exact either way.
int scalerFlags(const MltImageView &source, const AVFrame *destination)
{
    const bool sameSize = source.width == destination->width && source.height == destination->height;
    return (sameSize ? SWS_AREA : SWS_BICUBIC) | SWS_FULL_CHR_H_INP | SWS_ACCURATE_RND;
}

} // namespace

MltImageView MltPixelTransfer::viewOfPixelBuffer(const uint8_t *data, size_t bytesPerRow, uint32_t pixelFormat,
                                                 int width, int height)
{
    MltImageView view;
    view.planes[0] = data;
    view.strides[0] = int(bytesPerRow);
    view.width = width;
    view.height = height;
    switch (pixelFormat) {
    case kMltPixelFormat_32BGRA:
        view.format = AV_PIX_FMT_BGRA;
        break;
    case kMltPixelFormat_64RGBALE:
        view.format = AV_PIX_FMT_RGBA64LE;
        break;
    case kMltPixelFormat_30RGBLEPacked: // blue in the low bits, two unused bits on top
        view.format = AV_PIX_FMT_X2RGB10LE;
        break;
    case kMltPixelFormat_64RGBAHalf:
        view.halfFloatRgba = true;
        break;
    default:
        break;
    }
    return view;
}

MltImageView MltPixelTransfer::widenHalfFloats(const MltImageView &source)
{
    const size_t samplesPerRow = size_t(source.width) * 4;
    widened_.resize(samplesPerRow * size_t(source.height));
    for (int y = 0; y < source.height; ++y) {
        const uint8_t *row = source.planes[0] + size_t(y) * size_t(source.strides[0]);
        uint16_t *out = widened_.data() + size_t(y) * samplesPerRow;
        for (size_t i = 0; i < samplesPerRow; ++i) {
            uint16_t half = 0;
            std::memcpy(&half, row + 2 * i, sizeof half);
            // Values outside the unit range are clipped: a video-range movie cannot hold them.
            out[i] = uint16_t(std::lround(std::clamp(MltHalfFloat::toFloat(half), 0.0f, 1.0f) * 65535.0f));
        }
    }
    MltImageView view;
    view.planes[0] = reinterpret_cast<const uint8_t *>(widened_.data());
    view.strides[0] = int(samplesPerRow * sizeof(uint16_t));
    view.format = AV_PIX_FMT_RGBA64LE;
    view.width = source.width;
    view.height = source.height;
    return view;
}

MltPixelTransfer::MltPixelTransfer(MltEncoderColorSpace colorspace) : colorspace_(colorspace)
{
}

MltPixelTransfer::~MltPixelTransfer()
{
    sws_freeContext(scaler_);
}

void MltPixelTransfer::tag(AVFrame *destination) const
{
    const bool bt2020 = colorspace_ == MltEncoderColorSpace::ITUR_2020;
    destination->color_primaries = bt2020 ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709;
    destination->color_trc = bt2020 ? AVCOL_TRC_ARIB_STD_B67 : AVCOL_TRC_BT709;
    destination->colorspace = bt2020 ? AVCOL_SPC_BT2020_NCL : AVCOL_SPC_BT709;
    destination->color_range = AVCOL_RANGE_MPEG;
}

void MltPixelTransfer::fillBlack(AVFrame *destination) const
{
    ptrdiff_t linesizes[4] = {};
    for (int i = 0; i < 4; ++i)
        linesizes[i] = destination->linesize[i];
    av_image_fill_black(destination->data, linesizes, static_cast<AVPixelFormat>(destination->format),
                        AVCOL_RANGE_MPEG, destination->width, destination->height);
    tag(destination);
}

int MltPixelTransfer::transfer(const MltImageView &picture, AVFrame *destination)
{
    if (MltDeepYuvConverter::canConvert(picture, destination)) {
        MltDeepYuvConverter::convert(picture, colorspace_ == MltEncoderColorSpace::ITUR_2020, destination);
        tag(destination);
        return 0;
    }
    const bool halfFloats = picture.halfFloatRgba && picture.planes[0] && picture.width > 0 && picture.height > 0 &&
                            picture.strides[0] >= picture.width * 8;
    const MltImageView source = halfFloats ? widenHalfFloats(picture) : picture;
    const auto target = static_cast<AVPixelFormat>(destination->format);
    // swscale asserts on what it cannot take instead of failing: look first.
    const bool usable = source.format != AV_PIX_FMT_NONE && sws_isSupportedInput(source.format) &&
                        source.width > 0 && source.height > 0 && source.planes[0] && source.strides[0] > 0 &&
                        target != AV_PIX_FMT_NONE && sws_isSupportedOutput(target) && destination->width > 0 &&
                        destination->height > 0;
    if (!usable) {
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "picture of format %d, %dx%d cannot be converted\n", int(source.format),
                   source.width, source.height);
        fillBlack(destination);
        return AVERROR(EINVAL);
    }
    scaler_ = sws_getCachedContext(scaler_, source.width, source.height, source.format, destination->width,
                                   destination->height, target, scalerFlags(source, destination), nullptr, nullptr,
                                   nullptr);
    if (!scaler_) {
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "no conversion from %s %dx%d to %s %dx%d\n",
                   av_get_pix_fmt_name(source.format), source.width, source.height, av_get_pix_fmt_name(target),
                   destination->width, destination->height);
        fillBlack(destination);
        return AVERROR(EINVAL);
    }
    const int *coefficients =
        sws_getCoefficients(colorspace_ == MltEncoderColorSpace::ITUR_2020 ? SWS_CS_BT2020 : SWS_CS_ITU709);
    // Rendered RGB is full range; the movie is video range.
    sws_setColorspaceDetails(scaler_, coefficients, isRgb(source.format) ? 1 : 0, coefficients, 0, 0, 1 << 16,
                             1 << 16);
    const int rows = sws_scale(scaler_, source.planes, source.strides, 0, source.height, destination->data,
                               destination->linesize);
    if (rows <= 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "picture conversion failed: %d\n", rows);
        fillBlack(destination);
        return rows < 0 ? rows : AVERROR(EINVAL);
    }
    tag(destination);
    return 0;
}
