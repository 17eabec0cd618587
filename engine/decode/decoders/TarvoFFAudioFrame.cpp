#include "TarvoFFAudioFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

TarvoFFAudioFrame::TarvoFFAudioFrame(AVFrame *source) : frame_(av_frame_alloc())
{
    if (source && frame_)
        av_frame_move_ref(frame_, source);
}

TarvoFFAudioFrame::~TarvoFFAudioFrame()
{
    av_frame_free(&frame_);
}

void TarvoFFAudioFrame::setPtsInStreamTimeBase(int64_t pts)
{
    if (frame_)
        frame_->pts = pts;
}

int64_t TarvoFFAudioFrame::getPtsInStreamTimeBase()
{
    return frame_ ? frame_->pts : 0;
}

int64_t TarvoFFAudioFrame::getDtsInStreamTimeBase()
{
    return frame_ ? frame_->pkt_dts : 0;
}

TarvoRational TarvoFFAudioFrame::getTimeBase()
{
    if (!frame_)
        return TarvoRational{0, 1};
    return TarvoRational{frame_->time_base.num, frame_->time_base.den};
}

void TarvoFFAudioFrame::setTimeBase(TarvoRational timeBase)
{
    if (frame_)
        frame_->time_base = AVRational{int(timeBase.num), timeBase.den};
}

int32_t TarvoFFAudioFrame::ref(TarvoFrameBase *source)
{
    if (!source || source->getType() != kTarvoFrameFFAudio)
        return -1;
    if (source == this)
        return 0;
    TarvoFrameBase::ref(source);
    AVFrame *from = static_cast<TarvoFFAudioFrame *>(source)->frame_;
    if (!frame_ || !from)
        return -22;
    return av_frame_ref(frame_, from);
}

void TarvoFFAudioFrame::unref()
{
    if (frame_)
        av_frame_unref(frame_);
}

int32_t TarvoFFAudioFrame::getSampleFormat()
{
    return frame_ ? frame_->format : 0;
}

int32_t TarvoFFAudioFrame::getSampleSize()
{
    return frame_ ? frame_->nb_samples : 0;
}

int32_t TarvoFFAudioFrame::getSampleRate()
{
    return frame_ ? frame_->sample_rate : 0;
}
