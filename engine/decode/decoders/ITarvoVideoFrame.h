/*
 * ITarvoVideoFrame.h -- a decoded picture: size and colour setting on top of the frame times.
 */
#ifndef I_TARVO_VIDEO_FRAME_H
#define I_TARVO_VIDEO_FRAME_H

#include "TarvoFrameBase.h"

struct ColorSpaceSetting;

class ITarvoVideoFrame : public TarvoFrameBase
{
public:
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual ColorSpaceSetting getColorspaceSetting() = 0;
    virtual void setColorspaceSetting(ColorSpaceSetting setting) = 0;
    // Empty when it has neither width nor height.
    bool empty() override;
};

#endif
