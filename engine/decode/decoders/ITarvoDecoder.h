/*
 * ITarvoDecoder.h -- what every decoder of the decode layer does.
 *
 * A reader gets a decoder from TarvoDecoderFactory, configures it once, starts it, feeds it
 * packets and drains frames from it; for a seek it flushes and starts again; at the end it stops
 * and destroys it. Results are 0, a negative decode-layer code (TarvoErrors.h) or FFmpeg's own
 * negative code passed through (AVERROR_EOF when a drained decoder has nothing more). Nothing
 * throws. A decoder and its frames are used by one thread at a time.
 */
#ifndef I_TARVO_DECODER_H
#define I_TARVO_DECODER_H

#include <cstdint>
#include <memory>

struct AVPacket;
struct ColorSpaceSetting;
class TarvoFrameBase;
struct TarvoDecoderParam;

// Decoder feature flags: what a decoder can do. A decoder's getFeatFlag(), a factory entry's
// flags and the factory's selection mask share these bits.
enum TarvoDecoderFeature : int32_t
{
    kTarvoDecoderAudio = 1,
    kTarvoDecoderVideo = 2,
    // Carried by both video decoders; nothing selects on it.
    kTarvoDecoderVideoCommon = 4,
    // When configure fails the reader retries with a software decoder.
    kTarvoDecoderHardware = 8,
    kTarvoDecoderSoftware = 16,
    // Wants Annex-B packets instead of length-prefixed ones.
    kTarvoDecoderAnnexB = 32,
};

// States the decoders keep; the audio decoder alone also uses kTarvoDecoderDestroyed.
enum TarvoDecoderState : int32_t
{
    kTarvoDecoderIdle = 0,
    kTarvoDecoderConfigured = 1,
    kTarvoDecoderStarted = 2,
    kTarvoDecoderDestroyed = 3,
};

class ITarvoDecoder
{
public:
    virtual ~ITarvoDecoder() = default;
    virtual int32_t getFeatFlag() = 0;
    virtual int32_t configure(TarvoDecoderParam *param) = 0;
    virtual int32_t start() = 0;
    virtual int32_t flush() = 0;
    virtual int32_t stop() = 0;
    virtual int32_t destroy() = 0;
    // A new, empty frame of this decoder's own frame class, for receiveFrame.
    virtual std::shared_ptr<TarvoFrameBase> allocDecoderFrame() = 0;
    // A null packet asks the decoder to drain.
    virtual int32_t sendPacket(AVPacket *packet) = 0;
    // The frame must come from this decoder's allocDecoderFrame.
    virtual int32_t receiveFrame(std::shared_ptr<TarvoFrameBase> frame) = 0;
    // The last error code, 0 when none.
    virtual int32_t getErrorState() = 0;
    // An opaque pointer to the owning producer; no decoder needs it.
    virtual void setProducer(void *producer) {}
    // render 0: just release `decoded`; otherwise convert it into `target`.
    virtual int32_t finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded, std::shared_ptr<TarvoFrameBase> target,
                                  int32_t render) = 0;
    // The colour setting converted output must have; decoders without conversion ignore it.
    virtual void setOutputColorspace(ColorSpaceSetting setting) = 0;
};

#endif
