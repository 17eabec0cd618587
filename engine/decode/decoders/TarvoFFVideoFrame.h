/*
 * TarvoFFVideoFrame.h -- a picture of the software video decoder: one FFmpeg AVFrame in system
 * memory, owned for the frame's whole life and reused between pictures.
 */
#ifndef TARVO_FF_VIDEO_FRAME_H
#define TARVO_FF_VIDEO_FRAME_H

#include "ITarvoVideoFrame.h"
#include "color/ColorSpaceSetting.h"

struct AVFrame;

class TarvoFFVideoFrame : public ITarvoVideoFrame
{
public:
    // A given source's content is moved in (the source is left reset).
    explicit TarvoFFVideoFrame(AVFrame *source = nullptr);
    ~TarvoFFVideoFrame() override;
    TarvoFFVideoFrame(const TarvoFFVideoFrame &) = delete;
    TarvoFFVideoFrame &operator=(const TarvoFFVideoFrame &) = delete;

    int32_t getType() override { return kTarvoFrameFFVideo; }
    void setPtsInStreamTimeBase(int64_t pts) override;
    int64_t getPtsInStreamTimeBase() override;
    int64_t getDtsInStreamTimeBase() override;
    TarvoRational getTimeBase() override;
    void setTimeBase(TarvoRational timeBase) override;
    // The colour setting is the frame's own and is not copied.
    int32_t ref(TarvoFrameBase *source) override;
    void unref() override;
    int32_t getWidth() override;
    int32_t getHeight() override;
    ColorSpaceSetting getColorspaceSetting() override { return colorSetting_; }
    void setColorspaceSetting(ColorSpaceSetting setting) override { colorSetting_ = setting; }

    AVFrame *avFrame() const { return frame_; }

private:
    AVFrame *frame_ = nullptr;
    ColorSpaceSetting colorSetting_{1, 1, 1, 1, 8};
};

#endif
