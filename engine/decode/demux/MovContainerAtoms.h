// The cameras' own atoms of an MP4/MOV file, which FFmpeg does not export: "dbpm", "dbcm",
// "dbpa" and "gpid" (kept as lower-case hexadecimal text of their payload bytes), "fsid" (text),
// and the segmentation mask "rmsk" (raw payload). They are looked for in the "udta" boxes of
// the movie and of each track; a track's mask is its own "rmsk", else the movie's.
#ifndef ENGINE_DECODE_DEMUX_MOV_CONTAINER_ATOMS_H
#define ENGINE_DECODE_DEMUX_MOV_CONTAINER_ATOMS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mlt {
class MP4Box;
class MP4BoxStream;
} // namespace Mlt

class MovContainerAtoms
{
public:
    // Reads the "moov" box of the stream; an empty set when there is none.
    static std::shared_ptr<MovContainerAtoms> read(const std::shared_ptr<Mlt::MP4BoxStream>& stream);

    // The container values by atom name, in the form FFmpeg's metadata would carry them.
    const std::map<std::string, std::string>& values() const { return values_; }
    // Whether any track or the movie has a mask atom.
    bool hasMask() const { return !movieMask_.empty() || !trackMasks_.empty(); }
    // The mask payload of the track with that "tkhd" ID (the movie's when it has none), empty
    // when neither has one.
    const std::vector<uint8_t>& maskForTrack(uint32_t trackId) const;

private:
    void readUserData(const std::vector<uint8_t>& payload, uint32_t trackId, bool movieLevel);
    void readTrack(const Mlt::MP4Box& trak);

    std::map<std::string, std::string> values_;
    std::vector<uint8_t> movieMask_;
    std::map<uint32_t, std::vector<uint8_t>> trackMasks_;
};

#endif
