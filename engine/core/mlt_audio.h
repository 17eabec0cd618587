/*
 * mlt_audio.h -- audio sample formats, volume scaling and the samples-per-step calculator.
 */
#ifndef MLT_AUDIO_H
#define MLT_AUDIO_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The format's name; "invalid" for values outside the enumeration. */
extern const char *mlt_audio_format_name(mlt_audio_format format);
/* samples x channels x bytes per sample (0 for "none" and unknown formats). */
extern int mlt_audio_format_size(mlt_audio_format format, int samples, int channels);
/* Whole samples per channel that bytes hold; 0 for "none", unknown formats and no channels. */
extern int mlt_audio_format_samples(mlt_audio_format format, int bytes, int channels);
/*
 * Scales samples x channels signed 16-bit samples in place: a volume of 0 or less silences
 * them, 1 leaves them, any other volume multiplies, clamps to -32767..32767 and truncates
 * toward zero. -1 (and nothing changed) when the format is not s16; else 0.
 */
extern int mlt_audio_update_volume(mlt_audio_format format, void *buffer, int samples, int channels,
                                   double volume);

/*
 * Samples from the start up to step position at fps steps per second: frequency x position /
 * fps rounded half away from zero. Counting whole runs this way keeps the sum of the per-step
 * counts exact over any number of steps. 0 when fps is 0.
 */
extern int64_t mlt_sample_calculator_to_now(int frequency, int64_t position, double fps);
/* Samples in step position: the difference of the running counts at position + 1 and position. */
extern int mlt_sample_calculator(int frequency, int64_t position, double fps);

#ifdef __cplusplus
}
#endif

#endif
