#pragma once

#include "TestClipWriter.h"

#include <string>

// Media files the program's tests make for themselves with the FFmpeg libraries, in one folder
// per test program, and what FFmpeg reads back from a file: the reference the tests compare with.
class AppTestMedia
{
public:
    AppTestMedia() = delete;

    // TestClipSpec with these streams ('v' H.264 video, 'a' AAC sound) and the writer's defaults:
    // 25 frames of 64x64 at 25 per second, one second of a 440 Hz tone per audio stream.
    static TestClipSpec streams(const char *streams);
    // The file written once per name (the container follows the extension); fails the calling
    // test when it cannot be written.
    static std::string movie(const std::string &name, const TestClipSpec &spec);
    // A 32x16 PNG picture, written once per name.
    static std::string photo(const std::string &name);
    // A path in the folder that none of the above writes: a file a test writes itself, or none.
    static std::string scratch(const std::string &name);
    // A 32x16 PNG picture at the path; empty on success, else what went wrong.
    static std::string writePng(const std::string &path);

    struct Probe
    {
        int width = 0;
        int height = 0;
        double seconds = 0.0;
        std::string videoCodec; // FFmpeg's codec name; empty without video
        int videoStreams = 0;
        int audioStreams = 0;
    };
    // What libavformat reads from the file; all zero when it cannot open it.
    static Probe probe(const std::string &path);
};
