#include "MP4MetadataAppender.h"

#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4BoxPayload.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

namespace Mlt {

namespace {

constexpr int kBoxHeaderSize = 8;
constexpr int kLargeBoxHeaderSize = 16;
// Everything of a track header after its duration (reserved, layer, alternate group, volume,
// matrix, width, height) has the same 60 bytes in both versions.
constexpr size_t kTkhdTailSize = 60;
// The language and quality fields end a media header in both versions.
constexpr size_t kMdhdTailSize = 4;
constexpr size_t kMvhdMinSize = 100;
constexpr uint32_t kMaxUint32 = std::numeric_limits<uint32_t>::max();
constexpr std::array<std::string_view, 3> kFileTypeKeys = {"major_brand", "minor_version", "compatible_brands"};

// Big-endian payload bytes.
class ByteWriter
{
public:
    ByteWriter& U8(uint8_t value)
    {
        bytes_.push_back(value);
        return *this;
    }
    ByteWriter& U16(uint16_t value) { return Number(value, 2); }
    ByteWriter& U32(uint32_t value) { return Number(value, 4); }
    ByteWriter& U64(uint64_t value) { return Number(value, 8); }
    ByteWriter& Text(const std::string& text)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& Bytes(const std::vector<uint8_t>& bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A whole box: header and payload.
    ByteWriter& Box(const std::string& type, const std::vector<uint8_t>& payload)
    {
        U32(static_cast<uint32_t>(kBoxHeaderSize + payload.size()));
        return Text(type).Bytes(payload);
    }
    // Version and flags of a full box.
    ByteWriter& Full(uint8_t version, uint32_t flags) { return U8(version).Number(flags, 3); }
    std::vector<uint8_t>& Get() { return bytes_; }

private:
    ByteWriter& Number(uint64_t value, int count)
    {
        for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
            bytes_.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }

    std::vector<uint8_t> bytes_;
};

uint64_t ReadNumber(const std::vector<uint8_t>& bytes, size_t offset, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[offset + static_cast<size_t>(i)];
    return value;
}

void WriteNumber(std::vector<uint8_t>& bytes, size_t offset, int count, uint64_t value)
{
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value);
}

std::shared_ptr<MP4Box> Child(const MP4Box& parent, const std::string& type)
{
    for (const auto& child : parent.GetSubBoxes()) {
        if (child->GetType() == type)
            return child;
    }
    return nullptr;
}

std::shared_ptr<MP4Box> Container(const std::string& type)
{
    return std::make_shared<MP4Box>(0, 0, 0, kBoxHeaderSize, false, type);
}

std::shared_ptr<MP4Box> Leaf(const std::string& type, ByteWriter& payload)
{
    return std::make_shared<MP4BoxPayload>(type, std::move(payload.Get()));
}

// The track ID of a track header, 0 when it is too short to hold one.
uint32_t TrackId(const MP4Box& tkhd)
{
    const std::vector<uint8_t>& payload = tkhd.GetPayload();
    const size_t offset = !payload.empty() && payload[0] == 1 ? 20 : 12;
    return payload.size() >= offset + 4 ? static_cast<uint32_t>(ReadNumber(payload, offset, 4)) : 0;
}

// value from one timescale to another, rounded to nearest.
int64_t Rescale(int64_t value, uint32_t from, uint32_t to)
{
    const __int128 scaled = (static_cast<__int128>(value) * to + from / 2) / from;
    return static_cast<int64_t>(std::min<__int128>(scaled, std::numeric_limits<int64_t>::max()));
}

bool Fits32(int64_t value)
{
    return value >= 0 && value <= static_cast<int64_t>(kMaxUint32);
}

} // namespace

struct MP4MetadataAppender::Track
{
    uint32_t timescale = 0;
    uint32_t tkhd_flags = 0;
    std::vector<uint8_t> tkhd_tail;
    std::vector<uint8_t> mdhd_tail;
    std::shared_ptr<MP4Box> hdlr;
    // The media information boxes other than the sample table, in their order; the sample table
    // goes where it was.
    std::vector<std::shared_ptr<MP4Box>> minf_before_stbl;
    std::vector<std::shared_ptr<MP4Box>> minf_after_stbl;
    std::shared_ptr<MP4Box> stsd;

