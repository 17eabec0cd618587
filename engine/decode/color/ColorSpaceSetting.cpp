#include "ColorSpaceSetting.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

namespace {

constexpr int32_t kMatrixRgb = 0;
constexpr int32_t kMatrixBt709 = 1;
constexpr int32_t kUnspecified = 2;
constexpr int32_t kRangeLimited = 1;
constexpr int32_t kRangeFull = 2;
constexpr int32_t kTransferPq = 16;
constexpr int32_t kTransferHlg = 18;

bool isJpegRangeFormat(AVPixelFormat format)
{
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

int bitDepthOf(const AVCodecContext* context)
{
    int depth = pixfmt2BitDepth(context->pix_fmt);
    if (depth < 0)
        depth = pixfmt2BitDepth(context->sw_pix_fmt);
    if (depth < 0 && context->hw_frames_ctx) {
        const auto* frames = reinterpret_cast<const AVHWFramesContext*>(context->hw_frames_ctx->data);
        depth = pixfmt2BitDepth(frames->sw_format);
    }
    return depth < 0 ? 8 : depth;
}

} // namespace

bool operator==(const ColorSpaceSetting& a, const ColorSpaceSetting& b)
{
    return a.matrix == b.matrix && a.range == b.range && a.primaries == b.primaries && a.transfer == b.transfer &&
           a.bitDepth == b.bitDepth;
}

int pixfmt2BitDepth(AVPixelFormat format)
{
    if (format == AV_PIX_FMT_NONE)
        return -2;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor)
        return 8;
    // A hardware surface's samples are those of the software format behind it.
    if (descriptor->flags & AV_PIX_FMT_FLAG_HWACCEL)
        return -1;
    return descriptor->nb_components > 0 && descriptor->comp[0].depth > 0 ? descriptor->comp[0].depth : 8;
}

namespace {

// Unspecified tags become BT.709 (limited range, full for the yuvj formats).
ColorSpaceSetting settingFromTags(int matrix, int range, int primaries, int transfer, AVPixelFormat format,
                                  int bitDepth, bool rgbFull)
{
    ColorSpaceSetting setting{kMatrixBt709, kRangeLimited, 1, 1, bitDepth};
    setting.matrix = matrix == kUnspecified ? kMatrixBt709 : int32_t(matrix);
    if (range == AVCOL_RANGE_UNSPECIFIED)
        setting.range = isJpegRangeFormat(format) ? kRangeFull : kRangeLimited;
    else
        setting.range = int32_t(range);
    setting.primaries = primaries == kUnspecified ? 1 : int32_t(primaries);
    setting.transfer = transfer == kUnspecified ? 1 : int32_t(transfer);
    if (rgbFull) {
        setting.matrix = kMatrixRgb;
        setting.range = kRangeFull;
    }
    return setting;
}

} // namespace

ColorSpaceSetting ColorSpaceSetting::createFromAvCodecctx(const AVCodecContext* context, bool rgbFull)
{
    if (!context)
        return rgbFull ? ColorSpaceSetting{kMatrixRgb, kRangeFull, 1, 1, 8}
                       : ColorSpaceSetting{kMatrixBt709, kRangeLimited, 1, 1, 8};
    return settingFromTags(context->colorspace, context->color_range, context->color_primaries, context->color_trc,
                           context->pix_fmt, bitDepthOf(context), rgbFull);
}

ColorSpaceSetting ColorSpaceSetting::createFromAvFrame(const AVFrame* frame, bool rgbFull)
{
    if (!frame)
        return createFromAvCodecctx(nullptr, rgbFull);
    const auto format = AVPixelFormat(frame->format);
    const int depth = pixfmt2BitDepth(format);
    return settingFromTags(frame->colorspace, frame->color_range, frame->color_primaries, frame->color_trc, format,
                           depth < 0 ? 8 : depth, rgbFull);
}

ColorSpaceSetting toColorSpaceSetting(mlt_colorspace colorspace, bool fullRange)
{
    const auto word = uint32_t(colorspace);
    ColorSpaceSetting setting{};
    setting.matrix = int32_t((word >> 16) & 0xff);
    setting.range = (setting.matrix == kMatrixRgb || fullRange) ? kRangeFull : kRangeLimited;
    setting.primaries = int32_t(word & 0xff);
    setting.transfer = int32_t((word >> 8) & 0xff);
    setting.bitDepth = (setting.transfer == kTransferPq || setting.transfer == kTransferHlg) ? 10 : 8;
    return setting;
}
