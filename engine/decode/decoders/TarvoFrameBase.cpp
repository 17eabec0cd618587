#include "TarvoFrameBase.h"

int64_t TarvoFrameBase::getDurationInStreamTimeBase()
{
    return duration_;
}

void TarvoFrameBase::setDurationInStreamTimeBase(int64_t duration)
{
    duration_ = duration;
}

int64_t TarvoFrameBase::getMltPosition()
{
    return mltPosition_;
}

void TarvoFrameBase::setMltPosition(int64_t position)
{
    mltPosition_ = position;
}

int64_t TarvoFrameBase::getPtsEndInStreamTimeBase()
{
    return getPtsInStreamTimeBase() + getDurationInStreamTimeBase();
}

double TarvoFrameBase::secondsOf(int64_t value)
{
    const TarvoRational base = getTimeBase();
    if (base.den == 0)
        return 0.0;
    return double(value) * double(base.num) / double(base.den);
}

double TarvoFrameBase::getPtsInSeconds()
{
    return secondsOf(getPtsInStreamTimeBase());
}

double TarvoFrameBase::getDtsInSeconds()
{
    return secondsOf(getDtsInStreamTimeBase());
}

double TarvoFrameBase::getDurationInSeconds()
{
    return secondsOf(getDurationInStreamTimeBase());
}

int64_t TarvoFrameBase::rescaleTo(int64_t value, TarvoRational base, TarvoRounding rounding)
{
    return tarvo_rescale_q(value, getTimeBase(), base, rounding);
}

int64_t TarvoFrameBase::getPtsInBase(TarvoRational base, TarvoRounding rounding)
{
    return rescaleTo(getPtsInStreamTimeBase(), base, rounding);
}

int64_t TarvoFrameBase::getDtsInBase(TarvoRational base, TarvoRounding rounding)
{
    return rescaleTo(getDtsInStreamTimeBase(), base, rounding);
}

int64_t TarvoFrameBase::getDurationInBase(TarvoRational base, TarvoRounding rounding)
{
    return rescaleTo(getDurationInStreamTimeBase(), base, rounding);
}

int32_t TarvoFrameBase::ref(TarvoFrameBase *source)
{
    if (source == this)
        return 0;
    unref();
    duration_ = source->duration_;
    mltPosition_ = source->mltPosition_;
    errorCode_ = source->errorCode_;
    return 0;
}

int32_t TarvoFrameBase::getErrorCode()
{
    return errorCode_;
}

void TarvoFrameBase::setErrorCode(int32_t code)
{
    errorCode_ = code;
}