    std::vector<uint32_t> sizes;
    std::vector<uint64_t> offsets;
    // Run-length decode deltas of every sample but the last (whose duration is not known yet).
    std::vector<std::pair<uint32_t, uint32_t>> deltas;
    int64_t first_time = 0;
    int64_t last_time = 0;
    int64_t last_duration = 0;

    void AddDelta(uint32_t delta)
    {
        if (!deltas.empty() && deltas.back().second == delta)
            ++deltas.back().first;
        else
            deltas.emplace_back(1, delta);
    }

    // The last sample lasts what it says, else as long as the one before.
    uint32_t LastDelta() const
    {
        if (last_duration > 0)
            return static_cast<uint32_t>(std::min<int64_t>(last_duration, kMaxUint32));
        return deltas.empty() ? 1 : deltas.back().second;
    }

    int64_t MediaDuration() const
    {
        if (sizes.empty())
            return 0;
        int64_t total = LastDelta();
        for (const auto& [count, delta] : deltas)
            total += static_cast<int64_t>(count) * delta;
        return total;
    }
};

MP4MetadataAppender::MP4MetadataAppender(std::string path) : path_(std::move(path))
{
}

MP4MetadataAppender::~MP4MetadataAppender() = default;

std::shared_ptr<MP4Box> MP4MetadataAppender::FindTrack(const MP4Box& root, uint32_t track_id)
{
    std::vector<std::shared_ptr<MP4Box>> traks;
    root.FindBox(traks, "trak");
    for (const auto& trak : traks) {
        auto tkhd = Child(*trak, "tkhd");
        if (tkhd && TrackId(*tkhd) == track_id)
            return trak;
    }
    return nullptr;
}

int MP4MetadataAppender::Open()
{
    auto in = std::make_shared<MP4BoxFileStream>(path_, MP4BoxFileStream::kReadMode);
    root_ = std::make_unique<MP4BoxFile>();
    // The rewritten moov must describe everything the old one did.
    if (root_->Parse(in) != 0)
        return -1;
    const int moov_index = root_->FindMoovIndex();
    if (moov_index < 0)
        return -1;
    moov_ = root_->GetSubBoxes()[static_cast<size_t>(moov_index)];
    auto mvhd = Child(*moov_, "mvhd");
    if (!mvhd || mvhd->GetPayload().size() < kMvhdMinSize)
        return -1;
    const std::vector<uint8_t>& fields = mvhd->GetPayload();
    movie_timescale_ = static_cast<uint32_t>(ReadNumber(fields, fields[0] == 1 ? 20 : 12, 4));
    if (movie_timescale_ == 0)
        return -1;

    const int64_t file_size = in->GetSize();
    moov_start_ = moov_->GetPayloadOffset() - moov_->GetHeaderSize();
    moov_last_ = static_cast<size_t>(moov_index) + 1 == root_->GetSubBoxes().size();
    write_start_ = moov_last_ ? moov_start_ : file_size;
    out_ = std::make_shared<MP4BoxFileStream>(path_, MP4BoxFileStream::kReadWriteMode);
    if (out_->GetSize() != file_size)
        return -1;
    // What is appended must not become part of a last box that runs to the end of the file.
    return moov_last_ ? 0 : root_->GetSubBoxes().back()->WriteSizeOfBoxToEnd(out_);
}

int MP4MetadataAppender::AddTrack(const MP4Box& source_trak, uint32_t timescale)
{
    auto tkhd = Child(source_trak, "tkhd");
    auto mdia = Child(source_trak, "mdia");
    auto mdhd = mdia ? Child(*mdia, "mdhd") : nullptr;
    auto hdlr = mdia ? Child(*mdia, "hdlr") : nullptr;
    auto minf = mdia ? Child(*mdia, "minf") : nullptr;
    auto stbl = minf ? Child(*minf, "stbl") : nullptr;
    auto stsd = stbl ? Child(*stbl, "stsd") : nullptr;
    if (!moov_ || timescale == 0 || !tkhd || !mdhd || !hdlr || !stsd || tkhd->GetPayload().size() < kTkhdTailSize + 4 ||
        mdhd->GetPayload().size() < kMdhdTailSize + 4)
        return -1;

    auto track = std::make_unique<Track>();
    track->timescale = timescale;
    const std::vector<uint8_t>& tkhd_fields = tkhd->GetPayload();
    track->tkhd_flags = static_cast<uint32_t>(ReadNumber(tkhd_fields, 1, 3));
    track->tkhd_tail.assign(tkhd_fields.end() - kTkhdTailSize, tkhd_fields.end());
    track->mdhd_tail.assign(mdhd->GetPayload().end() - kMdhdTailSize, mdhd->GetPayload().end());
    track->hdlr = hdlr;
    bool after = false;
    for (const auto& child : minf->GetSubBoxes()) {
        if (child == stbl)
            after = true;
        else
            (after ? track->minf_after_stbl : track->minf_before_stbl).push_back(child);
    }
    track->stsd = stsd;
    tracks_.push_back(std::move(track));
    return static_cast<int>(tracks_.size()) - 1;
}

int MP4MetadataAppender::StartMediaData()
{
    if (media_data_started_)
        return 0;
    // A 64-bit size from the start: the amount of metadata is not known yet.
    if (!out_ || out_->OnSeek(write_start_) != 0 || out_->WriteBigEndian(uint32_t{1}) != 4 ||
        !out_->WriteAll(reinterpret_cast<const uint8_t*>("mdat"), 4) || out_->WriteBigEndian(uint64_t{0}) != 8)
        return -1;
    media_data_started_ = true;
    return 0;
}

int MP4MetadataAppender::AddSample(int index, const uint8_t* data, int size, int64_t time, int64_t duration)
{
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size() || size < 0 || (size > 0 && !data))
        return -1;
    if (StartMediaData() != 0)
        return -1;
    const int64_t offset = out_->OnTell();
    if (offset < 0 || !out_->WriteAll(data, size))
        return -1;
    Track& track = *tracks_[static_cast<size_t>(index)];
    time = std::max<int64_t>(time, 0);
    if (track.sizes.empty()) {
        track.first_time = track.last_time = time;
    } else {
        // Times that go back would give negative deltas: such a sample starts with its
        // predecessor.
        const int64_t delta = std::max<int64_t>(time - track.last_time, 0);
        track.AddDelta(static_cast<uint32_t>(std::min<int64_t>(delta, kMaxUint32)));
        track.last_time += delta;
    }
    track.last_duration = duration;
    track.sizes.push_back(static_cast<uint32_t>(size));
    track.offsets.push_back(static_cast<uint64_t>(offset));
    return 0;
}

