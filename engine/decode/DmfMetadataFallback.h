// Carries the cameras' metadata into an extracted MP4 when the linked FFmpeg's MP4 muxer lacks
// the "use_dmf_metadata_tags" flag of its "movflags" option (stock FFmpeg builds do):
// - a data track that the MP4 muxer has no sample entry for (codec "none", such as the
//   cameras' "pzrx" and "qlrx" tracks) is muxed as a binary timed-metadata track, and its own
//   codec tag is written back over its sample entry's type afterwards (same size, in place);
// - the container metadata, of which the muxer keeps only the iTunes keys, is added afterwards
//   as keyed ("mdta") metadata by MP4MetadataAppender.
// The media data does not move.
#ifndef ENGINE_DECODE_DMF_METADATA_FALLBACK_H
#define ENGINE_DECODE_DMF_METADATA_FALLBACK_H

#include "FFmpegDeleters.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ffmpeg {

class FFmpegMuxer;

class DmfMetadataFallback
{
public:
    // Whether the linked MP4 muxer knows the flag, so that no fallback is needed.
    static bool isFlagSupported();

    DmfMetadataFallback();
    ~DmfMetadataFallback();
    DmfMetadataFallback(const DmfMetadataFallback&) = delete;
    DmfMetadataFallback& operator=(const DmfMetadataFallback&) = delete;

    // FFmpegMuxer::addStream, with the data tracks above added in their muxable form.
    int addStream(FFmpegMuxer& muxer, const AVStream* in, int& outIdx);
    // After the trailer: puts the codec tags back and adds the metadata (minus the file-type
    // keys, which describe the input's own "ftyp"). 0; -1 when the file cannot be read or
    // lacks the tracks; -2 when writing it failed.
    int finish(const std::string& path, const AVDictionary* metadata);

private:
    int restoreCodecTags(const std::string& path) const;
    static int addMetadata(const std::string& path, const AVDictionary* metadata);

    FormatContextPtr scratch_; // owns the muxable copies of the data tracks
    std::vector<std::pair<int, uint32_t>> restoredTags_; // output stream index, codec tag
};

} // namespace ffmpeg

#endif
