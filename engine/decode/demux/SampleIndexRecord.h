// One sample of a track's sample index: 64 bytes, one per sample, in decode order.
//
// The layout is fixed because the records are handed around as flat copies (entry
// contexts are shared between the demuxer, the producers and their metadata lookups):
//   bytes  0-7   file position in the low 44 bits; the top byte holds the sample's MP4
//                dependency byte (sdtp) when the owning context says it carries one
//   bytes  8-15  index timestamp in the stream time base (decode time)
//   bytes 16-19  flags in bits 0-1 (bit 0 keyframe, bit 1 discarded by the edit list),
//                sample size in bytes in bits 2-31
//   bytes 20-23  distance in samples to the previous keyframe
//   bytes 24-31  decode time in the track's time scale, before any edit-list shift
//   bytes 32-39  presentation time in the context's presentation time scale
//   bytes 40-47  decode time in the presentation time scale
//   bytes 48-51  sample number in decode order
//   bytes 52-59  unused, zero
//   bytes 60-63  sample number in presentation order
#ifndef ENGINE_DECODE_DEMUX_SAMPLE_INDEX_RECORD_H
#define ENGINE_DECODE_DEMUX_SAMPLE_INDEX_RECORD_H

#include <cstdint>

namespace tarvo {

struct SampleIndexRecord
{
    static constexpr uint64_t kPositionMask = (uint64_t(1) << 44) - 1;
    static constexpr uint32_t kFlagKeyframe = 0x1;
    static constexpr uint32_t kFlagDiscard = 0x2;
    static constexpr uint32_t kMaxSize = (uint32_t(1) << 30) - 1;
    // The sdtp value sample_is_depended_on == 2: no other sample refers to this one.
    static constexpr unsigned kIsDependedOnNo = 2;

    uint64_t positionAndDependency = 0;
    int64_t timestamp = 0;
    uint32_t flagsAndSize = 0;
    int32_t minDistance = 0;
    int64_t trackTime = 0;
    int64_t pts = 0;
    int64_t dtsInPtsScale = 0;
    int32_t sampleNumber = 0;
    uint8_t reserved[8] = {};
    int32_t presentationNumber = 0;

    int64_t position() const { return int64_t(positionAndDependency & kPositionMask); }
    uint8_t dependencyByte() const { return uint8_t(positionAndDependency >> 56); }
    uint32_t flags() const { return flagsAndSize & 0x3u; }
    uint32_t size() const { return flagsAndSize >> 2; }
    bool isKeyframe() const { return (flagsAndSize & kFlagKeyframe) != 0; }
    bool isDiscarded() const { return (flagsAndSize & kFlagDiscard) != 0; }
    // Meaningful only when the owning context has dependency flags.
    bool isDisposable() const
    {
        return ((positionAndDependency >> 58) & 0x3u) == kIsDependedOnNo;
    }

    // Positions beyond 44 bits are cut to 44 bits: no MP4 file is 16 TiB large.
    void setPosition(int64_t position)
    {
        positionAndDependency = (positionAndDependency & ~kPositionMask) | (uint64_t(position) & kPositionMask);
    }
    void setDependencyByte(uint8_t value)
    {
        positionAndDependency = (positionAndDependency & kPositionMask) | (uint64_t(value) << 56);
    }
    // Sizes above 2^30 - 1 are held at that limit rather than wrapping into the flags.
    void setFlagsAndSize(uint32_t flagBits, uint32_t sampleSize)
    {
        flagsAndSize = ((sampleSize > kMaxSize ? kMaxSize : sampleSize) << 2) | (flagBits & 0x3u);
    }
};

static_assert(sizeof(SampleIndexRecord) == 64, "sample index records are 64 bytes");

} // namespace tarvo

#endif