void MP4MetadataAppender::AddTag(const std::string& key, const std::string& value)
{
    if (std::find(kFileTypeKeys.begin(), kFileTypeKeys.end(), key) == kFileTypeKeys.end())
        tags_.emplace_back(key, value);
}

int MP4MetadataAppender::FinishMediaData()
{
    if (!media_data_started_)
        return out_->OnSeek(write_start_) == 0 ? 0 : -1;
    const int64_t end = out_->OnTell();
    if (end < write_start_ + kLargeBoxHeaderSize || out_->OnSeek(write_start_ + kBoxHeaderSize) != 0 ||
        out_->WriteBigEndian(static_cast<uint64_t>(end - write_start_)) != 8)
        return -1;
    return out_->OnSeek(end) == 0 ? 0 : -1;
}

int MP4MetadataAppender::Finish()
{
    if (tracks_.empty() && tags_.empty()) {
        out_.reset();
        return 0;
    }
    if (!out_ || FinishMediaData() != 0)
        return -1;
    std::shared_ptr<MP4Box> moov = BuildMoov();
    if (moov->Serialize(out_) != 0)
        return -1;
    const int64_t end = out_->OnTell();
    // An old moov that is not overwritten must not describe the file any more.
    if (!moov_last_ &&
        (out_->OnSeek(moov_start_ + 4) != 0 || !out_->WriteAll(reinterpret_cast<const uint8_t*>("free"), 4)))
        return -1;
    const bool closed = out_->Close() == 0;
    out_.reset();
    if (!closed || end <= 0)
        return -1;
    std::error_code error;
    std::filesystem::resize_file(path_, static_cast<uintmax_t>(end), error);
    return error ? -1 : 0;
}

