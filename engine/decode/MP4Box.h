// One box of an MP4/MOV file and, through its children, a box tree.
//
// Container boxes are parsed into children; every other box keeps its payload in memory,
// except "mdat", which keeps only its position and is copied from the stream it was parsed
// from when it is written. Every parsed box holds that stream until the tree is destroyed.
//
// Sizes taken from a file are never trusted: a child must lie inside its parent (the root
// being the whole stream), and nesting is limited, so a damaged file cannot make the reader
// leave its bytes, allocate more than the file holds or recurse without end.
#ifndef ENGINE_DECODE_MP4_BOX_H
#define ENGINE_DECODE_MP4_BOX_H

#include "MP4BoxStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mlt {

class MP4Box
{
public:
    // Deeper boxes are left unparsed; real files nest fewer than ten levels.
    static constexpr int kMaxDepth = 32;

    MP4Box(int depth, int64_t payload_offset, int64_t box_size, int64_t header_size, bool large_size,
           const std::string& type);
    virtual ~MP4Box();
    MP4Box(const MP4Box&) = delete;
    MP4Box& operator=(const MP4Box&) = delete;

    // 0 when the box and everything below it was read completely; -1 when a short read or an
    // impossible size cut it short. What was read is kept either way.
    virtual int Parse(std::shared_ptr<MP4BoxStream> stream);
    // Writes the box at the stream's current position and afterwards leaves the stream at its
    // end, with every size field rewritten to what was written. 0, -2 for a null stream, -1 when
    // a read, write or seek fails or the size no longer fits its header.
    virtual int Serialize(std::shared_ptr<MP4BoxStream> stream);

    // Reads a box header at the stream's position. 0, or -1 for a null stream or a short read.
    // A 32-bit size of 0 ("to the end of the file") is reported as 0; ParseSubBox gives such a
    // box the rest of its parent.
    static int ParseHeader(int* header_size, std::string& type, int64_t* size, bool* large,
                           const std::shared_ptr<MP4BoxStream>& stream);
    // Parses the children that start offset bytes into the payload. 0 when they fill the rest
    // of the payload exactly, -1 when the list was cut short.
    int ParseSubBox(int64_t offset, const std::shared_ptr<MP4BoxStream>& stream);
    // Writes the header at the stream's position and records that position. 0 or -1.
    int SerializeHeader(const std::shared_ptr<MP4BoxStream>& stream);

    // Whether boxes of that type consist of boxes: "root", "moov", "trak", "mdia", "minf",
    // "stbl".
    static bool HasSubBox(const std::string& type);
    // Every type except "mdat".
    static bool IsCopyToMem(const std::string& type);

    int64_t GetBoxSize() const { return box_size_; }
    // Whether the file gave the box a size of 0, so that it runs to the end of its parent.
    bool RunsToEnd() const { return runs_to_end_; }
    // Data written after a box that runs to the end would become part of it: writes the box's
    // real size over the 0 in its header in the stream (the file it was parsed from, or a copy).
    // 0, also for a box of any other kind; -1 when the size does not fit 32 bits or the write
    // fails. The stream's position is kept.
    int WriteSizeOfBoxToEnd(const std::shared_ptr<MP4BoxStream>& stream) const;
    const std::string& GetType() const { return type_; }
    void SetType(const std::string& type) { type_ = type; }
    // The stream position of the payload (0 for a box made in memory), the header size and the
    // depth in the parsed tree.
    int64_t GetPayloadOffset() const { return payload_offset_; }
    int64_t GetHeaderSize() const { return header_size_; }
    bool IsLargeSize() const { return large_size_ != 0; }
    int GetDepth() const { return depth_; }
    const std::vector<std::shared_ptr<MP4Box>>& GetSubBoxes() const { return children_; }
    // The payload kept in memory; empty for containers, "mdat" and boxes made in memory.
    const std::vector<uint8_t>& GetPayload() const { return payload_; }

    // Appends every descendant of that type, depth first in file order; this box is not tested.
    void FindBox(std::vector<std::shared_ptr<MP4Box>>& out, const std::string& type) const;
    void AddSubBox(std::shared_ptr<MP4Box> box);
    // The index of the last direct child of that type, or -1.
    int FindMoovIndex() const;
    int FindMdatIndex() const;

protected:
    // Serializes the children in order, adding their sizes to *size.
    int SerializeSubBoxes(const std::shared_ptr<MP4BoxStream>& stream, int64_t* size);
    // Stores the written size and rewrites the header with it; the stream ends up where it was.
    int FinishSerialize(const std::shared_ptr<MP4BoxStream>& stream, int64_t size);
    // Box size minus header size.
    int64_t PayloadSize() const;

    int64_t payload_offset_;
    int64_t header_position_ = 0;
    int64_t box_size_;
    int64_t header_size_;
    int large_size_;
    std::string type_;
    int depth_;
    bool runs_to_end_ = false;
    std::vector<std::shared_ptr<MP4Box>> children_;
    std::shared_ptr<MP4BoxStream> source_;
    std::vector<uint8_t> payload_;

private:
    int FindLastIndex(const std::string& type) const;
    int ReadPayload(const std::shared_ptr<MP4BoxStream>& stream);
    int CopyMediaData(const std::shared_ptr<MP4BoxStream>& stream, int64_t* size);
};

} // namespace Mlt

#endif
