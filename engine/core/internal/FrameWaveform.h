/*
 * FrameWaveform.h -- draws interleaved 16-bit samples into a grey bitmap, one horizontal band
 * per channel.
 */
#ifndef MLT_INTERNAL_FRAME_WAVEFORM_H
#define MLT_INTERNAL_FRAME_WAVEFORM_H

#include <cstdint>

namespace mlt::internal {

// bitmap holds width x height bytes, zeroed by the caller. Columns advance every
// samples / width samples (at least 1); each sample draws a vertical line from its band's
// centre row towards its sign, lines of one column adding up in brightness, the centre row
// itself at full brightness.
void drawWaveform(uint8_t *bitmap, int width, int height, const int16_t *pcm, int samples, int channels);

} // namespace mlt::internal

#endif
