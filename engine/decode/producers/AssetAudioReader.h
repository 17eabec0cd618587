// The "avasset" producer's audio reader: plays one audio track of a local movie through a
// composition (source ranges one after the other, each with the speed at which it is to be
// heard) and hands out 48 kHz stereo signed 16-bit interleaved bytes, each block with the
// speed of its range and its source time.
//
// A read that stays blocked is ended by markFinished (any thread), which interrupts the input;
// a watchdog does that for every read that takes longer than a second.
#ifndef ENGINE_DECODE_PRODUCERS_ASSET_AUDIO_READER_H
#define ENGINE_DECODE_PRODUCERS_ASSET_AUDIO_READER_H

#include "AssetInput.h"
#include "FFmpegDecoder.h"
#include "FFmpegResampler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Ticks of 1/30000 s.
struct AssetAudioRange
{
    int64_t start = 0;
    int64_t duration = 0;
    // The speed the range is heard at: duration / its length on the output line.
    double speed = 1.0;
};

struct AssetAudioBlock
{
    std::vector<uint8_t> bytes;
    double speed = 1.0;
    // Source time of the first sample, ticks.
    int64_t sourceTime = 0;
};

class AssetAudioReader
{
public:
    static constexpr int kFrequency = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerSample = 2;

    AssetAudioReader(std::string path, int audioIndex, std::vector<AssetAudioRange> composition);
    ~AssetAudioReader();
    AssetAudioReader(const AssetAudioReader&) = delete;
    AssetAudioReader& operator=(const AssetAudioReader&) = delete;

    // 0 or an FFmpeg code.
    int open();
    // The next block; false when the composition has ended, failed or was marked finished.
    bool read(AssetAudioBlock& block);
    // Any thread: the read in progress (and every later one) returns false.
    void markFinished();
    bool finished() const { return finished_; }

private:
    bool startRange();
    bool decodeSome(AssetAudioBlock& block);
    bool convert(AVFrame* frame, AssetAudioBlock& block);
    void watch();
    void arm();
    void disarm();

    const std::string path_;
    const int audioIndex_;
    const std::vector<AssetAudioRange> composition_;
    size_t range_ = 0;
    // Sample frames of 48 kHz output left in the current range, and the time reached.
    int64_t rangeStartSample_ = 0;
    int64_t rangeEndSample_ = 0;
    bool rangeOpen_ = false;
    bool begun_ = false;
    bool draining_ = false;

    AssetInput input_;
    AVStream* stream_ = nullptr;
    ffmpeg::PacketPtr packet_;
    std::unique_ptr<ffmpeg::FFmpegDecoder> decoder_;
    std::unique_ptr<ffmpeg::FFmpegResampler> resampler_;
    std::atomic<bool> finished_{false};

    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool pending_ = false;
    bool stopping_ = false;
    uint64_t readNumber_ = 0;
    std::thread watchdog_;
};

#endif
