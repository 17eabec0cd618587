// Writes small generated clips for the tests with plain FFmpeg calls: a moving 64x64 picture,
// a tone (440 Hz unless asked otherwise) and, on request, a camera-metadata track.
#ifndef ENGINE_DECODE_TESTS_TEST_CLIP_WRITER_H
#define ENGINE_DECODE_TESTS_TEST_CLIP_WRITER_H

#include <string>
#include <vector>

struct TestClipSpec
{
    // One letter per stream, in stream order: 'v' video, 'a' audio, 'm' a camera-metadata
    // track (codec tag "pzrx"; needs a .mov path).
    std::string streams = "va";
    int videoFrames = 25;
    int frameRate = 25;
    int width = 64;
    int height = 64;
    int sampleRate = 48000;
    int audioSamples = 48000;
    // The tone of each audio stream, in the order of the audio streams; 440 Hz for a stream
    // past the end of the list.
    std::vector<double> toneHz;
};

class TestClipWriter
{
public:
    // The container follows the path's extension. Empty on success, else what went wrong.
    static std::string write(const std::string& path, const TestClipSpec& spec);
};

#endif
