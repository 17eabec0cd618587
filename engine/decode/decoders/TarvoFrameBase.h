/*
 * TarvoFrameBase.h -- root of the frames decoders deliver: pictures and sound with their own
 * pts, dts, duration and time base.
 *
 * Frames are always held by std::shared_ptr. A decoder hands out an empty frame of its own class
 * (allocDecoderFrame), fills it in receiveFrame, and the frame is emptied with unref() and reused.
 */
#ifndef TARVO_FRAME_BASE_H
#define TARVO_FRAME_BASE_H

#include "base/TarvoRational.h"

#include <cstdint>

// Frame class codes returned by getType().
enum TarvoFrameType : int32_t
{
    kTarvoFrameFFAudio = 1,
    kTarvoFrameGlsl = 2,
    kTarvoFrameFFVideo = 4,
    kTarvoFrameVTVideo = 6,
};

class TarvoFrameBase
{
public:
    virtual ~TarvoFrameBase() = default;
    virtual int32_t getType() = 0;
    virtual void setPtsInStreamTimeBase(int64_t pts) = 0;
    virtual int64_t getPtsInStreamTimeBase() = 0;
    virtual int64_t getDtsInStreamTimeBase() = 0;
    virtual int64_t getDurationInStreamTimeBase();
    virtual void setDurationInStreamTimeBase(int64_t duration);
    virtual TarvoRational getTimeBase() = 0;
    virtual void setTimeBase(TarvoRational timeBase) = 0;
    virtual int64_t getMltPosition();
    virtual void setMltPosition(int64_t position);
    virtual int64_t getPtsEndInStreamTimeBase();
    virtual double getPtsInSeconds();
    virtual double getDtsInSeconds();
    virtual double getDurationInSeconds();
    virtual int64_t getPtsInBase(TarvoRational base, TarvoRounding rounding);
    virtual int64_t getDtsInBase(TarvoRational base, TarvoRounding rounding);
    virtual int64_t getDurationInBase(TarvoRational base, TarvoRounding rounding);
    // Makes this frame a reference of `source`. The base releases this frame's data (unless
    // source is this frame) and copies duration, position and error code; every concrete class
    // first refuses (-1) a null source or one of another class.
    virtual int32_t ref(TarvoFrameBase *source);
    virtual void unref() = 0;
    virtual bool empty() = 0;
    virtual int32_t getErrorCode();
    virtual void setErrorCode(int32_t code);

protected:
    // A value in the frame's time base, in seconds.
    double secondsOf(int64_t value);
    int64_t rescaleTo(int64_t value, TarvoRational base, TarvoRounding rounding);

    int64_t duration_ = 0;
    int64_t mltPosition_ = 0;
    int32_t errorCode_ = 0;
};

#endif
