#include "MOVSampleIndexReader.h"

#include "MP4PayloadReader.h"
#include "MP4SampleTables.h"

#include "MP4Box.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"

#include <algorithm>
#include <numeric>

namespace tarvo {

namespace {

const Mlt::MP4Box* child(const Mlt::MP4Box& box, const char* type)
{
    for (const auto& sub : box.GetSubBoxes()) {
        if (sub->GetType() == type)
            return sub.get();
    }
    return nullptr;
}

// The time scale of an "mvhd" or "mdhd" box; 0 when unreadable.
uint32_t readTimeScale(const Mlt::MP4Box* header)
{
    if (!header)
        return 0;
    MP4PayloadReader r(header->GetPayload());
    uint32_t scale = 0;
    return r.u32AfterTimes(scale) ? scale : 0;
}

// The track ID of a "trak"; 0 (never a valid ID) when unreadable.
uint32_t readTrackId(const Mlt::MP4Box& trak)
{
    const Mlt::MP4Box* tkhd = child(trak, "tkhd");
    if (!tkhd)
        return 0;
    MP4PayloadReader r(tkhd->GetPayload());
    uint32_t id = 0;
    return r.u32AfterTimes(id) ? id : 0;
}

const Mlt::MP4Box* findStbl(const Mlt::MP4Box& trak)
{
    const Mlt::MP4Box* mdia = child(trak, "mdia");
    const Mlt::MP4Box* minf = mdia ? child(*mdia, "minf") : nullptr;
    return minf ? child(*minf, "stbl") : nullptr;
}

void fillRecords(const MP4SampleTables& tables, const MP4EditShift& edit, MOVEntryContext& out)
{
    const size_t count = tables.sizes.size();
    out.resize(int(count));
    const int64_t shift = edit.emptyOffset - edit.mediaStart;
    const bool hasDependencies = tables.dependencies.size() == count;

    int64_t lastKeyframe = -1;
    for (size_t i = 0; i < count; ++i) {
        SampleIndexRecord& rec = out.records[i];
        const int64_t dts = tables.decodeTimes[i];
        const int64_t composition = dts + tables.compositionOffsets[i];
        uint32_t flags = tables.keyframes[i] ? SampleIndexRecord::kFlagKeyframe : 0;
        const bool beforeEdit = composition < edit.mediaStart;
        const bool afterEdit = edit.duration > 0 && composition >= edit.mediaStart + edit.duration;
        if (beforeEdit || afterEdit)
            flags |= SampleIndexRecord::kFlagDiscard;
        if (tables.keyframes[i])
            lastKeyframe = int64_t(i);

        rec.setPosition(tables.positions[i]);
        if (hasDependencies)
            rec.setDependencyByte(tables.dependencies[i]);
        rec.timestamp = dts + shift;
        rec.setFlagsAndSize(flags, tables.sizes[i]);
        rec.minDistance = lastKeyframe < 0 ? 0 : int32_t(int64_t(i) - lastKeyframe);
        rec.trackTime = dts;
        rec.pts = composition + shift;
        rec.dtsInPtsScale = dts + shift;
        rec.sampleNumber = int32_t(i);
    }

    // Presentation order numbers: ranks by presentation time, ties in decode order.
    std::vector<int32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return out.records[size_t(a)].pts < out.records[size_t(b)].pts; });
    for (size_t rank = 0; rank < count; ++rank)
        out.records[size_t(order[rank])].presentationNumber = int32_t(rank);
    out.hasDependencyFlags = hasDependencies;
}

} // namespace

MOVSampleIndexReader::MOVSampleIndexReader() = default;
MOVSampleIndexReader::~MOVSampleIndexReader() = default;

int MOVSampleIndexReader::open(const std::shared_ptr<Mlt::MP4BoxStream>& stream)
{
    root_.reset();
    movieTimeScale_ = 0;
    if (!stream)
        return -1;
    auto root = std::make_shared<Mlt::MP4BoxFile>();
    // A damaged tail (or trailing garbage) does not matter as long as "moov" was read.
    root->Parse(stream);
    const Mlt::MP4Box* moov = child(*root, "moov");
    if (!moov)
        return -1;
    movieTimeScale_ = readTimeScale(child(*moov, "mvhd"));
    root_ = std::move(root);
    return 0;
}

int MOVSampleIndexReader::open(const std::string& path)
{
    return open(std::make_shared<Mlt::MP4BoxFileStream>(path, Mlt::MP4BoxFileStream::kReadMode));
}

std::vector<uint32_t> MOVSampleIndexReader::trackIds() const
{
    std::vector<uint32_t> ids;
    if (!root_)
        return ids;
    const Mlt::MP4Box* moov = child(*root_, "moov");
    for (const auto& sub : moov->GetSubBoxes()) {
        if (sub->GetType() == "trak")
            ids.push_back(readTrackId(*sub));
    }
    return ids;
}

std::shared_ptr<Mlt::MP4Box> MOVSampleIndexReader::findTrack(uint32_t trackId) const
{
    if (!root_ || trackId == 0)
        return nullptr;
    const Mlt::MP4Box* moov = child(*root_, "moov");
    for (const auto& sub : moov->GetSubBoxes()) {
        if (sub->GetType() == "trak" && readTrackId(*sub) == trackId)
            return sub;
    }
    return nullptr;
}

int MOVSampleIndexReader::build(uint32_t trackId, MOVEntryContext& out) const
{
    std::vector<SampleIndexRecord>().swap(out.records);
    out.sampleCount = 0;
    out.hasDependencyFlags = false;

    const std::shared_ptr<Mlt::MP4Box> trak = findTrack(trackId);
    if (!trak)
        return -1;
    const Mlt::MP4Box* mdia = child(*trak, "mdia");
    const uint32_t trackTimeScale = mdia ? readTimeScale(child(*mdia, "mdhd")) : 0;
    const Mlt::MP4Box* stbl = findStbl(*trak);
    MP4SampleTables tables;
    if (trackTimeScale == 0 || trackTimeScale > 0x7fffffffu || !stbl || !tables.read(*stbl))
        return -1;

    const MP4EditShift edit = MP4EditShift::read(child(*trak, "edts"), movieTimeScale_, trackTimeScale);
    fillRecords(tables, edit, out);
    out.timeScale = int(trackTimeScale);
    out.ptsTimeScale = int(trackTimeScale);
    out.timeBase = MOVTimeBase{1, int32_t(trackTimeScale)};
    return 0;
}

} // namespace tarvo
