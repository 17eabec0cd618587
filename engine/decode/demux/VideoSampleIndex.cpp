#include "VideoSampleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tarvo {

namespace {

constexpr int kNotSupported = -45;

double seconds(TarvoRational q)
{
    return tarvo_rational_to_double(q);
}

// Rounds half away from zero; values outside the int64 range (or NaN) are held at the
// range's ends (or 0) so that a degenerate mapping cannot cause undefined conversions.
int64_t roundTicks(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(std::round(value));
}

int64_t truncTicks(double value)
{
    return roundTicks(std::trunc(value));
}

bool isKept(const VideoIndexItem& item)
{
    return (item.keepMark & 1u) != 0;
}

void keep(VideoIndexItem& item, int64_t time)
{
    item.keepMark |= 1u;
    item.mappedTime = time;
}

} // namespace

void VideoSampleIndex::select(std::shared_ptr<const MOVEntryContext> entry, TarvoRational streamTimeBase,
                              TarvoRational frameRate)
{
    reset();
    selected_ = true;
    if (entry && entry->sampleCount > 0 && size_t(entry->sampleCount) == entry->records.size())
        entry_ = std::move(entry);
    timeBase_ = streamTimeBase;
    frameRate_ = frameRate;
}

void VideoSampleIndex::reset()
{
    selected_ = false;
    entry_.reset();
    timeBase_ = TarvoRational{0, 1};
    frameRate_ = TarvoRational{0, 1};
    items_.clear();
    keyframePts_.clear();
}

int VideoSampleIndex::getSampleIndexFromPts(int64_t time, TarvoRational timeBase, bool nearest) const
{
    if (!entry_)
        return int(tarvo_rescale_q(time, timeBase, tarvo_rational_inv(frameRate_), TarvoRoundNearest));

    const int64_t f = tarvo_rescale_q(time, timeBase, timeBase_, TarvoRoundNearest);
    const std::vector<SampleIndexRecord>& records = entry_->records;
    int lo = 0;
    int hi = int(records.size()) - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        const int64_t ts = records[size_t(mid)].timestamp;
        if (ts == f)
            return mid;
        if (ts > f)
            hi = mid - 1;
        else
            lo = mid;
    }
    if (nearest && lo + 1 < int(records.size())) {
        // Differences as doubles: timestamps at the ends of the range must not overflow.
        const double here = std::fabs(double(records[size_t(lo)].timestamp) - double(f));
        const double next = std::fabs(double(records[size_t(lo) + 1].timestamp) - double(f));
        if (next < here)
            return lo + 1;
    }
    return lo;
}

int VideoSampleIndex::getSampleIndexByTimestamp(TarvoRational time) const
{
    const int64_t t = tarvo_rescale_q2i(time, timeBase_, TarvoRoundDown);
    int i = getSampleIndexFromPts(t, timeBase_, false);
    if (i < 0)
        i = 0;
    while (size_t(i) < items_.size()) {
        if (!items_[size_t(i)]->dropMark)
            return i;
        if (--i < 0)
            return 0;
    }
    return 0;
}

void VideoSampleIndex::buildKeyframePtsList()
{
    keyframePts_.clear();
    if (!selected_ || !entry_)
        return;
    for (const SampleIndexRecord& record : entry_->records) {
        if (record.isKeyframe())
            keyframePts_.push_back(record.timestamp);
    }
    std::sort(keyframePts_.begin(), keyframePts_.end());
}

void VideoSampleIndex::setKeyframePtsList(std::vector<int64_t> timestamps)
{
    keyframePts_ = std::move(timestamps);
    std::sort(keyframePts_.begin(), keyframePts_.end());
}

int VideoSampleIndex::getPrevKeyframeTimestamp(TarvoRational time, TarvoRational& result) const
{
    if (!selected_ || keyframePts_.empty())
        return kNotSupported;
    const int64_t d = tarvo_rescale_q2i(time, timeBase_, TarvoRoundDown);
    auto after = std::upper_bound(keyframePts_.begin(), keyframePts_.end(), d);
    const int64_t k = after == keyframePts_.begin() ? keyframePts_.front() : *(after - 1);
    result = tarvo_rational_make_iq(k, timeBase_);
    return 0;
}

void VideoSampleIndex::mapTimes(const ItemList& sorted, const std::vector<TarvoTimeMapping>& mappings) const
{
    const int64_t P = entry_->ptsTimeScale;
    size_t h = 0;
    for (size_t m = 0; m < mappings.size(); ++m) {
        const TarvoTimeMapping& mapping = mappings[m];
        const bool last = m + 1 == mappings.size();
        const double s0 = seconds(mapping.source.start);
        const double sd = seconds(mapping.source.duration);
        const double t0 = seconds(mapping.target.start);
        const double td = seconds(mapping.target.duration);
        // A source range of no length maps everything onto its target start.
        const double scale = sd != 0.0 ? td / sd : 0.0;
        const TarvoRational sourceEnd = tarvo_rationalrange_get_end(mapping.source);
        const int64_t L = tarvo_rescale(sourceEnd.num, P, sourceEnd.den, TarvoRoundNearest);
        for (; h < sorted.size(); ++h) {
            VideoIndexItem& item = *sorted[h];
            const int64_t p = item.record->pts;
            if (p >= L && !last)
                break;
            item.mappedTime = roundTicks(((double(p) / double(P) - s0) * scale + t0) * double(P));
        }
    }
}

