/*
 * FrameWaveform.cpp -- the waveform bitmap of a frame's sound.
 */
#include "internal/FrameWaveform.h"

#include <algorithm>
#include <cstdlib>

namespace mlt::internal {

namespace {

constexpr int kFullBrightness = 255;

void addBrightness(uint8_t *pixel, int amount)
{
    *pixel = static_cast<uint8_t>(std::min(kFullBrightness, *pixel + amount));
}

} // namespace

void drawWaveform(uint8_t *bitmap, int width, int height, const int16_t *pcm, int samples, int channels)
{
    if (!bitmap || !pcm || width <= 0 || height <= 0 || samples <= 0 || channels <= 0)
        return;
    const int skip = std::max(1, samples / width);
    const int gain = kFullBrightness / skip;
    for (int index = 0; index < samples; ++index) {
        const int column = index / skip;
        if (column >= width)
            break;
        for (int channel = 0; channel < channels; ++channel) {
            const int sample = pcm[static_cast<long long>(index) * channels + channel];
            const int centre = height * (2 * channel + 1) / channels / 2;
            const int length =
                static_cast<int>(static_cast<long long>(height) * std::abs(sample) / channels / 65536);
            // A full-scale negative sample of a single channel would reach one row past the
            // bitmap; lines are kept inside it.
            const int first = std::max(0, sample > 0 ? centre - length : centre);
            const int last = std::min(height - 1, sample > 0 ? centre : centre + length);
            for (int row = first; row <= last; ++row) {
                uint8_t *pixel = bitmap + static_cast<long long>(row) * width + column;
                if (row == centre)
                    *pixel = kFullBrightness;
                else
                    addBrightness(pixel, gain);
            }
        }
    }
}

} // namespace mlt::internal
