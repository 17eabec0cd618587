#pragma once

#include "ZKDramaTractorType.h"
#include "ZKInvisibility.h"
#include "ZKProfile.h"
#include "ZKSource.h"

#include "mlt_drama.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// The program's engine drama: the four sub-tractors and their tracks. Every change of a track
// happens under the drama's lock, because the engine may be pulling frames meanwhile.
class ZKDramaSource
{
public:
    // A drama without an engine object when the engine cannot make one; every operation then
    // fails as for a missing track.
    explicit ZKDramaSource(std::shared_ptr<ZKProfile> profile);
    ZKDramaSource(const ZKDramaSource &) = delete;
    ZKDramaSource &operator=(const ZKDramaSource &) = delete;
    virtual ~ZKDramaSource();

    std::shared_ptr<ZKProfile> profile() const { return m_profile; }
    mlt_drama get_drama() const { return m_drama; }
    qint64 getPlaytime() const;

    // -1 for a null source or one without producer, a type above 3 or a negative track;
    // otherwise the track operation's result. The track is made when missing.
    int addSource_tractor_track(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track);
    // As above; -1 also for a negative position.
    int insertSource_tractor_track_position(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track,
                                            qint64 position);
    int blankSource_tractor_track_clip_blankIn_blankOut(ZKDramaTractorType type, int track, int clip, qint64 blankIn,
                                                        qint64 blankOut);
    bool setTrackAudioVolume_tractor_track_volume(ZKDramaTractorType type, int track, double volume);
    void setTractorWithVolume(ZKDramaTractorType type, double volume);
    bool setTrackVisibleAtTractorWithTrack(ZKDramaTractorType type, int track, ZKInvisibility visibility);

private:
    static bool isValidTractor(ZKDramaTractorType type);
    bool trackExists(ZKDramaTractorType type, int track) const;
    enum class TrackEdit { InvalidArgs, NoTrack, Done };
    // Runs the edit under the drama's lock when the engine track exists; arguments are checked
    // (and refused with a log line) first.
    TrackEdit editExistingTrack(ZKDramaTractorType type, int track, const std::function<void()> &edit);
    void lock() const;
    void unlock() const;

    std::shared_ptr<ZKProfile> m_profile;
    mlt_drama m_drama = nullptr;
};
