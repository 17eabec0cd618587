/*
 * TarvoFFAudioFrame.h -- sound of the software audio decoder: one FFmpeg AVFrame, owned for the
 * frame's whole life and reused between decodes.
 */
#ifndef TARVO_FF_AUDIO_FRAME_H
#define TARVO_FF_AUDIO_FRAME_H

#include "ITarvoAudioFrame.h"

struct AVFrame;

class TarvoFFAudioFrame : public ITarvoAudioFrame
{
public:
    // A given source's content is moved in (the source is left reset).
    explicit TarvoFFAudioFrame(AVFrame *source = nullptr);
    ~TarvoFFAudioFrame() override;
    TarvoFFAudioFrame(const TarvoFFAudioFrame &) = delete;
    TarvoFFAudioFrame &operator=(const TarvoFFAudioFrame &) = delete;

    int32_t getType() override { return kTarvoFrameFFAudio; }
    void setPtsInStreamTimeBase(int64_t pts) override;
    int64_t getPtsInStreamTimeBase() override;
    int64_t getDtsInStreamTimeBase() override;
    TarvoRational getTimeBase() override;
    void setTimeBase(TarvoRational timeBase) override;
    int32_t ref(TarvoFrameBase *source) override;
    void unref() override;
    int32_t getSampleFormat() override;
    int32_t getSampleSize() override;
    int32_t getSampleRate() override;

    AVFrame *avFrame() const { return frame_; }

private:
    AVFrame *frame_ = nullptr;
};

#endif
