/*
 * ITarvoAudioFrame.h -- decoded sound: sample format, count and rate on top of the frame times.
 */
#ifndef I_TARVO_AUDIO_FRAME_H
#define I_TARVO_AUDIO_FRAME_H

#include "TarvoFrameBase.h"

class ITarvoAudioFrame : public TarvoFrameBase
{
public:
    // An AVSampleFormat.
    virtual int32_t getSampleFormat() = 0;
    // Samples per channel.
    virtual int32_t getSampleSize() = 0;
    // Hz.
    virtual int32_t getSampleRate() = 0;
    // Empty when it holds no sample.
    bool empty() override;
};

#endif
