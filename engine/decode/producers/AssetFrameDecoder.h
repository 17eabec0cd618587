// The "avasset" producer's frame decoder: decodes one video track of a local movie from a start
// position, maps each picture's source time through the clip's composition segments onto the
// output line, and hands the pictures out one at a time in output order. Pictures are turned
// into pixels only when asked (pixels()), so pictures that are skipped cost no conversion.
//
// One thread uses a decoder; cancelSession may come from any other thread and makes a blocked
// read return.
#ifndef ENGINE_DECODE_PRODUCERS_ASSET_FRAME_DECODER_H
#define ENGINE_DECODE_PRODUCERS_ASSET_FRAME_DECODER_H

#include "AssetInput.h"
#include "AssetSampleIndex.h"
#include "FFmpegDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MltPixelBuffer;
class TarvoPixelBufferConverter;

// A source range shown over a target range of the output line; ticks of 1/30000 s.
struct AssetSegment
{
    int64_t sourceStart = 0;
    int64_t sourceDuration = 0;
    int64_t targetStart = 0;
    int64_t targetDuration = 0;
};

struct AssetVideoSample
{
    ffmpeg::FramePtr frame;
    // Output time in seconds.
    double pts = 0;
    // The picture's time in its source, seconds.
    double originalPts = 0;
    // The picture's sample number in presentation order; -1 when unknown.
    int sampleIndex = -1;
};

class AssetFrameDecoder
{
public:
    static constexpr int64_t kTicksPerSecond = 30000;

    // videoIndex counts the file's video streams. Segments empty: source time is output time.
    AssetFrameDecoder(std::string path, int videoIndex, std::shared_ptr<AssetSampleIndex> index,
                      std::vector<AssetSegment> segments);
    ~AssetFrameDecoder();
    AssetFrameDecoder(const AssetFrameDecoder&) = delete;
    AssetFrameDecoder& operator=(const AssetFrameDecoder&) = delete;

    // Where a source time (ticks) lands on the output line; false when no segment shows it.
    static bool mapToOutput(const std::vector<AssetSegment>& segments, int64_t source, int64_t* output);
    // The source time (ticks) shown at an output time; the nearest segment's edge outside them.
    static int64_t mapToSource(const std::vector<AssetSegment>& segments, int64_t output);

    void setMaxWidth(int width) { maxWidth_ = width; }
    void setPixelType(uint32_t type) { pixelType_ = type; }
    // Output ticks.
    void setTimeRange(int64_t start, int64_t duration);
    void setExpectTime(int64_t ticks) { expectTime_ = ticks; }
    void setExpectColorspace(int word) { expectColorspace_ = word; }
    void setKeepOriginalColorspace(bool keep) { keepOriginalColorspace_ = keep; }
    void setExplicitTarget(bool target) { explicitTarget_ = target; }

    // Opens the file and seeks to the key frame before the range's start. 0 or an FFmpeg code
    // (also kept as status()).
    int startSession();
    void stopSession();
    // Any thread: a blocked read returns and the decoder reports itself cancelled.
    void cancelSession();
    bool cancelled() const { return cancelled_; }
    // Non-zero after a failure.
    int status() const { return status_; }

    // The next picture in output order; null at the end of the range, on failure or cancel.
    std::unique_ptr<AssetVideoSample> copyNextSample();
    // The picture scaled to the decode size in the pixel type; null when it cannot be made.
    std::shared_ptr<MltPixelBuffer> pixels(const AssetVideoSample& sample);

    int decodingIndex() const { return decodingIndex_; }
    const AssetSampleIndex* sampleContext() const { return index_.get(); }
    // The packed colour-space word of the pictures handed out.
    int outputColorspace() const;
    // The sample shown after an output time (ticks): its number and output time in seconds.
    bool nextSampleInfo(int64_t ticks, int* number, double* seconds) const;

private:
    int fail(int code);
    int readAndSend();
    std::unique_ptr<AssetVideoSample> receive();

    const std::string path_;
    const int videoIndex_;
    std::shared_ptr<AssetSampleIndex> index_;
    const std::vector<AssetSegment> segments_;
    int maxWidth_ = 0;
    uint32_t pixelType_ = 0;
    int64_t start_ = 0;
    int64_t duration_ = 0;
    int64_t expectTime_ = 0;
    int expectColorspace_ = 0x010101;
    bool keepOriginalColorspace_ = false;
    bool explicitTarget_ = false;

    AssetInput input_;
    AVStream* stream_ = nullptr;
    ffmpeg::FFmpegDecoder decoder_;
    ffmpeg::PacketPtr packet_;
    std::unique_ptr<TarvoPixelBufferConverter> converter_;
    bool draining_ = false;
    bool ended_ = false;
    std::atomic<bool> cancelled_{false};
    int status_ = 0;
    int decodingIndex_ = 0;
};

#endif
