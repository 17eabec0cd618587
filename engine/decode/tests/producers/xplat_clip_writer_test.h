// Clips for the asynchronous producer tests: H.264 video whose frames are flat grey, each frame
// its own level, so that a decoded picture tells which source frame it is; AAC sound of a
// steady tone.
#ifndef ENGINE_DECODE_TESTS_PRODUCERS_XPLAT_CLIP_WRITER_TEST_H
#define ENGINE_DECODE_TESTS_PRODUCERS_XPLAT_CLIP_WRITER_TEST_H

#include <string>

struct XplatClipSpec
{
    int width = 1280;
    int height = 720;
    int frames = 45;
    int frameRate = 30;
    bool video = true;
    bool audio = true;
    int sampleRate = 48000;
    // B-frames that no other frame refers to, which a player may skip.
    bool disposableBFrames = false;
};

// The luma level of a source frame.
int xplatGreyLevel(int frame);
// Empty on success, else what went wrong.
std::string writeXplatGreyClip(const std::string& path, const XplatClipSpec& spec);

#endif
