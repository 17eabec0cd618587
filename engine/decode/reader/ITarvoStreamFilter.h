// Packet filter of the decode layer, in the send/receive style of FFmpeg's bit-stream filters.
// The demuxer puts one in front of its packets when they have to change form before decoding
// (MP4 length-prefixed to Annex-B byte streams).
#ifndef TARVO_I_TARVO_STREAM_FILTER_H
#define TARVO_I_TARVO_STREAM_FILTER_H

#include <cstdint>

struct AVCodecParameters;
struct AVPacket;

class ITarvoStreamFilter
{
public:
    virtual ~ITarvoStreamFilter() = default;

    // -22 for null parameters.
    virtual int32_t init(const AVCodecParameters* parameters) = 0;
    // The parameters of the filtered packets.
    virtual AVCodecParameters* getOutCodecPar() = 0;
    // 0, or -35 while a converted packet waits to be received; a null packet ends the stream.
    virtual int32_t send(AVPacket* packet) = 0;
    // 0 with a packet, -35 when more input is needed, AVERROR_EOF after the end.
    virtual int32_t receive(AVPacket* packet) = 0;
    // Drops buffered packets.
    virtual void flush() = 0;
    // Releases everything.
    virtual void close() = 0;
};

#endif
