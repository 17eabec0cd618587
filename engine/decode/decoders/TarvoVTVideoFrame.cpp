#include "TarvoVTVideoFrame.h"

#include "base/tarvo_log.h"
#include "gl/MltPixelBuffer.h"

TarvoVTVideoFrame::TarvoVTVideoFrame()
{
    context_.sendTime = tarvoDecodeClockNow();
}

TarvoVTVideoFrame::TarvoVTVideoFrame(std::shared_ptr<MltPixelBuffer> pixelBuffer, const DecodeContext &context)
    : pixelBuffer_(std::move(pixelBuffer)), context_(context)
{
}

int32_t TarvoVTVideoFrame::ref(TarvoFrameBase *source)
{
    if (!source || source->getType() != kTarvoFrameVTVideo)
        return -1;
    if (source == this)
        return 0;
    auto *other = static_cast<TarvoVTVideoFrame *>(source);
    TarvoFrameBase::ref(source);
    pixelBuffer_ = other->pixelBuffer_;
    colorSetting_ = other->colorSetting_;
    timeBase_ = other->timeBase_;
    context_ = other->context_;
    return 0;
}

int32_t TarvoVTVideoFrame::getWidth()
{
    return pixelBuffer_ ? pixelBuffer_->width() : 0;
}

int32_t TarvoVTVideoFrame::getHeight()
{
    return pixelBuffer_ ? pixelBuffer_->height() : 0;
}

void TarvoVTVideoFrame::printElapse(const char *stage)
{
    TARVO_LOGD(TARVO_LOG_MODULE_DECODER, "TarvoVTVideoFrame %p pts:%lld stage:%s elapse:%f", static_cast<void *>(this),
               static_cast<long long>(context_.pts), stage, (tarvoDecodeClockNow() - context_.sendTime) * 1000.0);
}