uint32_t MP4MetadataAppender::NextTrackId() const
{
    std::vector<std::shared_ptr<MP4Box>> tkhds;
    moov_->FindBox(tkhds, "tkhd");
    uint32_t highest = 0;
    for (const auto& tkhd : tkhds)
        highest = std::max(highest, TrackId(*tkhd));
    return highest + 1;
}

int64_t MP4MetadataAppender::MovieDuration(const Track& track) const
{
    return Rescale(track.first_time + track.MediaDuration(), track.timescale, movie_timescale_);
}

std::shared_ptr<MP4Box> MP4MetadataAppender::BuildMoov() const
{
    auto moov = Container("moov");
    const auto& children = moov_->GetSubBoxes();
    // The new tracks follow the existing ones.
    size_t insert_at = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->GetType() == "trak" || children[i]->GetType() == "mvhd")
            insert_at = i + 1;
    }
    uint32_t track_id = NextTrackId();
    for (size_t i = 0; i <= children.size(); ++i) {
        if (i == insert_at) {
            for (const auto& track : tracks_)
                moov->AddSubBox(BuildTrak(*track, track_id++));
        }
        if (i == children.size())
            break;
        moov->AddSubBox(children[i]->GetType() == "mvhd" ? BuildMvhd(*children[i]) : children[i]);
    }
    if (!tags_.empty())
        moov->AddSubBox(BuildMeta());
    return moov;
}

std::shared_ptr<MP4Box> MP4MetadataAppender::BuildMvhd(const MP4Box& old_mvhd) const
{
    std::vector<uint8_t> fields = old_mvhd.GetPayload();
    const bool v1 = fields[0] == 1;
    const size_t duration_offset = v1 ? 24 : 16;
    const int duration_size = v1 ? 8 : 4;
    int64_t duration = static_cast<int64_t>(ReadNumber(fields, duration_offset, duration_size));
    for (const auto& track : tracks_)
        duration = std::max(duration, MovieDuration(*track));
    if (v1 || Fits32(duration))
        WriteNumber(fields, duration_offset, duration_size, static_cast<uint64_t>(duration));
    WriteNumber(fields, fields.size() - 4, 4, NextTrackId() + tracks_.size());
    return std::make_shared<MP4BoxPayload>("mvhd", std::move(fields));
}

std::shared_ptr<MP4Box> MP4MetadataAppender::BuildTrak(const Track& track, uint32_t track_id) const
{
    auto trak = Container("trak");
    const int64_t duration = MovieDuration(track);
    ByteWriter tkhd;
    if (Fits32(duration))
        tkhd.Full(0, track.tkhd_flags).U32(0).U32(0).U32(track_id).U32(0).U32(static_cast<uint32_t>(duration));
    else
        tkhd.Full(1, track.tkhd_flags).U64(0).U64(0).U32(track_id).U32(0).U64(static_cast<uint64_t>(duration));
    tkhd.Bytes(track.tkhd_tail);
    trak->AddSubBox(Leaf("tkhd", tkhd));

    const int64_t media_duration = track.MediaDuration();
    if (track.first_time > 0) {
        const int64_t delay = Rescale(track.first_time, track.timescale, movie_timescale_);
        const int64_t shown = Rescale(media_duration, track.timescale, movie_timescale_);
        ByteWriter elst;
        if (Fits32(delay) && Fits32(shown)) {
            elst.Full(0, 0).U32(2);
            elst.U32(static_cast<uint32_t>(delay)).U32(kMaxUint32).U16(1).U16(0);
            elst.U32(static_cast<uint32_t>(shown)).U32(0).U16(1).U16(0);
        } else {
            elst.Full(1, 0).U32(2);
            elst.U64(static_cast<uint64_t>(delay)).U64(std::numeric_limits<uint64_t>::max()).U16(1).U16(0);
            elst.U64(static_cast<uint64_t>(shown)).U64(0).U16(1).U16(0);
        }
        ByteWriter edts;
        edts.Box("elst", elst.Get());
        trak->AddSubBox(Leaf("edts", edts));
    }

    auto mdia = Container("mdia");
    ByteWriter mdhd;
    if (Fits32(media_duration))
        mdhd.Full(0, 0).U32(0).U32(0).U32(track.timescale).U32(static_cast<uint32_t>(media_duration));
    else
        mdhd.Full(1, 0).U64(0).U64(0).U32(track.timescale).U64(static_cast<uint64_t>(media_duration));
    mdhd.Bytes(track.mdhd_tail);
    mdia->AddSubBox(Leaf("mdhd", mdhd));
    mdia->AddSubBox(track.hdlr);
    auto minf = Container("minf");
    for (const auto& box : track.minf_before_stbl)
        minf->AddSubBox(box);
    minf->AddSubBox(BuildStbl(track));
    for (const auto& box : track.minf_after_stbl)
        minf->AddSubBox(box);
    mdia->AddSubBox(minf);
    trak->AddSubBox(mdia);
    return trak;
}

