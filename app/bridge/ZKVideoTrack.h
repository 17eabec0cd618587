#pragma once

#include "ZKTrackBase.h"

// A track object of the video sub-tractor: besides its own engine track it owns a hidden audio
// track, on which the extra audio producers of its multi sources play in step with their clips
// (each at its clip's start, with the main producer's in and out). The hidden track is laid out
// again after every edit of the track and whenever a source's speed or in and out change.
// Video track 0, the main track, is a sequence of clips one after the other; every further video
// track starts each clip at a position of its own.
class ZKVideoTrack : public ZKTrackBase
{
public:
    // The sub-tractor of the hidden tracks: audio.
    static constexpr mlt_drama_tractor_type HIDDEN_AUDIO_TRACK_TYPE = mlt_drama_tractor_audio;

    // drama owns the track and outlives it. Each video-kind track object has hidden tracks of its
    // own: audio track 100 (cover: 110) plus its track index.
    ZKVideoTrack(ZKDramaSource *drama, mlt_drama_tractor_type type, int trackIndex);

    bool removeSource(ZKDramaSource &drama, int clip) override;
    // 0 once the base edit ran, whatever the engine answered.
    int appendSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source) override;
    // On the main track position 0 only, as the first clip; any other position is refused with
    // -1. A further track starts the clip at the position: 0, or the engine's refusal.
    int insertSourceAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, std::int64_t position) override;
    int insertSourceAtClip(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip) override;
    int replaceSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip) override;
    // Between further tracks the clip moves to the position, as on any track; from or onto the
    // main track it is refused with -1 and nothing moves.
    int moveSourceToPosition(ZKDramaSource &drama, int clip, int targetTrack, std::int64_t position) override;
    std::vector<TrackInfo> getAllTrackInfo() const override;

    void onSpeedChanged(ZKSource &source) override;
    void onCurveSpeedChanged(ZKSource &source) override;
    void onInOutChanged(ZKSource &source) override;

    // Clears the hidden tracks and places every extra producer again, in clip order, under the
    // drama's lock (a source's listener may call it while the engine pulls a frame).
    void reorderTrack(ZKDramaSource &drama);

    const std::vector<int> &hiddenAudioTrackIndices() const { return m_hiddenIndices; }

    // The drama's main video track: a sequence of clips, one after the other.
    static bool isMainTrack(mlt_drama_tractor_type type, int trackIndex);

private:
    int placeAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, std::int64_t position);
    void placeExtraProducers(ZKDramaSource &drama, int clip);
    // Where the clip's picture starts on the track.
    std::int64_t clipStart(ZKDramaSource &drama, int clip);
    void logTarget(ZKDramaSource &drama, mlt_drama_tractor_type type, int index, int producerIndex,
                   Mlt::Producer &producer);

    ZKDramaSource *m_drama;
    std::vector<int> m_hiddenIndices;
};
