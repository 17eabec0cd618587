// Sample searches and frame-dropping recomposition over the selected video stream's
// sample index.
//
// Recomposition serves playback faster than real time: given how source time maps onto
// output time and the output frame duration, it picks one source sample per output frame
// and, when the file tells which samples nothing else refers to, marks the disposable
// samples that no output frame needs so that the demuxer can skip them before decoding.
// The demuxer owns one of these per selected stream and forwards its searches here.
#ifndef ENGINE_DECODE_DEMUX_VIDEO_SAMPLE_INDEX_H
#define ENGINE_DECODE_DEMUX_VIDEO_SAMPLE_INDEX_H

#include "MOVEntryContext.h"

#include "base/TarvoRational.h"
#include "base/TarvoRationalRange.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvo {

// Source range (media times) onto target range (output times), both in seconds.
struct TarvoTimeMapping
{
    TarvoRationalRange source;
    TarvoRationalRange target;
};

struct VideoIndexItem
{
    const SampleIndexRecord* record = nullptr;
    // Output time in the entry context's presentation time scale.
    int64_t mappedTime = 0;
    // Non-zero: the packet is skipped.
    uint8_t dropMark = 0;
    // Bit 0: an output frame was assigned to this sample.
    uint8_t keepMark = 0;
};

class VideoSampleIndex
{
public:
    // The selected stream: its entry context (null for containers without one), its
    // time base and frame rate (used to estimate frame numbers without an entry context).
    // Drops the items and the keyframe list of a previous stream.
    void select(std::shared_ptr<const MOVEntryContext> entry, TarvoRational streamTimeBase,
                TarvoRational frameRate);
    // Forgets the selection (as with no selected stream).
    void reset();
    bool hasSelection() const { return selected_; }

    // Index of the last record at or before time (in timeBase units); the closer of it and
    // the next one with nearest. Without an entry context: a frame number estimated from
    // the frame rate.
    int getSampleIndexFromPts(int64_t time, TarvoRational timeBase, bool nearest) const;
    // Index of the sample at or before time (seconds) that is not dropped; 0 when the
    // index is not covered by recomposition items.
    int getSampleIndexByTimestamp(TarvoRational time) const;
    // The sorted index timestamps of the keyframes; empty without a selection or without an
    // entry context.
    void buildKeyframePtsList();
    // For containers without an entry context: the keyframe timestamps (stream time base)
    // from the container reader's own index; sorted here.
    void setKeyframePtsList(std::vector<int64_t> timestamps);
    // The last keyframe at or before time (the first keyframe when all are later), in
    // seconds. 0; -45 without a selection or keyframes.
    int getPrevKeyframeTimestamp(TarvoRational time, TarvoRational& result) const;
    // fileDuration (seconds) ends the output when there are no mappings. Does nothing
    // beyond rebuilding the keyframe list without an entry context.
    void recomposite(const std::vector<TarvoTimeMapping>& mappings, TarvoRational frameDuration,
                     TarvoRational fileDuration, bool dropDisposable);

    // Whether recomposition marked the sample (record index) to be skipped.
    bool isDropped(int sampleIndex) const;

    const std::vector<std::shared_ptr<VideoIndexItem>>& items() const { return items_; }
    const std::vector<int64_t>& keyframePtsList() const { return keyframePts_; }

private:
    using ItemList = std::vector<std::shared_ptr<VideoIndexItem>>;

    void mapTimes(const ItemList& sorted, const std::vector<TarvoTimeMapping>& mappings) const;
    void selectFrames(const ItemList& sorted, double frameDurationSeconds, double endSeconds) const;
    void moveFramesOffDisposable(const ItemList& sorted) const;
    void markDroppable();

    bool selected_ = false;
    std::shared_ptr<const MOVEntryContext> entry_;
    TarvoRational timeBase_{0, 1};
    TarvoRational frameRate_{0, 1};
    ItemList items_;
    std::vector<int64_t> keyframePts_;
};

} // namespace tarvo

#endif
