#include "MP4Box.h"

#include "MP4BoxHVC1.h"
#include "MP4BoxSTSD.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace Mlt {

namespace {

constexpr std::array<const char*, 6> kContainerTypes = {"root", "moov", "trak", "mdia", "minf", "stbl"};
constexpr int64_t kCopyPieceSize = 1024;
constexpr int kPlainHeaderSize = 8;
constexpr int kLargeHeaderSize = 16;

std::shared_ptr<MP4Box> CreateSubBox(int depth, int64_t payload_offset, int64_t size, int header_size, bool large,
                                     const std::string& type)
{
    if (type == "stsd")
        return std::make_shared<MP4BoxSTSD>(depth, payload_offset, size, header_size, large);
    if (type == "hvc1")
        return std::make_shared<MP4BoxHVC1>(depth, payload_offset, size, header_size, large);
    return std::make_shared<MP4Box>(depth, payload_offset, size, header_size, large, type);
}

} // namespace

MP4Box::MP4Box(int depth, int64_t payload_offset, int64_t box_size, int64_t header_size, bool large_size,
               const std::string& type)
    : payload_offset_(payload_offset), box_size_(box_size), header_size_(header_size), large_size_(large_size ? 1 : 0),
      type_(type), depth_(depth)
{
}

MP4Box::~MP4Box() = default;

int64_t MP4Box::PayloadSize() const
{
    return box_size_ - header_size_;
}

bool MP4Box::HasSubBox(const std::string& type)
{
    return std::any_of(kContainerTypes.begin(), kContainerTypes.end(),
                       [&](const char* container) { return type == container; });
}

bool MP4Box::IsCopyToMem(const std::string& type)
{
    return type != "mdat";
}

int MP4Box::Parse(std::shared_ptr<MP4BoxStream> stream)
{
    source_ = stream;
    if (HasSubBox(type_))
        return ParseSubBox(0, stream);
    if (IsCopyToMem(type_))
        return ReadPayload(stream);
    return 0;
}

int MP4Box::ReadPayload(const std::shared_ptr<MP4BoxStream>& stream)
{
    payload_.clear();
    if (!stream)
        return -1;
    const int64_t length = PayloadSize();
    if (length <= 0)
        return 0;
    // The parent has checked that the payload lies inside the stream, so the allocation is
    // bounded by the file's size.
    payload_.resize(static_cast<size_t>(length));
    bool complete = stream->OnSeek(payload_offset_) == 0 && stream->ReadAll(payload_.data(), length);
    stream->OnSeek(payload_offset_);
    return complete ? 0 : -1;
}

int MP4Box::ParseHeader(int* header_size, std::string& type, int64_t* size, bool* large,
                        const std::shared_ptr<MP4BoxStream>& stream)
{
    if (!stream)
        return -1;
    uint32_t size32 = 0;
    uint32_t code = 0;
    if (stream->ReadBigEndianUint32(&size32) != 4 || stream->ReadUint32(&code) != 4)
        return -1;
    char chars[4];
    std::memcpy(chars, &code, sizeof chars);
    type.assign(chars, sizeof chars);
    if (size32 == 1) {
        uint64_t size64 = 0;
        if (stream->ReadBigEndianUint64(&size64) != 8)
            return -1;
        *header_size = kLargeHeaderSize;
        *large = true;
        *size = static_cast<int64_t>(size64);
        return 0;
    }
    *header_size = kPlainHeaderSize;
    *large = false;
    *size = size32;
    return 0;
}

int MP4Box::ParseSubBox(int64_t offset, const std::shared_ptr<MP4BoxStream>& stream)
{
    if (!stream)
        return -1;
    const int64_t start = payload_offset_ + offset;
    const int64_t available = PayloadSize() - offset;
    if (available == 0)
        return 0;
    if (available < 0 || depth_ >= kMaxDepth || stream->OnSeek(start) != 0)
        return -1;
    int result = 0;
    int64_t consumed = 0;
    while (consumed < available) {
        int header_size = 0;
        std::string type;
        int64_t size = 0;
        bool large = false;
        if (ParseHeader(&header_size, type, &size, &large, stream) != 0)
            return -1;
        const bool to_end = size == 0 && !large;
        if (to_end)
            size = available - consumed;
        // Also rejects sizes that wrapped negative.
        if (size < header_size || size > available - consumed)
            return -1;
        auto child = CreateSubBox(depth_ + 1, start + consumed + header_size, size, header_size, large, type);
        child->runs_to_end_ = to_end;
        if (child->Parse(stream) != 0)
            result = -1;
        children_.push_back(std::move(child));
        consumed += size;
        if (stream->OnSeek(start + consumed) != 0)
            return -1;
    }
    return result;
}

