// The files of a concatenated input ("fileConcat:" list) as the concatenation reader sees
// them: each file's streams, durations and start within the list, and the combined sample
// index of a stream (every file's records appended, shifted by the file's start). FFmpeg's own
// concatenation reader knows none of this, so it is read here from the listed files.
#ifndef ENGINE_DECODE_DEMUX_CONCAT_SOURCES_H
#define ENGINE_DECODE_DEMUX_CONCAT_SOURCES_H

#include "MOVEntryContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVDictionary;

class ConcatSources
{
public:
    struct StreamInfo
    {
        int id = 0;                // the "tkhd" track ID
        int64_t duration = 0;      // in the stream time base
        int timeBaseNum = 0;
        int timeBaseDen = 1;
        int64_t frameCount = 0;
        std::vector<uint8_t> configuration; // the codec's extra data (avcC, hvcC, ...)
    };
    struct File
    {
        std::string path;
        int64_t durationUs = 0; // the container duration
        int64_t startUs = 0;    // sum of the durations of the files before it
        int64_t startTimeUs = 0; // the file's own first presentation time
        std::vector<StreamInfo> streams;
    };

    ~ConcatSources();

    // Opens each listed file's header; null when the list is invalid, a file cannot be read or
    // a file has another number of streams than the first.
    static std::shared_ptr<ConcatSources> open(const std::string& listText);

    const std::vector<File>& files() const { return files_; }
    // The first file's container metadata.
    const AVDictionary* firstMetadata() const { return firstMetadata_; }
    int64_t totalDurationUs() const;
    // Sum of the files' durations of stream index, in the first file's time base.
    int64_t streamDuration(int index) const;
    int64_t streamFrameCount(int index) const;
    // Whether the files' codec configurations of stream index differ.
    bool configurationsDiffer(int index) const;
    // The combined index of stream index; 0 or -1 (out is then cleared of records).
    int buildEntryContext(int index, tarvo::MOVEntryContext& out) const;

private:
    ConcatSources() = default;

    std::vector<File> files_;
    AVDictionary* firstMetadata_ = nullptr;
};

#endif
