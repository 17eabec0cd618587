// Searches by presentation time over one track's sample index (records in decode order), as
// the "avasset" producer needs them to decide between decoding through and seeking, and to
// answer which sample shows at a position.
#ifndef ENGINE_DECODE_PRODUCERS_ASSET_SAMPLE_INDEX_H
#define ENGINE_DECODE_PRODUCERS_ASSET_SAMPLE_INDEX_H

#include "demux/MOVEntryContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVStream;

namespace tarvo {
class MOVSampleIndexReader;
}

class AssetSampleIndex
{
public:
    // The sample index of one stream of the file at path that reader has opened; null when the
    // stream has none.
    static std::shared_ptr<tarvo::MOVEntryContext> entryFor(const tarvo::MOVSampleIndexReader& reader,
                                                            const AVStream* stream, const std::string& path);
    // The index of the file's videoIndex-th video track; null when it has none.
    static std::shared_ptr<AssetSampleIndex> forVideoTrack(const std::string& path, int videoIndex);

    explicit AssetSampleIndex(std::shared_ptr<const tarvo::MOVEntryContext> entry);

    const tarvo::MOVEntryContext* entry() const { return entry_.get(); }
    int count() const { return int(byPts_.size()); }

    // Index (decode order) of the last sample presented at or before pts (in the context's
    // presentation time scale), clamped to the samples; -1 without samples.
    int lastAtOrBefore(int64_t pts) const;
    // Index of the first sample presented at or after pts; -1 when there is none, with *stop the
    // presentation rank at which the search ended.
    int firstAtOrAfter(int64_t pts, int* stop) const;
    // The first sample presented after pts; -1 when there is none.
    int firstAfter(int64_t pts) const;
    // The number of a sample (decode-order index) in presentation order: the sample numbers
    // handed out to callers count pictures as they are shown. -1 for an index outside.
    int presentationNumber(int index) const;
    // Index of the sample stored at that file position; -1 when none is.
    int atPosition(int64_t position) const;

    // Forward distance in samples from decodingIndex to the sample shown at pts, and that
    // sample's distance to its key frame.
    void offset(int64_t pts, int decodingIndex, int* distance, int* keyDistance) const;

private:
    std::shared_ptr<const tarvo::MOVEntryContext> entry_;
    std::vector<std::pair<int64_t, int>> byPts_;      // presentation time, record index
    std::vector<std::pair<int64_t, int>> byPosition_; // file position, record index
    std::vector<int> rank_;                            // record index -> presentation number
};

#endif
