// The generated clips the tests share, written once per test program on first use.
#ifndef ENGINE_DECODE_TESTS_TEST_CLIPS_H
#define ENGINE_DECODE_TESTS_TEST_CLIPS_H

#include "TestClipWriter.h"

#include <cstdint>
#include <string>

class TestClips
{
public:
    // The path of the clip of that file name ("va.mp4": video then audio, "vam.mov": with a
    // camera-metadata track, ...); the streams are read from the name before the extension.
    // Fails the calling test when the clip cannot be written.
    static std::string path(const std::string& name);
    // A path in the shared temporary folder for a test's own files.
    static std::string scratch(const std::string& name);
    // A video clip of 30 pictures in groups of 10 whose last packet of the first group (in
    // decode order, a picture no other refers to) is cut to 8 bytes: its length field promises
    // more than the packet holds. That picture's pts in *damagedPts. Fails the calling test when
    // the clip cannot be written.
    static std::string damagedVideo(int64_t* damagedPts);
};

#endif
