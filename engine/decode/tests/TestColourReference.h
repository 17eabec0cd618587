// The colours a decoded picture must show, computed on the processor from the formulas written
// out here (not by the engine's converter): FFmpeg's own decode of a clip, Y'CbCr to R'G'B' with
// the BT.709 or BT.2020 luma weights and the picture's depth and range, and the transfer and
// gamut steps between SDR, HLG and PQ (HDR to SDR and SDR to HDR by ITU-R BT.2446 Method A with
// the constants the colour renderer uses). Also the read-back of a GL texture and the repacking
// of planar 4:2:0 pictures into the semi-planar layouts hardware decoders hand over.
#ifndef ENGINE_DECODE_TESTS_TEST_COLOUR_REFERENCE_H
#define ENGINE_DECODE_TESTS_TEST_COLOUR_REFERENCE_H

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>
#include <string>
#include <vector>

using DecodedPicture = std::shared_ptr<AVFrame>;

// R', G', B' of every pixel, row by row from the top, each in 0..1.
struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<double> samples;
};

// What the picture is to be shown as.
enum class ReferenceTarget
{
    Sdr709,  // BT.709 primaries, SDR (gamma 2.4 display)
    Hlg2020, // BT.2020 primaries, HLG
};

// Every picture of the clip's video stream decoded by FFmpeg, in presentation order.
std::vector<DecodedPicture> decodeWithFFmpeg(const std::string &path);

// yuv420p into nv12, yuv420p10le into p010le (the samples moved to the high bits); the tags stay.
DecodedPicture repackSemiPlanar(const AVFrame *planar);

// The picture's colours as the target shows them, from the picture's own tags: matrix (BT.2020
// or else BT.709), range (full for JPEG range and the yuvj formats), transfer (HLG, PQ or else
// SDR) and primaries (BT.2020 or else BT.709). Chroma is taken from the nearest sample. Planar
// formats of 8 to 16 bits.
RgbPicture referencePicture(const AVFrame *picture, ReferenceTarget target);

// The texture's colours (any colour-renderable format), read with a GL context current.
RgbPicture readTexture(unsigned texture, int width, int height);

// Mean absolute difference of two pictures of the same size in levels of 255; a negative value
// when the sizes differ.
double meanAbsoluteError(const RgbPicture &a, const RgbPicture &b);

#endif
