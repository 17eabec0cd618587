// Drives a decoder the way the stream reader does: send each packet, take every frame the
// decoder offers, drain at the end until AVERROR_EOF.
#ifndef ENGINE_DECODE_TESTS_DECODERS_DECODE_LOOP_H
#define ENGINE_DECODE_TESTS_DECODERS_DECODE_LOOP_H

#include "decoders/ITarvoDecoder.h"
#include "decoders/TarvoFrameBase.h"

#include <memory>
#include <vector>

struct AVPacket;
class OpenedInput;

struct DecodeResult
{
    std::vector<std::shared_ptr<TarvoFrameBase>> frames;
    int32_t failure = 0; // the first result that was neither 0, -35 nor AVERROR_EOF
    bool reachedEnd = false;
};

// Takes frames until the decoder asks for more input (or fails, or ends).
void receiveAvailable(ITarvoDecoder &decoder, DecodeResult &result);
// Configures the decoder with the stream's parameters, then starts it: 0, else the first failure.
int32_t startFor(ITarvoDecoder &decoder, const OpenedInput &input, int streamIndex);
DecodeResult decodeAll(ITarvoDecoder &decoder, const std::vector<AVPacket *> &packets);

#endif
