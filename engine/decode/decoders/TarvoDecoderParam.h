/*
 * TarvoDecoderParam.h -- what a stream reader tells a decoder when it configures it.
 *
 * Plain copyable record: the hardware decoder keeps a copy for the lifetime of its session. The
 * FFmpeg objects it points to belong to the reader's demuxer and outlive the decoder's use of
 * them; the record never owns them.
 */
#ifndef TARVO_DECODER_PARAM_H
#define TARVO_DECODER_PARAM_H

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecParameters;
struct MltStreamFormat;

struct TarvoDecoderParam
{
    // Must stay 0: a decoder built against another layout of this record refuses it.
    int32_t reserved = 0;
    // The selected stream's format record (video or audio stream format).
    std::shared_ptr<MltStreamFormat> streamInfo;
    AVFormatContext *formatContext = nullptr;
    // The demuxer's current parameters of the stream (those of its Annex-B conversion when on).
    AVCodecParameters *codecParameters = nullptr;
    int32_t streamIndex = -1;
    int32_t outputColorDepth = 8;
    int32_t outputSampleRate = 48000;
    int32_t outputChannels = 2;
    // An AVSampleFormat; 1 is signed 16-bit interleaved.
    int32_t outputSampleFormat = 1;
    std::string forceCodecName;
    int32_t threadCount = 0;
    // Cap on FFmpeg's decoding threads.
    int32_t threadLimit = 99;
    // Side of the square the hardware output is fitted into; 0 keeps the coded size.
    int32_t maxWidth = 0;
    // Pixel format code of hardware output ('BGRA').
    int32_t pixelType = 0x42475241;
    bool keepOriginalColorSpace = false;
    bool producerPanoramaMode = false;
};

#endif
