/*
 * TarvoVTVideoFrame.h -- a picture of the hardware decoder: the decoded picture in memory (may be
 * null: a dropped or damaged picture reads 0 x 0), the size it is to have as a texture, and the
 * context of the packet it came from.
 */
#ifndef TARVO_VT_VIDEO_FRAME_H
#define TARVO_VT_VIDEO_FRAME_H

#include "DecodeContext.h"
#include "ITarvoVideoFrame.h"
#include "color/ColorSpaceSetting.h"

#include <memory>

struct AVFrame;

class TarvoVTVideoFrame : public ITarvoVideoFrame
{
public:
    // An empty frame for receiveFrame; its send time is now.
    TarvoVTVideoFrame();
    // width, height: the output size; 0 keeps the picture's own.
    TarvoVTVideoFrame(std::shared_ptr<AVFrame> picture, const DecodeContext &context, int width = 0, int height = 0);
    ~TarvoVTVideoFrame() override = default;
    TarvoVTVideoFrame(const TarvoVTVideoFrame &) = delete;
    TarvoVTVideoFrame &operator=(const TarvoVTVideoFrame &) = delete;

    int32_t getType() override { return kTarvoFrameVTVideo; }
    void setPtsInStreamTimeBase(int64_t pts) override { context_.pts = pts; }
    int64_t getPtsInStreamTimeBase() override { return context_.pts; }
    int64_t getDtsInStreamTimeBase() override { return context_.dts; }
    TarvoRational getTimeBase() override { return timeBase_; }
    void setTimeBase(TarvoRational timeBase) override { timeBase_ = timeBase; }
    int32_t ref(TarvoFrameBase *source) override;
    void unref() override { picture_.reset(); }
    // The output size; 0 without a picture.
    int32_t getWidth() override;
    int32_t getHeight() override;
    ColorSpaceSetting getColorspaceSetting() override { return colorSetting_; }
    void setColorspaceSetting(ColorSpaceSetting setting) override { colorSetting_ = setting; }

    const std::shared_ptr<AVFrame> &picture() const { return picture_; }
    const DecodeContext &decodeContext() const { return context_; }
    // Logs the pts, the stage word and the milliseconds since the packet was sent.
    void printElapse(const char *stage);

private:
    std::shared_ptr<AVFrame> picture_;
    DecodeContext context_;
    int width_ = 0;
    int height_ = 0;
    ColorSpaceSetting colorSetting_{1, 1, 1, 1, 8};
    TarvoRational timeBase_{1, 1000000};
};

#endif
