// The generated clips the tests share, written once per test program on first use.
#ifndef ENGINE_DECODE_TESTS_TEST_CLIPS_H
#define ENGINE_DECODE_TESTS_TEST_CLIPS_H

#include "TestClipWriter.h"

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
};

#endif
