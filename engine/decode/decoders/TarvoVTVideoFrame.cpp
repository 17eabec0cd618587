#include "TarvoVTVideoFrame.h"

#include "base/tarvo_log.h"

extern "C" {
#include <libavutil/frame.h>
}

TarvoVTVideoFrame::TarvoVTVideoFrame()
{
    context_.sendTime = tarvoDecodeClockNow();
}

TarvoVTVideoFrame::TarvoVTVideoFrame(std::shared_ptr<AVFrame> picture, const DecodeContext &context, int width,
                                     int height)
    : picture_(std::move(picture)), context_(context)
{
    if (picture_) {
        width_ = width > 0 ? width : picture_->width;
        height_ = height > 0 ? height : picture_->height;
    }
}

int32_t TarvoVTVideoFrame::ref(TarvoFrameBase *source)
{
    if (!source || source->getType() != kTarvoFrameVTVideo)
        return -1;
    if (source == this)
        return 0;
    auto *other = static_cast<TarvoVTVideoFrame *>(source);
    TarvoFrameBase::ref(source);
    picture_ = other->picture_;
    width_ = other->width_;
    height_ = other->height_;
    colorSetting_ = other->colorSetting_;
    timeBase_ = other->timeBase_;
    context_ = other->context_;
    return 0;
}

int32_t TarvoVTVideoFrame::getWidth()
{
    return picture_ ? width_ : 0;
}

int32_t TarvoVTVideoFrame::getHeight()
{
    return picture_ ? height_ : 0;
}

void TarvoVTVideoFrame::printElapse(const char *stage)
{
    TARVO_LOGD(TARVO_LOG_MODULE_DECODER, "TarvoVTVideoFrame %p pts:%lld stage:%s elapse:%f", static_cast<void *>(this),
               static_cast<long long>(context_.pts), stage, (tarvoDecodeClockNow() - context_.sendTime) * 1000.0);
}
