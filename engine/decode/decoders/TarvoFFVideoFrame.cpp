#include "TarvoFFVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

TarvoFFVideoFrame::TarvoFFVideoFrame(AVFrame *source) : frame_(av_frame_alloc())
{
    if (source && frame_)
        av_frame_move_ref(frame_, source);
}

TarvoFFVideoFrame::~TarvoFFVideoFrame()
{
    av_frame_free(&frame_);
}

void TarvoFFVideoFrame::setPtsInStreamTimeBase(int64_t pts)
{
    if (frame_)
        frame_->pts = pts;
}

int64_t TarvoFFVideoFrame::getPtsInStreamTimeBase()
{
    return frame_ ? frame_->pts : INT64_MIN;
}

int64_t TarvoFFVideoFrame::getDtsInStreamTimeBase()
{
    return frame_ ? frame_->pkt_dts : INT64_MIN;
}

TarvoRational TarvoFFVideoFrame::getTimeBase()
{
    if (!frame_)
        return TarvoRational{0, 1};
    return TarvoRational{frame_->time_base.num, frame_->time_base.den};
}

void TarvoFFVideoFrame::setTimeBase(TarvoRational timeBase)
{
    if (frame_)
        frame_->time_base = AVRational{int(timeBase.num), timeBase.den};
}

int32_t TarvoFFVideoFrame::ref(TarvoFrameBase *source)
{
    if (!source || source->getType() != kTarvoFrameFFVideo)
        return -1;
    if (source == this)
        return 0;
    TarvoFrameBase::ref(source);
    AVFrame *from = static_cast<TarvoFFVideoFrame *>(source)->frame_;
    if (!frame_ || !from)
        return -22;
    return av_frame_ref(frame_, from);
}

void TarvoFFVideoFrame::unref()
{
    if (frame_)
        av_frame_unref(frame_);
}

int32_t TarvoFFVideoFrame::getWidth()
{
    return frame_ ? frame_->width : 0;
}

int32_t TarvoFFVideoFrame::getHeight()
{
    return frame_ ? frame_->height : 0;
}