int MP4Box::WriteSizeOfBoxToEnd(const std::shared_ptr<MP4BoxStream>& stream) const
{
    if (!runs_to_end_)
        return 0;
    if (!stream || box_size_ > static_cast<int64_t>(UINT32_MAX))
        return -1;
    const int64_t position = stream->OnTell();
    const bool written = position >= 0 && stream->OnSeek(payload_offset_ - header_size_) == 0 &&
                         stream->WriteBigEndian(static_cast<uint32_t>(box_size_)) == 4;
    return stream->OnSeek(position) == 0 && written ? 0 : -1;
}

int MP4Box::SerializeHeader(const std::shared_ptr<MP4BoxStream>& stream)
{
    if (!stream)
        return -1;
    if (header_size_ == 0)
        return 0;
    if (type_.size() != 4)
        return -1;
    header_position_ = stream->OnTell();
    if (header_position_ < 0)
        return -1;
    const uint32_t size32 = large_size_ ? 1u : static_cast<uint32_t>(box_size_);
    bool written = stream->WriteBigEndian(size32) == 4 &&
                   stream->WriteAll(reinterpret_cast<const uint8_t*>(type_.data()), 4);
    if (written && large_size_)
        written = stream->WriteBigEndian(static_cast<uint64_t>(box_size_)) == 8;
    return written ? 0 : -1;
}

int MP4Box::Serialize(std::shared_ptr<MP4BoxStream> stream)
{
    if (!stream)
        return -2;
    if (SerializeHeader(stream) != 0)
        return -1;
    int64_t size = header_size_;
    int result = 0;
    if (HasSubBox(type_)) {
        result = SerializeSubBoxes(stream, &size);
    } else if (IsCopyToMem(type_)) {
        result = stream->WriteAll(payload_.data(), static_cast<int64_t>(payload_.size())) ? 0 : -1;
        size += static_cast<int64_t>(payload_.size());
    } else {
        result = CopyMediaData(stream, &size);
    }
    if (result != 0)
        return -1;
    printf("%s %lld, %lld\n", type_.c_str(), static_cast<long long>(size), static_cast<long long>(box_size_));
    return FinishSerialize(stream, size);
}

int MP4Box::SerializeSubBoxes(const std::shared_ptr<MP4BoxStream>& stream, int64_t* size)
{
    for (const auto& child : children_) {
        if (child->Serialize(stream) != 0)
            return -1;
        *size += child->GetBoxSize();
    }
    return 0;
}

int MP4Box::CopyMediaData(const std::shared_ptr<MP4BoxStream>& stream, int64_t* size)
{
    int64_t remaining = PayloadSize();
    if (remaining <= 0)
        return 0;
    if (!source_ || source_->OnSeek(payload_offset_) != 0)
        return -1;
    uint8_t piece[kCopyPieceSize];
    while (remaining > 0) {
        int wanted = static_cast<int>(std::min(remaining, kCopyPieceSize));
        int read = source_->OnRead(piece, wanted);
        if (read <= 0 || !stream->WriteAll(piece, read))
            return -1;
        *size += read;
        remaining -= read;
    }
    return 0;
}

int MP4Box::FinishSerialize(const std::shared_ptr<MP4BoxStream>& stream, int64_t size)
{
    // A box grown past 4 GiB cannot get a 64-bit size any more: its header is already written.
    if (!large_size_ && size > static_cast<int64_t>(UINT32_MAX))
        return -1;
    box_size_ = size;
    if (header_size_ == 0)
        return 0;
    const int64_t end = stream->OnTell();
    if (end < 0 || stream->OnSeek(header_position_) != 0 || SerializeHeader(stream) != 0)
        return -1;
    return stream->OnSeek(end);
}

void MP4Box::FindBox(std::vector<std::shared_ptr<MP4Box>>& out, const std::string& type) const
{
    for (const auto& child : children_) {
        if (child->GetType() == type)
            out.push_back(child);
        child->FindBox(out, type);
    }
}

void MP4Box::AddSubBox(std::shared_ptr<MP4Box> box)
{
    if (box)
        children_.push_back(std::move(box));
}

int MP4Box::FindLastIndex(const std::string& type) const
{
    for (size_t i = children_.size(); i > 0; --i) {
        if (children_[i - 1]->GetType() == type)
            return static_cast<int>(i - 1);
    }
    return -1;
}

int MP4Box::FindMoovIndex() const
{
    return FindLastIndex("moov");
}

int MP4Box::FindMdatIndex() const
{
    return FindLastIndex("mdat");
}

} // namespace Mlt
