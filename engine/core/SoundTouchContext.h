/*
 * SoundTouchContext.h -- the tempo stretcher of the audio producers: interleaved signed
 * 16-bit samples go through a SoundTouch processor (pitch kept, duration changed by the
 * speed) into a byte fifo, from which the producer reads the stretched samples.
 *
 * While the speed is exactly 1 and nothing has been stretched yet, samples bypass the
 * processor unchanged; once a block went through it, the processor stays in the path so the
 * output stays continuous. Short reads are padded with silence.
 *
 * The processor works on float samples; the conversion from and to 16 bits happens here. A
 * speed outside what the processor can honour (at or below 0, not a number, or beyond the
 * limits below) is clamped into them, since a tempo of 0 would never consume its input.
 *
 * No function takes a lock: the owning reader serialises its calls. Stretchers share nothing.
 */
#ifndef SOUNDTOUCH_CONTEXT_H
#define SOUNDTOUCH_CONTEXT_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_fifo_s;

#define SOUNDTOUCH_FIFO_SIZE 1048576
/* Sample frames taken from the processor at a time. */
#define SOUNDTOUCH_RECEIVE_FRAMES 10240
/* The speeds a stretcher passes on: the slowest a speed map holds, and a fastest beyond any
 * useful audio. */
#define SOUNDTOUCH_MIN_SPEED (1.0 / 32)
#define SOUNDTOUCH_MAX_SPEED 100.0

typedef struct SoundTouchContext
{
    void *processor;          /* owned soundtouch::SoundTouch */
    struct mlt_fifo_s *fifo;  /* owned, SOUNDTOUCH_FIFO_SIZE bytes of stretched output */
    double speed;             /* the speed last passed on as a tempo */
    int32_t sample_rate;      /* per channel */
    int32_t channels;         /* interleaved */
    int32_t audio_format;     /* always 1: interleaved signed 16-bit */
    bool started;             /* a write went through the processor */
    bool owned;               /* allocated by SoundTouchNew, freed by SoundTouchClose */
    float *samples;           /* owned, SOUNDTOUCH_RECEIVE_FRAMES frames: the processor's side */
    int16_t *receive_buffer;  /* owned, SOUNDTOUCH_RECEIVE_FRAMES frames: the fifo's side */
} SoundTouchContext;

/* A new stretcher; null when the arguments are refused (see SoundTouchInit) or memory runs
 * out. */
SoundTouchContext *SoundTouchNew(int sample_rate, int channels, double speed);
/* Sets up a zeroed record in place (for a record embedded in another object): 0, or -1 when
 * the sample rate is not above 0, the channel count is outside 1 to 16 or memory runs out;
 * the record then holds nothing and every other call on it does nothing. */
int SoundTouchInit(SoundTouchContext *context, int sample_rate, int channels, double speed);
/* Releases what the record holds, and the record itself when SoundTouchNew made it. */
void SoundTouchClose(SoundTouchContext *context);
/* Empties the fifo; the processor keeps the samples it holds. */
void SoundTouchReset(SoundTouchContext *context);
/* Passes a new speed on when it differs from the current one by at least 0.01; returns 0. */
int SoundTouchUpdateSpeed(SoundTouchContext *context, double speed);
/* Bytes waiting in the fifo. */
int SoundTouchDataSize(SoundTouchContext *context);
/* Stretches size bytes of input at speed into the fifo. Returns the bytes appended when the
 * input bypassed the processor, else 0. Bytes that do not fit the fifo are dropped. */
int SoundTouchWrite(SoundTouchContext *context, const void *input, int size, double speed);
/* Takes up to size bytes from the fifo into output and fills the rest of the size bytes with
 * silence; returns the bytes taken. */
int SoundTouchRead(SoundTouchContext *context, void *output, int size);
/* Pushes the processor's remaining samples out into the fifo. */
void SoundTouchFlush(SoundTouchContext *context);

#ifdef __cplusplus
}
#endif

#endif
