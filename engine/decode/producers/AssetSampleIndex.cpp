#include "AssetSampleIndex.h"

#include "AssetInput.h"
#include "demux/MOVSampleIndexReader.h"

#include <algorithm>

std::shared_ptr<tarvo::MOVEntryContext> AssetSampleIndex::entryFor(const tarvo::MOVSampleIndexReader& reader,
                                                                   const AVStream* stream, const std::string& path)
{
    auto entry = std::make_shared<tarvo::MOVEntryContext>();
    if (reader.build(uint32_t(stream->id), *entry) != 0)
        return nullptr;
    entry->codecId = stream->codecpar->codec_id;
    entry->fileId = path;
    entry->hasSphericalData = av_stream_get_side_data(stream, AV_PKT_DATA_SPHERICAL, nullptr) != nullptr;
    return entry;
}

std::shared_ptr<AssetSampleIndex> AssetSampleIndex::forVideoTrack(const std::string& path, int videoIndex)
{
    AssetInput input;
    tarvo::MOVSampleIndexReader reader;
    if (input.open(path) < 0 || reader.open(path) != 0)
        return nullptr;
    int seen = 0;
    for (unsigned i = 0; i < input.context()->nb_streams; ++i) {
        const AVStream* stream = input.context()->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || seen++ != videoIndex)
            continue;
        std::shared_ptr<tarvo::MOVEntryContext> entry = entryFor(reader, stream, path);
        return entry ? std::make_shared<AssetSampleIndex>(std::move(entry)) : nullptr;
    }
    return nullptr;
}

AssetSampleIndex::AssetSampleIndex(std::shared_ptr<const tarvo::MOVEntryContext> entry) : entry_(std::move(entry))
{
    if (!entry_)
        return;
    for (int i = 0; i < int(entry_->records.size()); ++i) {
        const tarvo::SampleIndexRecord& record = entry_->records[size_t(i)];
        byPts_.emplace_back(record.pts, i);
        byPosition_.emplace_back(record.position(), i);
    }
    std::stable_sort(byPts_.begin(), byPts_.end());
    std::stable_sort(byPosition_.begin(), byPosition_.end());
    rank_.resize(byPts_.size());
    for (size_t i = 0; i < byPts_.size(); ++i)
        rank_[size_t(byPts_[i].second)] = int(i);
}

int AssetSampleIndex::presentationNumber(int index) const
{
    return index >= 0 && index < int(rank_.size()) ? rank_[size_t(index)] : -1;
}

int AssetSampleIndex::lastAtOrBefore(int64_t pts) const
{
    if (byPts_.empty())
        return -1;
    auto it = std::upper_bound(byPts_.begin(), byPts_.end(), std::make_pair(pts, INT32_MAX));
    if (it == byPts_.begin())
        return it->second;
    return std::prev(it)->second;
}

int AssetSampleIndex::firstAtOrAfter(int64_t pts, int* stop) const
{
    auto it = std::lower_bound(byPts_.begin(), byPts_.end(), std::make_pair(pts, INT32_MIN));
    if (stop)
        *stop = int(it - byPts_.begin());
    return it == byPts_.end() ? -1 : it->second;
}

int AssetSampleIndex::firstAfter(int64_t pts) const
{
    auto it = std::upper_bound(byPts_.begin(), byPts_.end(), std::make_pair(pts, INT32_MAX));
    return it == byPts_.end() ? -1 : it->second;
}

int AssetSampleIndex::atPosition(int64_t position) const
{
    auto it = std::lower_bound(byPosition_.begin(), byPosition_.end(), std::make_pair(position, INT32_MIN));
    return it != byPosition_.end() && it->first == position ? it->second : -1;
}

void AssetSampleIndex::offset(int64_t pts, int decodingIndex, int* distance, int* keyDistance) const
{
    const int index = lastAtOrBefore(pts);
    *distance = index < 0 ? 0 : index - decodingIndex;
    *keyDistance = index < 0 ? 0 : entry_->records[size_t(index)].minDistance;
}
