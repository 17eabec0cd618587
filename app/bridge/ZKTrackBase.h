#pragma once

#include "IZKSourceEventListener.h"
#include "IZKTrack.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Everything of a track object but the list of engine tracks it covers: each edit goes to the
// engine drama, and then the source list is rebuilt from the engine track, which always wins.
// The track listens to the sources on it, so that a kind of track can follow their speed and
// in and out changes.
class ZKTrackBase : public IZKTrack, public IZKSourceEventListener, public std::enable_shared_from_this<ZKTrackBase>
{
public:
    using TrackInfo = std::pair<mlt_drama_tractor_type, int>;

    ZKTrackBase(mlt_drama_tractor_type type, int trackIndex);
    virtual ~ZKTrackBase();

    mlt_drama_tractor_type getTrackType() const override;
    int getTrackIndex() const override;
    std::shared_ptr<ZKSource> getSourceAtClip(int clip) override;
    // Makes the source list the engine track's clips in order and moves the listener
    // registrations along; a missing engine track counts as empty.
    void syncSourceList(ZKDramaSource &drama) override;
    void printInfo(ZKDramaSource &drama) override;
    void setAudioVolume(ZKDramaSource &drama, double volume) override;
    // 0 when every engine track took the value, else the last refusal.
    int setInvisibility(ZKDramaSource &drama, ZKInvisibility value) override;
    ZKInvisibility invisibility(ZKDramaSource &drama) override;
    // Empties the engine tracks and the list; the sources stay registered.
    void clear(ZKDramaSource &drama) override;
    bool removeSource(ZKDramaSource &drama, int clip) override;
    int appendSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source) override;
    int insertSourceAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, std::int64_t position) override;
    int insertSourceAtClip(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip) override;
    int replaceSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip) override;
    int plantTransitionFilter(ZKDramaSource &drama, std::shared_ptr<ZKTransition> transition, int clip) override;
    int removeTransition(ZKDramaSource &drama, int clip) override;
    int setTransitionLength(ZKDramaSource &drama, int clip, std::int64_t length) override;
    void getTransitionPosition(ZKDramaSource &drama, int clip, std::int64_t *in, std::int64_t *out) override;
    int setSourceBlank(ZKDramaSource &drama, int clip, std::int64_t blankIn, std::int64_t blankOut) override;
    // The clip goes to the target track of the same sub-tractor; the drama synchronises that one.
    int moveSourceToPosition(ZKDramaSource &drama, int clip, int targetTrack, std::int64_t position) override;
    int attachFilter(ZKDramaSource &drama, Mlt::Filter &filter) override;
    int detachFilter(ZKDramaSource &drama, Mlt::Filter &filter) override;
    // The engine's count (an error line when the list disagrees).
    int sourceCount(ZKDramaSource &drama) override;
    std::int64_t getSourcePosition(const ZKDramaSource &drama, int clip, bool flag) override;
    int getSourceClipAtPosition(const ZKDramaSource &drama, std::int64_t position) override;

    // The engine tracks the object covers, its own first.
    virtual std::vector<TrackInfo> getAllTrackInfo() const = 0;

    // The source at the clip index; empty, with an error line, for an index outside the list.
    std::shared_ptr<ZKSource> getSource(int clip) const;
    std::size_t getSourceCount() const;
    // Appends and registers a source that is not in the list yet.
    void appendSourceToList(const std::shared_ptr<ZKSource> &source);

protected:
    // True for a clip index of 0 or more; otherwise an error line.
    static bool validClip(int clip);

private:
    // Places the source's main producer with place, then lists the source and synchronises.
    int placeSource(ZKDramaSource &drama, const std::shared_ptr<ZKSource> &source,
                    const std::function<int(Mlt::Drama &, Mlt::Producer &)> &place);
    std::weak_ptr<IZKSourceEventListener> asListener();

    mlt_drama_tractor_type m_type;
    int m_trackIndex;
    std::vector<std::shared_ptr<ZKSource>> _sourceList;
};
