// A copy of one track's sample index with the time scales needed to read it.
//
// The demuxer builds one for its selected video stream and one per timed-metadata stream
// and shares them (read-only) with the stream reader and the producers; a context owns
// its records, so it stays valid after the demuxer that made it is gone.
#ifndef ENGINE_DECODE_DEMUX_MOV_ENTRY_CONTEXT_H
#define ENGINE_DECODE_DEMUX_MOV_ENTRY_CONTEXT_H

#include "SampleIndexRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

struct MOVTimeBase
{
    int32_t num = 0;
    int32_t den = 1;
};

class MOVEntryContext
{
public:
    // The FFmpeg codec ID of the stream.
    uint32_t codecId = 0;
    // The track's time scale (ticks per second of the sample tables).
    int timeScale = 0;
    // Ticks per second of the records' presentation times.
    int ptsTimeScale = 0;
    // Always equal to records.size(); kept as a field because callers read it as the count.
    int sampleCount = 0;
    // The stream time base of the records' index timestamps.
    MOVTimeBase timeBase;
    std::vector<SampleIndexRecord> records;
    std::string fileId;
    // The records' top bytes hold the sdtp dependency byte of their sample.
    bool hasDependencyFlags = false;
    bool hasSphericalData = false;

    // count zero-initialised records; sampleCount follows.
    void resize(int count);
    // Frees the file ID and the records and sets the count to 0.
    void clear();
    // Null for an index outside the records.
    const SampleIndexRecord* record(int index) const;
};

} // namespace tarvo

#endif
