// Builds tracks' sample indexes (MOVEntryContext) from the sample tables of an MP4/MOV file.
//
// The box tree is read once by open(); build() then walks one track's stts, ctts, stss,
// stsz/stz2, stsc, stco/co64, sdtp and edit list. Times follow the container reader's
// convention: index timestamps are decode times in the track time scale shifted by the
// edit list, so that the first presented sample of a plain edit has presentation time 0;
// samples presented before the edit's media start (or after its end) are flagged discarded.
#ifndef ENGINE_DECODE_DEMUX_MOV_SAMPLE_INDEX_READER_H
#define ENGINE_DECODE_DEMUX_MOV_SAMPLE_INDEX_READER_H

#include "MOVEntryContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mlt {
class MP4Box;
class MP4BoxStream;
} // namespace Mlt

namespace tarvo {

class MOVSampleIndexReader
{
public:
    MOVSampleIndexReader();
    ~MOVSampleIndexReader();
    MOVSampleIndexReader(const MOVSampleIndexReader&) = delete;
    MOVSampleIndexReader& operator=(const MOVSampleIndexReader&) = delete;

    // 0 when the stream holds a "moov" box; -1 otherwise (null stream, not an MP4 file).
    int open(const std::shared_ptr<Mlt::MP4BoxStream>& stream);
    int open(const std::string& path);

    // The "tkhd" track IDs in file order; FFmpeg's MP4 reader uses them as stream IDs.
    std::vector<uint32_t> trackIds() const;

    // Fills records, sampleCount, timeScale, ptsTimeScale (the track time scale),
    // timeBase (1 / track time scale) and hasDependencyFlags of out; the other fields are
    // left as they are. 0; -1 for an unknown track, a track without samples or sample
    // tables that contradict each other (out is then cleared of records).
    int build(uint32_t trackId, MOVEntryContext& out) const;

private:
    std::shared_ptr<Mlt::MP4Box> findTrack(uint32_t trackId) const;

    std::shared_ptr<Mlt::MP4Box> root_;
    uint32_t movieTimeScale_ = 0;
};

} // namespace tarvo

#endif
