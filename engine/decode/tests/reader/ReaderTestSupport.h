// What the stream reader tests share: a capture of the decode layer's log lines, an AAC clip
// writer that can open holes and overlaps between packets, and a reader opened on one track.
#ifndef ENGINE_DECODE_TESTS_READER_READER_TEST_SUPPORT_H
#define ENGINE_DECODE_TESTS_READER_READER_TEST_SUPPORT_H

#include "reader/TarvoStreamReader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Collects the lines of tarvo_log_c while alive (also the debug ones) instead of printing them.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void clear();
    int count(const std::string& text) const;
    // The pts of every "[Reader] current frame pts" line, in order.
    std::vector<int64_t> decodedPts() const;

private:
    static void collect(int level, const char* tag, const char* format, va_list args);
    static std::mutex mutex_;
    static std::vector<std::string> lines_;
};

struct AudioClipSpec
{
    // AAC packets of 1024 samples, 48000 Hz stereo, in a 1/48000 MP4 track.
    int packets = 60;
    // From this packet on (counting the encoder's first, priming packet as 0) every packet is
    // moved by shiftSamples: positive opens a hole before it, negative makes it overlap.
    int shiftFrom = -1;
    int shiftSamples = 0;
    // The whole track starts this late.
    int startSamples = 0;
};

// Empty on success, else what went wrong.
std::string writeAudioClip(const std::string& path, const AudioClipSpec& spec);

// Copies the clip at source into target, moving every packet from the first key packet at or
// after decode index `from` later by `shift` seconds: a hole in the timeline, so that frame
// durations differ. Empty on success, else what went wrong.
std::string remuxWithHole(const std::string& source, const std::string& target, int from, TarvoRational shift);

// Opens path, selects its default video or audio track and starts the decoder; failures are
// reported as test failures and give a reader that is not started.
std::unique_ptr<TarvoStreamReader> openReader(const std::string& path, bool audio,
                                              const tarvo::Bundle& config = tarvo::Bundle());

// Exact seconds of a time value.
TarvoRational seconds(int64_t num, int32_t den = 1);

// Whether every sample of an FFmpeg audio frame is zero.
bool isSilent(const std::shared_ptr<TarvoFrameBase>& frame);

#endif
