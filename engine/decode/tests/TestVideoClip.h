// Video clips for the decode tests, written with plain FFmpeg calls: a chosen encoder, pixel
// format, size, frame rate, GOP and colour description.
#ifndef ENGINE_DECODE_TESTS_TEST_VIDEO_CLIP_H
#define ENGINE_DECODE_TESTS_TEST_VIDEO_CLIP_H

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <string>

struct VideoClipSpec
{
    std::string encoder = "libx264";
    int pixelFormat = AV_PIX_FMT_YUV420P;
    int width = 64;
    int height = 48;
    int frames = 24;
    int frameRate = 25;
    int gopSize = 12;
    int bFrames = 2;
    // Colour tags written into the stream (FFmpeg numbers; 2 leaves them unspecified).
    int primaries = 2;
    int transfer = 2;
    int matrix = 2;
    // AVColorRange; 0 leaves it unspecified (limited).
    int range = 0;
    // false: a moving diagonal ramp whose chroma wraps around (every picture differs sharply);
    // true: smooth luma and chroma gradients across the whole range, moving a little per picture,
    // for comparisons that must not depend on how chroma is upsampled.
    bool smooth = false;
    // true (over smooth): a smooth luma ramp under a chroma checker of one-sample detail, every
    // chroma sample 48 levels of 255 away from its neighbours, all inside the RGB gamut: a picture
    // whose chroma is blurred or sited half a pixel off shows it.
    bool chromaChecker = false;
    // More libx264 options ("key=value:..."), applied after the clip's own.
    std::string x264Params;
};

// Empty on success, else what went wrong.
std::string writeVideoClip(const std::string &path, const VideoClipSpec &spec);

#endif
