/*
 * TarvoGlslFrame.h -- a picture held as a pooled GL texture of the engine's texture pool.
 *
 * Callers of the stream reader hand one, with a texture of the output size, to a decoder's
 * finalizeFrame as the target of conversion; the hardware decoder also delivers its pictures in
 * one. The frame holds one reference of its texture while it is set; references go through the
 * installed GL provider, which the texture pool locks.
 */
#ifndef TARVO_GLSL_FRAME_H
#define TARVO_GLSL_FRAME_H

#include "ITarvoVideoFrame.h"
#include "color/ColorSpaceSetting.h"

struct glsl_texture_s;

class TarvoGlslFrame : public ITarvoVideoFrame
{
public:
    // A non-null texture gets one reference more.
    explicit TarvoGlslFrame(glsl_texture_s *texture = nullptr);
    ~TarvoGlslFrame() override;
    TarvoGlslFrame(const TarvoGlslFrame &) = delete;
    TarvoGlslFrame &operator=(const TarvoGlslFrame &) = delete;

    int32_t getType() override { return kTarvoFrameGlsl; }
    void setPtsInStreamTimeBase(int64_t pts) override { pts_ = pts; }
    int64_t getPtsInStreamTimeBase() override { return pts_; }
    int64_t getDtsInStreamTimeBase() override { return dts_; }
    TarvoRational getTimeBase() override { return timeBase_; }
    void setTimeBase(TarvoRational timeBase) override { timeBase_ = timeBase; }
    int32_t ref(TarvoFrameBase *source) override;
    void unref() override { releaseGlsl(); }
    int32_t getWidth() override;
    int32_t getHeight() override;
    ColorSpaceSetting getColorspaceSetting() override { return colorSetting_; }
    void setColorspaceSetting(ColorSpaceSetting setting) override { colorSetting_ = setting; }
    virtual void setDtsInStreamTimeBase(int64_t dts) { dts_ = dts; }

    // Drops the texture held (and its times), then holds `texture` (one reference more).
    void setGlsl(glsl_texture_s *texture);
    // Gives the texture back and forgets pts, dts and time base; without a texture does nothing.
    void releaseGlsl();
    glsl_texture_s *getGlsl() const { return texture_; }

private:
    int64_t pts_ = INT64_MIN;
    int64_t dts_ = INT64_MIN;
    TarvoRational timeBase_{1, 1};
    glsl_texture_s *texture_ = nullptr;
    ColorSpaceSetting colorSetting_{1, 1, 1, 1, 8};
};

#endif
