#pragma once

#include "IZKTrack.h"
#include "ZKDramaTractorType.h"
#include "ZKFilter.h"
#include "ZKInvisibility.h"
#include "ZKProfile.h"
#include "ZKSource.h"
#include "ZKTransition.h"

#include "wrappers/MltDrama.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

// The program's handle on one engine drama: its four sub-tractors and one track object for every
// engine track that has received a clip through it. Every edit checks its arguments, finds (or,
// for the first clip of a track, makes) the track object and hands it the edit under the nested
// drama lock, the lock the engine holds while it pulls a frame of the drama. The wrapper itself
// is not synchronised: its track list belongs to one thread at a time. Positions and lengths are
// engine ticks; clip indices count the clips of one engine track from 0.
class ZKDramaSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ZKProfilePtr profile READ profile CONSTANT)

public:
    explicit ZKDramaSource(std::shared_ptr<ZKProfile> profile);
    ZKDramaSource(const ZKDramaSource &) = delete;
    ZKDramaSource &operator=(const ZKDramaSource &) = delete;
    ~ZKDramaSource() override;

    std::shared_ptr<Mlt::Drama> drama();
    std::shared_ptr<Mlt::Drama> drama() const;
    std::shared_ptr<ZKProfile> profile() const;

    std::int64_t getPlaytime();
    std::int64_t getClipPlaytime();
    // 0 without a profile.
    double getPlaytimeInSecond();
    // Types outside 0 to 3 are refused: the engine call would index the sub-tractors with them.
    void setTractorWithVolume(ZKDramaTractorType type, double volume);
    bool setTrackAudioVolume_tractor_track_volume(ZKDramaTractorType type, int track, double volume);

    // The track object of (type, track), or empty.
    std::shared_ptr<IZKTrack> getTrack(ZKDramaTractorType type, int track) const;
    // Every track object of the type, in the order they were made.
    QList<std::shared_ptr<IZKTrack>> getTrack(ZKDramaTractorType type) const;
    // Track objects, not engine tracks.
    int tractorTrackCountAtTractor(ZKDramaTractorType type) const;
    // A video track object for the video sub-tractor, a normal one otherwise; the caller keeps it.
    std::shared_ptr<IZKTrack> createTrack(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track);

    bool setTrackVisibleAtTractorWithTrack(ZKDramaTractorType type, int track, ZKInvisibility visibility);
    ZKInvisibility trackVisibleAtTractorWithTrack(ZKDramaTractorType type, int track);
    // The engine tracks are emptied; the track objects stay.
    void clearAllTrackAtTractor(ZKDramaTractorType type);
    bool clearTrackAtTractor(ZKDramaTractorType type, int track);
    bool removeSourceAtTractor(ZKDramaTractorType type, int track, int clip);

    // -1 for an empty source or one whose file did not open, a type above 3 or a negative track
    // (position, clip); otherwise the track's result. The track object is made when missing.
    int addSource_tractor_track(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track);
    int insertSource_tractor_track_position(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track,
                                            std::int64_t position);
    int insertSource_tractor_track_clip(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track,
                                        int clip);
    // As the insertions, but no track object is made.
    int trackReplaceProducer(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track, int clip);

    // Plants the transition after the clip; one without a length gets 0.9 s.
    void plantTransitionRactorTrackClip(std::shared_ptr<ZKTransition> transition, ZKDramaTractorType type, int track,
                                        int clip);
    void plantTransitionRemoveTrackClip(ZKDramaTractorType type, int track, int clip);
    int trackTransitionSetLength(ZKDramaTractorType type, int track, int clip, std::int64_t length);
    void trackTransitionPosition(ZKDramaTractorType type, int track, int clip, std::int64_t *in, std::int64_t *out);

    int blankSource_tractor_track_clip_blankIn_blankOut(ZKDramaTractorType type, int track, int clip,
                                                        std::int64_t blankIn, std::int64_t blankOut);
    // Moves within a sub-tractor; a move between two tracks synchronises the target track.
    int track_move_producer_to_position(ZKDramaTractorType type, int track, int clip, int targetTrack,
                                        std::int64_t position);
    void attachFilter_tractor_track(std::shared_ptr<ZKFilter> filter, ZKDramaTractorType type, int track);
    void detachFilter_tractor_track(std::shared_ptr<ZKFilter> filter, ZKDramaTractorType type, int track);
    int sourceCountAtTractor_track(ZKDramaTractorType type, int track);
    std::int64_t sourcePositionAtTractor(ZKDramaTractorType type, int track, int clip, bool flag) const;
    int getTrackProducerClipAt(ZKDramaTractorType type, int track, std::int64_t position);
    // Without the lock.
    std::shared_ptr<ZKSource> source_tractor_track_clip(ZKDramaTractorType type, int track, int clip);

    void printInfo();

private:
    static bool isValidTractor(ZKDramaTractorType type);
    // The track object of valid arguments, or empty: "Invalid args" for invalid ones, and
    // "track is null." for a missing object when the caller reports that.
    std::shared_ptr<IZKTrack> checkedTrack(ZKDramaTractorType type, int track, bool reportMissing,
                                           const char *caller) const;
    // The track object, or empty with "track is null." under the caller's name.
    std::shared_ptr<IZKTrack> existingTrack(ZKDramaTractorType type, int track, const char *caller) const;
    void editFilter(const std::shared_ptr<ZKFilter> &filter, ZKDramaTractorType type, int track,
                    int (IZKTrack::*edit)(ZKDramaSource &, Mlt::Filter &), const char *caller);
    std::shared_ptr<IZKTrack> ensureTrack(const std::shared_ptr<ZKSource> &source, ZKDramaTractorType type, int track);
    bool placeable(const std::shared_ptr<ZKSource> &source, ZKDramaTractorType type, int track) const;

    std::shared_ptr<Mlt::Drama> m_drama;
    std::shared_ptr<ZKProfile> m_profile;
    std::vector<std::shared_ptr<IZKTrack>> m_tracks;
};

using ZKDramaSourcePtr = std::shared_ptr<ZKDramaSource>;
Q_DECLARE_METATYPE(ZKDramaSourcePtr)
