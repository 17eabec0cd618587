// Generated clips and opened inputs for the decoder tests: video clips (TestVideoClip) in a
// folder of the test's own, concatenation lists, and inputs opened with every packet read.
#ifndef ENGINE_DECODE_TESTS_DECODERS_DECODER_TEST_CLIPS_H
#define ENGINE_DECODE_TESTS_DECODERS_DECODER_TEST_CLIPS_H

#include "TestFolder.h"
#include "TestVideoClip.h"
#include "decoders/TarvoDecoderParam.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>
#include <vector>

// A test with its own folder for the video clips it writes.
class VideoClipTest : public ::testing::Test
{
protected:
    // The path of the clip written into the folder; a clip that cannot be written fails the test.
    std::string clip(const std::string &name, const VideoClipSpec &spec);

    TestFolder folder_;
};

// An ffconcat list of the files, for FFmpeg's concatenation reader.
std::string writeConcatList(const std::string &path, const std::vector<std::string> &files);

// An opened input with every packet of one stream read up front.
class OpenedInput
{
public:
    // format: null lets FFmpeg probe; "concat" opens an ffconcat list.
    explicit OpenedInput(const std::string &path, const char *format = nullptr);
    ~OpenedInput();
    OpenedInput(const OpenedInput &) = delete;
    OpenedInput &operator=(const OpenedInput &) = delete;

    bool ok() const { return context_ != nullptr; }
    AVFormatContext *context() const { return context_; }
    int streamOf(AVMediaType type) const;
    AVStream *stream(int index) const { return context_->streams[index]; }
    // The decoder parameters a reader would give for that stream.
    TarvoDecoderParam paramFor(int streamIndex) const;
    // Every packet of the stream in file order.
    std::vector<AVPacket *> packetsOf(int streamIndex);

private:
    AVFormatContext *context_ = nullptr;
    std::vector<AVPacket *> packets_;
};

#endif