void VideoSampleIndex::selectFrames(const ItemList& sorted, double D, double E) const
{
    if (sorted.empty() || !(D > 0.0))
        return;
    const double T = double(entry_->ptsTimeScale) * D;
    const int64_t lastFrame = truncTicks(E / D);
    int64_t f = roundTicks(double(sorted.front()->mappedTime) / T);
    size_t cur = 0;
    VideoIndexItem* prev = sorted.front().get();
    while (f <= lastFrame) {
        const int64_t t = truncTicks(double(f) * T);
        while (sorted[cur]->mappedTime < t && cur + 1 < sorted.size()) {
            prev = sorted[cur].get();
            ++cur;
        }
        VideoIndexItem& current = *sorted[cur];
        const int64_t g = current.mappedTime;
        VideoIndexItem* chosen = prev;
        if (current.mappedTime <= t) {
            prev = &current;
            chosen = &current;
        }
        if (!isKept(*chosen) && !chosen->record->isDiscarded())
            keep(*chosen, t);
        // Past the last sample every further frame would pick it again: nothing changes.
        if ((cur + 1 == sorted.size() && g <= t) || f == INT64_MAX)
            break;
        const int64_t skipTo = int64_t(std::floor(double(g) / T)) - 1;
        f = std::max(f, skipTo) + 1;
    }
}

void VideoSampleIndex::moveFramesOffDisposable(const ItemList& sorted) const
{
    VideoIndexItem* candidate = nullptr;
    size_t i = 0;
    while (i < sorted.size()) {
        VideoIndexItem& item = *sorted[i];
        const bool disposable = item.record->isDisposable();
        if (!disposable) {
            candidate = isKept(item) ? nullptr : &item;
            ++i;
            continue;
        }
        if (!isKept(item)) {
            ++i;
            continue;
        }
        // A kept disposable sample: find the next referenced sample that is free.
        VideoIndexItem* next = nullptr;
        size_t j = i + 1;
        for (; j < sorted.size(); ++j) {
            VideoIndexItem& other = *sorted[j];
            if (isKept(other))
                break;
            if (!other.record->isDisposable()) {
                next = &other;
                break;
            }
        }
        const int64_t x = item.mappedTime;
        if (candidate && next) {
            item.keepMark &= uint8_t(~1u);
            const int64_t before = x - candidate->mappedTime;
            const int64_t after = next->mappedTime - x;
            if (before > 0 && after > 0 && before <= after) {
                keep(*candidate, x);
                candidate = next;
            } else {
                keep(*next, x);
                candidate = nullptr;
            }
        } else if (candidate) {
            item.keepMark &= uint8_t(~1u);
            keep(*candidate, x);
            candidate = nullptr;
        } else if (next) {
            item.keepMark &= uint8_t(~1u);
            keep(*next, x);
        }
        i = next ? j + 1 : j;
    }
}

void VideoSampleIndex::markDroppable()
{
    for (const auto& item : items_) {
        if (item->record->isDisposable() && !isKept(*item))
            item->dropMark |= 1u;
    }
}

void VideoSampleIndex::recomposite(const std::vector<TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                                   TarvoRational fileDuration, bool dropDisposable)
{
    buildKeyframePtsList();
    if (!entry_)
        return;
    items_.clear();
    if (entry_->ptsTimeScale <= 0)
        return;

    items_.reserve(entry_->records.size());
    for (const SampleIndexRecord& record : entry_->records) {
        auto item = std::make_shared<VideoIndexItem>();
        item->record = &record;
        items_.push_back(std::move(item));
    }
    ItemList sorted = items_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->record->pts < b->record->pts; });

    double end = 0.0;
    if (mappings.empty()) {
        for (const auto& item : items_)
            item->mappedTime = item->record->pts;
        end = seconds(fileDuration);
    } else {
        end = seconds(tarvo_rationalrange_get_end(mappings.back().target));
        mapTimes(sorted, mappings);
    }
    selectFrames(sorted, seconds(frameDuration), end);

    if (dropDisposable && entry_->hasDependencyFlags) {
        moveFramesOffDisposable(sorted);
        markDroppable();
    }
}

bool VideoSampleIndex::isDropped(int sampleIndex) const
{
    return sampleIndex >= 0 && size_t(sampleIndex) < items_.size() && items_[size_t(sampleIndex)]->dropMark != 0;
}

} // namespace tarvo
