/*
 * TarvoVideoFormatDescription.h -- what a decode session needs to know of a video track before
 * its first packet: codec, coded size, the codec configuration record and the colour tags.
 *
 * Made either from the stream's codec parameters (MP4/MOV: FFmpeg's MP4 reader fills them from
 * the track's sample description) or from a codec type, a size and the avcC/hvcC record
 * (concatenated inputs).
 */
#ifndef TARVO_VIDEO_FORMAT_DESCRIPTION_H
#define TARVO_VIDEO_FORMAT_DESCRIPTION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecParameters;

struct TarvoVideoFormatDescription
{
    int codecId = 0;                    // AVCodecID
    uint32_t codecType = 0;             // sample-entry four-character code, first character high
    int width = 0;                      // coded size
    int height = 0;
    std::vector<uint8_t> configuration; // avcC/hvcC (or other codec configuration) payload
    // H.273 code points as FFmpeg numbers them; 2 is unspecified.
    int colorPrimaries = 2;
    int transferFunction = 2;
    int yCbCrMatrix = 2;
    int colorRange = 0;                 // AVColorRange; 0 unspecified

    // Any codec FFmpeg knows; null for parameters without a codec or without a size.
    static std::shared_ptr<TarvoVideoFormatDescription> createFromCodecParameters(const AVCodecParameters *parameters);
    // From a codec type ('avc1' or 'hvc1'), the coded size and the codec configuration record.
    // Null for another codec type or an empty record.
    static std::shared_ptr<TarvoVideoFormatDescription> create(uint32_t codecType, int width, int height,
                                                               const uint8_t *configuration, size_t size);
};

#endif
