#pragma once

#include "ZKInvisibility.h"

#include "mlt_types.h"

#include <cstdint>
#include <memory>

class ZKDramaSource;
class ZKSource;
class ZKTransition;
namespace Mlt {
class Drama;
class Filter;
class Producer;
} // namespace Mlt

// One engine track of a drama (a track index within one of its four sub-tractors) with the
// sources that stand on it. The drama wrapper routes every per-track edit through it, holding its
// drama lock around the call. Positions, lengths and blanks are engine ticks; clip indices count
// the clips of the engine track from 0. Tracks are always owned by shared pointers made for their
// concrete class, so there is no virtual destructor.
class IZKTrack
{
public:
    virtual mlt_drama_tractor_type getTrackType() const = 0;
    virtual int getTrackIndex() const = 0;
    virtual std::shared_ptr<ZKSource> getSourceAtClip(int clip) = 0;
    virtual void syncSourceList(ZKDramaSource &drama) = 0;
    virtual void printInfo(ZKDramaSource &drama) = 0;
    virtual void setAudioVolume(ZKDramaSource &drama, double volume) = 0;
    virtual int setInvisibility(ZKDramaSource &drama, ZKInvisibility value) = 0;
    virtual ZKInvisibility invisibility(ZKDramaSource &drama) = 0;
    virtual void clear(ZKDramaSource &drama) = 0;
    virtual bool removeSource(ZKDramaSource &drama, int clip) = 0;
    virtual int appendSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source) = 0;
    virtual int insertSourceAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source,
                                       std::int64_t position) = 0;
    virtual int insertSourceAtClip(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip) = 0;
    virtual int replaceSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip) = 0;
    virtual int plantTransitionFilter(ZKDramaSource &drama, std::shared_ptr<ZKTransition> transition, int clip) = 0;
    virtual int removeTransition(ZKDramaSource &drama, int clip) = 0;
    virtual int setTransitionLength(ZKDramaSource &drama, int clip, std::int64_t length) = 0;
    virtual void getTransitionPosition(ZKDramaSource &drama, int clip, std::int64_t *in, std::int64_t *out) = 0;
    virtual int setSourceBlank(ZKDramaSource &drama, int clip, std::int64_t blankIn, std::int64_t blankOut) = 0;
    virtual int moveSourceToPosition(ZKDramaSource &drama, int clip, int targetTrack, std::int64_t position) = 0;
    virtual int attachFilter(ZKDramaSource &drama, Mlt::Filter &filter) = 0;
    virtual int detachFilter(ZKDramaSource &drama, Mlt::Filter &filter) = 0;
    virtual int sourceCount(ZKDramaSource &drama) = 0;
    virtual std::int64_t getSourcePosition(const ZKDramaSource &drama, int clip, bool flag) = 0;
    virtual int getSourceClipAtPosition(const ZKDramaSource &drama, std::int64_t position) = 0;

protected:
    ~IZKTrack() = default;
};