std::shared_ptr<MP4Box> MP4MetadataAppender::BuildStbl(const Track& track) const
{
    auto stbl = Container("stbl");
    stbl->AddSubBox(track.stsd);
    const auto count = static_cast<uint32_t>(track.sizes.size());

    ByteWriter stts;
    stts.Full(0, 0).U32(static_cast<uint32_t>(track.deltas.size() + (count > 0 ? 1 : 0)));
    for (const auto& [samples, delta] : track.deltas)
        stts.U32(samples).U32(delta);
    if (count > 0)
        stts.U32(1).U32(track.LastDelta());
    stbl->AddSubBox(Leaf("stts", stts));

    // One sample per chunk: the samples of several tracks arrive interleaved.
    ByteWriter stsc;
    stsc.Full(0, 0).U32(count > 0 ? 1 : 0);
    if (count > 0)
        stsc.U32(1).U32(1).U32(1);
    stbl->AddSubBox(Leaf("stsc", stsc));

    ByteWriter stsz;
    stsz.Full(0, 0).U32(0).U32(count);
    for (uint32_t size : track.sizes)
        stsz.U32(size);
    stbl->AddSubBox(Leaf("stsz", stsz));

    const bool large = std::any_of(track.offsets.begin(), track.offsets.end(),
                                   [](uint64_t offset) { return offset > kMaxUint32; });
    ByteWriter offsets;
    offsets.Full(0, 0).U32(count);
    for (uint64_t offset : track.offsets)
        large ? offsets.U64(offset) : offsets.U32(static_cast<uint32_t>(offset));
    stbl->AddSubBox(Leaf(large ? "co64" : "stco", offsets));
    return stbl;
}

std::shared_ptr<MP4Box> MP4MetadataAppender::BuildMeta() const
{
    constexpr uint32_t kUtf8Type = 1;
    ByteWriter hdlr;
    hdlr.Full(0, 0).U32(0).Text("mdta").U32(0).U32(0).U32(0).U8(0);
    ByteWriter keys;
    keys.Full(0, 0).U32(static_cast<uint32_t>(tags_.size()));
    for (const auto& [key, value] : tags_)
        keys.U32(static_cast<uint32_t>(kBoxHeaderSize + key.size())).Text("mdta").Text(key);
    ByteWriter ilst;
    for (size_t i = 0; i < tags_.size(); ++i) {
        ByteWriter data;
        data.U32(kUtf8Type).U32(0).Text(tags_[i].second);
        ByteWriter item;
        item.Box("data", data.Get());
        // Items are named by their key's 1-based index.
        ilst.U32(static_cast<uint32_t>(kBoxHeaderSize + item.Get().size())).U32(static_cast<uint32_t>(i + 1));
        ilst.Bytes(item.Get());
    }
    ByteWriter meta;
    meta.Full(0, 0).Box("hdlr", hdlr.Get()).Box("keys", keys.Get()).Box("ilst", ilst.Get());
    return Leaf("meta", meta);
}

} // namespace Mlt
