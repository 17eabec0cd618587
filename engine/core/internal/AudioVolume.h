/*
 * AudioVolume.h -- gain on signed 16-bit samples, shared by the one-shot frame volume and
 * mlt_audio_update_volume.
 */
#ifndef MLT_INTERNAL_AUDIO_VOLUME_H
#define MLT_INTERNAL_AUDIO_VOLUME_H

#include <cstdint>

namespace mlt::internal {

// Multiplies count samples by volume, clamping to -32767..32767 (the range is kept symmetric
// so that a later inversion cannot overflow) and truncating toward zero.
void scaleS16Samples(int16_t *samples, long long count, double volume);

// Sets count samples to zero.
void silenceS16Samples(int16_t *samples, long long count);

} // namespace mlt::internal

#endif
