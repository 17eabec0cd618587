// Media files for the tests that the generated clips (TestClips) do not cover: uncompressed
// tones and pictures whose sample values are known exactly, and copies of clips with container
// tags or colour descriptions of the test's choosing.
#ifndef ENGINE_DECODE_TESTS_TEST_MEDIA_FILES_H
#define ENGINE_DECODE_TESTS_TEST_MEDIA_FILES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ToneSegment
{
    double seconds;
    int amplitude; // peak of a 440 Hz sine in signed 16-bit samples
};

struct YuvColour
{
    uint8_t y, u, v;
};

struct TestCopyOptions
{
    // Container tags, written under their own keys ("mdta" keys in MP4/MOV).
    std::map<std::string, std::string> tags;
    // FFmpeg's colour numbers for the video streams; -1 keeps the source's.
    int colorPrimaries = -1;
    int colorTransfer = -1;
    int colorSpace = -1;
};

class TestMediaFiles
{
public:
    // Each returns an empty string on success, else what went wrong.

    // A 16-bit PCM WAV file: the segments one after the other, the same on every channel.
    static std::string writeToneWav(const std::string& path, int sampleRate, int channels,
                                    const std::vector<ToneSegment>& segments);
    // A YUV4MPEG2 file of 4:2:0 frames, each of one flat colour.
    static std::string writeFlatY4m(const std::string& path, int width, int height, int frameRate,
                                    const std::vector<YuvColour>& frames);
    // Copies every stream of src into dst, whose container follows its extension. Camera-metadata
    // data streams are carried the way FFmpeg's MOV muxer accepts them.
    static std::string copyClip(const std::string& src, const std::string& dst, const TestCopyOptions& options);
};

#endif
