// The per-sample tables of one MP4 track ("stbl" and the edit list), expanded to one value
// per sample. Every count read from the file is checked against the bytes that hold it, so
// a damaged table is reported instead of read past its end.
#ifndef ENGINE_DECODE_DEMUX_MP4_SAMPLE_TABLES_H
#define ENGINE_DECODE_DEMUX_MP4_SAMPLE_TABLES_H

#include <cstdint>
#include <vector>

namespace Mlt {
class MP4Box;
} // namespace Mlt

namespace tarvo {

struct MP4SampleTables
{
    // Larger sample counts are refused: 64-byte records for them would not fit in memory.
    static constexpr uint32_t kMaxSamples = 1u << 24;

    std::vector<uint32_t> sizes;
    std::vector<int64_t> positions;
    std::vector<int64_t> decodeTimes;       // track time scale, from 0
    std::vector<int64_t> compositionOffsets; // track time scale
    std::vector<uint8_t> keyframes;          // 1 for sync samples
    // One sdtp byte per sample, or empty when the track has no table of that size.
    std::vector<uint8_t> dependencies;

    // Fills every table from a "stbl" box. False when the tables are missing or contradict
    // each other (sizes without positions, more samples than chunks hold, ...).
    bool read(const Mlt::MP4Box& stbl);

private:
    bool readSizes(const Mlt::MP4Box& stbl);
    bool readPositions(const Mlt::MP4Box& stbl);
    bool readDecodeTimes(const Mlt::MP4Box& stbl);
    void readCompositionOffsets(const Mlt::MP4Box& stbl);
    void readKeyframes(const Mlt::MP4Box& stbl);
    void readDependencies(const Mlt::MP4Box& stbl);
};

// What the edit list does to a track's times (all in the track time scale): presentation
// times start at emptyOffset; media before mediaStart is not shown, nor media at or after
// mediaStart + duration when duration is positive. Only the first edit that shows media
// is honoured, after any leading empty edits.
struct MP4EditShift
{
    int64_t emptyOffset = 0;
    int64_t mediaStart = 0;
    int64_t duration = 0;

    // Reads the "elst" inside an "edts" payload; the default shift without one.
    static MP4EditShift read(const Mlt::MP4Box* edts, uint32_t movieTimeScale, uint32_t trackTimeScale);
};

} // namespace tarvo

#endif
