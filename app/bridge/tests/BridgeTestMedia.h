#pragma once

#include "TestClipWriter.h"

#include <string>

// Media files the bridge tests make for themselves with the FFmpeg libraries, in one folder per
// test program, and what FFmpeg reads back from a file: the reference the tests compare with.
class BridgeTestMedia
{
public:
    BridgeTestMedia() = delete;

    // TestClipSpec with these streams ('v' H.264 video, 'a' AAC sound) and the writer's defaults:
    // 25 frames of 64x64 at 25 per second, one second of a 440 Hz tone per audio stream.
    static TestClipSpec streams(const char *streams);
    // The file written once per name (the container follows the extension); fails the calling
    // test when it cannot be written.
    static std::string movie(const std::string &name, const TestClipSpec &spec);
    // A 32x16 PNG picture, written once per name.
    static std::string photo(const std::string &name);
    // A path in the folder where nothing is written.
    static std::string missing(const std::string &name);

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
