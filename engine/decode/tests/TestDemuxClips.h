// Clips for the demuxer tests that the shared clip writer does not make: copies of a clip with
// a display matrix or a cover picture, and an HEVC clip.
#ifndef ENGINE_DECODE_TESTS_TEST_DEMUX_CLIPS_H
#define ENGINE_DECODE_TESTS_TEST_DEMUX_CLIPS_H

#include <string>

struct TestRemuxOptions
{
    // Gives the video stream a display matrix: av_display_rotation_set(rotationDegrees), which
    // turns the picture clockwise, then the flip.
    bool displayMatrix = false;
    double rotationDegrees = 0;
    bool horizontalFlip = false;
    // Adds a cover picture (an attached JPEG picture) after the other streams.
    bool addCover = false;
};

class TestDemuxClips
{
public:
    // Each returns an empty string on success, else what went wrong.

    // Copies every packet of src into dst (container from the extension) with the options.
    static std::string remux(const std::string& src, const std::string& dst, const TestRemuxOptions& options);
    // An HEVC video-only clip of 64x64 pictures with B-frames.
    static std::string writeHevc(const std::string& path, int frames, int frameRate);
};

#endif
