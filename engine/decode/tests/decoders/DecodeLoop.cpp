#include "DecodeLoop.h"

#include "DecoderTestClips.h"
#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
}

int32_t startFor(ITarvoDecoder &decoder, const OpenedInput &input, int streamIndex)
{
    TarvoDecoderParam param = input.paramFor(streamIndex);
    const int32_t configured = decoder.configure(&param);
    return configured != 0 ? configured : decoder.start();
}

void receiveAvailable(ITarvoDecoder &decoder, DecodeResult &result)
{
    for (;;) {
        std::shared_ptr<TarvoFrameBase> frame = decoder.allocDecoderFrame();
        const int32_t code = decoder.receiveFrame(frame);
        if (code == 0) {
            result.frames.push_back(frame);
            continue;
        }
        if (code == AVERROR_EOF)
            result.reachedEnd = true;
        else if (code != TARVO_EAGAIN)
            result.failure = code;
        return;
    }
}

DecodeResult decodeAll(ITarvoDecoder &decoder, const std::vector<AVPacket *> &packets)
{
    DecodeResult result;
    for (AVPacket *packet : packets) {
        int32_t code = decoder.sendPacket(packet);
        while (code == TARVO_EAGAIN) {
            receiveAvailable(decoder, result);
            if (result.failure)
                return result;
            code = decoder.sendPacket(packet);
        }
        if (code != 0) {
            result.failure = code;
            return result;
        }
        receiveAvailable(decoder, result);
        if (result.failure)
            return result;
    }
    if (int32_t code = decoder.sendPacket(nullptr); code != 0) {
        result.failure = code;
        return result;
    }
    // A drained decoder must end; asking for input again would never be answered.
    for (int tries = 0; !result.reachedEnd && !result.failure; ++tries) {
        if (tries == 1000)
            result.failure = TARVO_EAGAIN;
        else
            receiveAvailable(decoder, result);
    }
    return result;
}
