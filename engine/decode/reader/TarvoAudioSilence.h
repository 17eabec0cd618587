// Silence that fills the holes of an audio stream, handed out in frames of bounded size.
#ifndef TARVO_AUDIO_SILENCE_H
#define TARVO_AUDIO_SILENCE_H

#include <cstdint>

struct AVFrame;

class TarvoAudioSilence
{
public:
    // Largest silence frame, in samples.
    static constexpr int64_t kMaxChunk = 4800;
    // A remainder below this is not left for a frame of its own.
    static constexpr int64_t kMinRemainder = 1000;

    // Samples of the next silence frame for `pending` samples still owed.
    static int64_t nextChunk(int64_t pending);
    // Releases frame's data and refills it with `samples` zero samples of the given sample format
    // (an AVSampleFormat), rate and channel count; 0 or a negative code.
    static int fill(AVFrame* frame, int32_t sampleFormat, int32_t sampleRate, int32_t channels, int64_t samples);
};

#endif
