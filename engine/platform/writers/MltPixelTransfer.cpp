#include "MltPixelTransfer.h"

#include "base/tarvo_log.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

bool isRgb(AVPixelFormat format)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

} // namespace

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

int MltPixelTransfer::transfer(const MltImageView &source, AVFrame *destination)
{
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
                                   destination->height, target, SWS_BICUBIC, nullptr, nullptr, nullptr);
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
