// Frames for the moments a reader has nothing to give: a silent audio frame and a black 16x16
// picture. Each is built once and shared; every request hands out a new lightweight frame that
// refers to the shared content and carries the caller's own times.
#ifndef ENGINE_DECODE_ADAPTORS_DEFAULT_FRAME_UTIL_H
#define ENGINE_DECODE_ADAPTORS_DEFAULT_FRAME_UTIL_H

#include "base/TarvoRational.h"

#include <cstdint>
#include <memory>
#include <mutex>

class TarvoFFAudioFrame;
class TarvoGlslFrame;

class DefaultFrameUtil
{
public:
    // Builds the silent frame unless one with this sample count and rate exists. When no sample
    // memory can be had there is none, and the audio requests give empty frames.
    void genAudioDefaultFrame(int nbSamples, int sampleRate);
    std::shared_ptr<TarvoFFAudioFrame> refAudioDefaultFrame(int nbSamples, int sampleRate, int64_t pts,
                                                            TarvoRational timeBase);
    // Builds the black frame once; needs a current GL context of the engine's provider. Without
    // a texture nothing is built and a later call tries again.
    void genVideoDefaultFrame();
    // A frame carrying these times; it refers to the black picture when one could be built.
    std::shared_ptr<TarvoGlslFrame> refVideoDefaultFrame(int64_t pts, int64_t duration, TarvoRational timeBase);

private:
    std::shared_ptr<TarvoFFAudioFrame> audioFrame_;
    std::shared_ptr<TarvoGlslFrame> videoFrame_;
    std::mutex lock_;
};

#endif
