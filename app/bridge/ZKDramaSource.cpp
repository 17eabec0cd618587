#include "ZKDramaSource.h"

#include "BridgeLogHead.h"
#include "SafeNestedLockGuard.h"
#include "StreamLogger.h"
#include "ZKNormalTrack.h"
#include "ZKTrackBase.h"
#include "ZKVideoTrack.h"

#include <QCoreApplication>

namespace {

// What a transition without a length of its own is planted with.
constexpr double kDefaultTransitionSeconds = 0.9;

void registerDramaPointer()
{
    qRegisterMetaType<ZKDramaSourcePtr>("ZKDramaSourcePtr");
}

using DramaLock = SafeNestedLockGuard<Mlt::Drama>;

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDramaPointer)

ZKDramaSource::ZKDramaSource(std::shared_ptr<ZKProfile> profile)
    : m_drama(Mlt::Drama::newDrama(ZKProfile::orNone(profile)))
    , m_profile(std::move(profile))
{
}

ZKDramaSource::~ZKDramaSource()
{
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "Preview ~ZKDramaSource";
}

std::shared_ptr<Mlt::Drama> ZKDramaSource::drama()
{
    return m_drama;
}

std::shared_ptr<Mlt::Drama> ZKDramaSource::drama() const
{
    return m_drama;
}

std::shared_ptr<ZKProfile> ZKDramaSource::profile() const
{
    return m_profile;
}

bool ZKDramaSource::isValidTractor(ZKDramaTractorType type)
{
    return type >= ZKDramaTractorAudio && type <= ZKDramaTractorCover;
}

std::shared_ptr<IZKTrack> ZKDramaSource::getTrack(ZKDramaTractorType type, int track) const
{
    for (const auto &candidate : m_tracks) {
        if (candidate->getTrackType() == static_cast<mlt_drama_tractor_type>(type) &&
            candidate->getTrackIndex() == track)
            return candidate;
    }
    return nullptr;
}

QList<std::shared_ptr<IZKTrack>> ZKDramaSource::getTrack(ZKDramaTractorType type) const
{
    QList<std::shared_ptr<IZKTrack>> tracks;
    for (const auto &candidate : m_tracks) {
        if (candidate->getTrackType() == static_cast<mlt_drama_tractor_type>(type))
            tracks.append(candidate);
    }
    return tracks;
}

int ZKDramaSource::tractorTrackCountAtTractor(ZKDramaTractorType type) const
{
    return int(getTrack(type).size());
}

std::shared_ptr<IZKTrack> ZKDramaSource::createTrack(std::shared_ptr<ZKSource>, ZKDramaTractorType type, int track)
{
    const auto engineType = static_cast<mlt_drama_tractor_type>(type);
    if (type == ZKDramaTractorVideo)
        return std::make_shared<ZKVideoTrack>(this, engineType, track);
    return std::make_shared<ZKNormalTrack>(engineType, track);
}

std::shared_ptr<IZKTrack> ZKDramaSource::checkedTrack(ZKDramaTractorType type, int track, bool reportMissing,
                                                      const char *caller) const
{
    if (!isValidTractor(type) || track < 0) {
        pc_editor::ErrorLogger() << BridgeLogHead::make(caller, __LINE__).constData() << "Invalid args";
        return nullptr;
    }
    return reportMissing ? existingTrack(type, track, caller) : getTrack(type, track);
}

std::shared_ptr<IZKTrack> ZKDramaSource::existingTrack(ZKDramaTractorType type, int track, const char *caller) const
{
    std::shared_ptr<IZKTrack> found = getTrack(type, track);
    if (!found)
        pc_editor::ErrorLogger() << BridgeLogHead::make(caller, __LINE__).constData() << "track is null.";
    return found;
}

std::shared_ptr<IZKTrack> ZKDramaSource::ensureTrack(const std::shared_ptr<ZKSource> &source,
                                                     ZKDramaTractorType type, int track)
{
    std::shared_ptr<IZKTrack> found = getTrack(type, track);
    if (!found) {
        found = createTrack(source, type, track);
        m_tracks.push_back(found);
    }
    return found;
}

bool ZKDramaSource::placeable(const std::shared_ptr<ZKSource> &source, ZKDramaTractorType type, int track) const
{
    return source && source->get_producer() && isValidTractor(type) && track >= 0;
}

// ---------------------------------------------------------------------------------------------
// Play time and volume

std::int64_t ZKDramaSource::getPlaytime()
{
    DramaLock lock(m_drama.get());
    return m_drama->get_playtime();
}

std::int64_t ZKDramaSource::getClipPlaytime()
{
    DramaLock lock(m_drama.get());
    return m_drama->get_clip_playtime();
}

double ZKDramaSource::getPlaytimeInSecond()
{
    if (!m_profile)
        return 0.0;
    return m_profile->time_for_position(getPlaytime());
}

void ZKDramaSource::setTractorWithVolume(ZKDramaTractorType type, double volume)
{
    if (!isValidTractor(type))
        return;
    DramaLock lock(m_drama.get());
    m_drama->tractor_set_audio_volume(type, volume);
}

bool ZKDramaSource::setTrackAudioVolume_tractor_track_volume(ZKDramaTractorType type, int track, double volume)
{
    const std::shared_ptr<IZKTrack> target = checkedTrack(type, track, true, __func__);
    if (!target)
        return false;
    DramaLock lock(m_drama.get());
    target->setAudioVolume(*this, volume);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Visibility and clearing

bool ZKDramaSource::setTrackVisibleAtTractorWithTrack(ZKDramaTractorType type, int track, ZKInvisibility visibility)
{
    const std::shared_ptr<IZKTrack> target = checkedTrack(type, track, false, __func__);
    if (!target)
        return false;
    DramaLock lock(m_drama.get());
    target->setInvisibility(*this, visibility);
    return true;
}

ZKInvisibility ZKDramaSource::trackVisibleAtTractorWithTrack(ZKDramaTractorType type, int track)
{
    const std::shared_ptr<IZKTrack> target = checkedTrack(type, track, false, __func__);
    if (!target)
        return AllVisible;
    DramaLock lock(m_drama.get());
    return target->invisibility(*this);
}

void ZKDramaSource::clearAllTrackAtTractor(ZKDramaTractorType type)
{
    if (!isValidTractor(type)) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Invalid args";
        return;
    }
    const QList<std::shared_ptr<IZKTrack>> tracks = getTrack(type);
    if (tracks.isEmpty())
        return;
    DramaLock lock(m_drama.get());
    for (const auto &track : tracks)
        track->clear(*this);
}

bool ZKDramaSource::clearTrackAtTractor(ZKDramaTractorType type, int track)
{
    const std::shared_ptr<IZKTrack> target = checkedTrack(type, track, false, __func__);
    if (!target)
        return false;
    DramaLock lock(m_drama.get());
    target->clear(*this);
    return true;
}

bool ZKDramaSource::removeSourceAtTractor(ZKDramaTractorType type, int track, int clip)
{
    if (clip < 0) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Invalid args";
        return false;
    }
    const std::shared_ptr<IZKTrack> target = checkedTrack(type, track, true, __func__);
    if (!target)
        return false;
    DramaLock lock(m_drama.get());
    return target->removeSource(*this, clip);
}

// ---------------------------------------------------------------------------------------------
// Placing sources

int ZKDramaSource::addSource_tractor_track(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track)
{
    if (!placeable(source, type, track))
        return -1;
    const std::shared_ptr<IZKTrack> target = ensureTrack(source, type, track);
    DramaLock lock(m_drama.get());
    return target->appendSource(*this, source);
}

int ZKDramaSource::insertSource_tractor_track_position(std::shared_ptr<ZKSource> source, ZKDramaTractorType type,
                                                       int track, std::int64_t position)
{
    if (!placeable(source, type, track) || position < 0)
        return -1;
    const std::shared_ptr<IZKTrack> target = ensureTrack(source, type, track);
    DramaLock lock(m_drama.get());
    return target->insertSourceAtPosition(*this, source, position);
}

int ZKDramaSource::insertSource_tractor_track_clip(std::shared_ptr<ZKSource> source, ZKDramaTractorType type,
                                                   int track, int clip)
{
    if (!placeable(source, type, track) || clip < 0)
        return -1;
    const std::shared_ptr<IZKTrack> target = ensureTrack(source, type, track);
    DramaLock lock(m_drama.get());
    return target->insertSourceAtClip(*this, source, clip);
}

int ZKDramaSource::trackReplaceProducer(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track,
                                        int clip)
{
    if (!placeable(source, type, track) || clip < 0)
        return -1;
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return -1;
    DramaLock lock(m_drama.get());
    return target->replaceSource(*this, source, clip);
}

// ---------------------------------------------------------------------------------------------
// Transitions

void ZKDramaSource::plantTransitionRactorTrackClip(std::shared_ptr<ZKTransition> transition, ZKDramaTractorType type,
                                                   int track, int clip)
{
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::plantTransition]"
                            << "type=" << int(type) << "track=" << track << "clip=" << clip
                            << "transitionPtr=" << static_cast<const void *>(transition.get());
    const bool innerNull = transition && !transition->get_transition();
    if (type >= 4 || type < 0 || track < 0 || !transition || innerNull) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::plantTransition] invalid args"
                                 << "type=" << int(type) << "track=" << track << "clip=" << clip
                                 << "transitionNull=" << !transition << "innerTransitionNull=" << innerNull;
        return;
    }
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return;
    std::int64_t length = transition->get_length();
    if (length < 1)
        length = m_profile ? m_profile->position_for_time(kDefaultTransitionSeconds)
                           : std::int64_t(kDefaultTransitionSeconds * 30000);
    transition->setLength(length);
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::plantTransition] normalized length"
                            << "length=" << length;
    int result = 0;
    {
        DramaLock lock(m_drama.get());
        result = target->plantTransitionFilter(*this, transition, clip);
    }
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::plantTransition] done"
                            << "type=" << int(type) << "track=" << track << "clip=" << clip << "result=" << result;
}

void ZKDramaSource::plantTransitionRemoveTrackClip(ZKDramaTractorType type, int track, int clip)
{
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::removeTransition]"
                            << "type=" << int(type) << "track=" << track << "clip=" << clip;
    if (!isValidTractor(type) || track < 0 || clip < 0) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::removeTransition] invalid args"
                                 << "type=" << int(type) << "track=" << track << "clip=" << clip;
        return;
    }
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return;
    DramaLock lock(m_drama.get());
    const int result = target->removeTransition(*this, clip);
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::removeTransition] done"
                            << "type=" << int(type) << "track=" << track << "clip=" << clip << "result=" << result;
}

int ZKDramaSource::trackTransitionSetLength(ZKDramaTractorType type, int track, int clip, std::int64_t length)
{
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::setTransitionLength]"
                            << "type=" << int(type) << "track=" << track << "clip=" << clip << "length=" << length;
    if (!isValidTractor(type) || track < 0 || clip < 0 || length <= 0) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD
                                 << "[TransitionState][ZKDramaSource::setTransitionLength] invalid args"
                                 << "type=" << int(type) << "track=" << track << "clip=" << clip
                                 << "length=" << length;
        return -1;
    }
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return -1;
    DramaLock lock(m_drama.get());
    const int result = target->setTransitionLength(*this, clip, length);
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKDramaSource::setTransitionLength] done"
                            << "type=" << int(type) << "track=" << track << "clip=" << clip << "length=" << length
                            << "result=" << result;
    return result;
}

void ZKDramaSource::trackTransitionPosition(ZKDramaTractorType type, int track, int clip, std::int64_t *in,
                                            std::int64_t *out)
{
    if (!isValidTractor(type) || track < 0 || clip < 0 || !in || !out)
        return;
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return;
    DramaLock lock(m_drama.get());
    target->getTransitionPosition(*this, clip, in, out);
}

// ---------------------------------------------------------------------------------------------
// Blanks, moves, filters and queries

int ZKDramaSource::blankSource_tractor_track_clip_blankIn_blankOut(ZKDramaTractorType type, int track, int clip,
                                                                   std::int64_t blankIn, std::int64_t blankOut)
{
    if (!isValidTractor(type) || track < 0 || clip < 0)
        return -1;
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return -1;
    DramaLock lock(m_drama.get());
    return target->setSourceBlank(*this, clip, blankIn, blankOut);
}

int ZKDramaSource::track_move_producer_to_position(ZKDramaTractorType type, int track, int clip, int targetTrack,
                                                   std::int64_t position)
{
    if (!isValidTractor(type) || track < 0 || clip < 0 || targetTrack < 0 || !m_drama)
        return -1;
    const std::shared_ptr<IZKTrack> from = getTrack(type, track);
    const std::shared_ptr<IZKTrack> to = getTrack(type, targetTrack);
    if (!from || !to) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "track is null.";
        return -1;
    }
    DramaLock lock(m_drama.get());
    const std::shared_ptr<ZKSource> moved = track != targetTrack ? from->getSourceAtClip(clip) : nullptr;
    const int result = from->moveSourceToPosition(*this, clip, targetTrack, position);
    if (track != targetTrack) {
        // The target's synchronisation finds only sources it knows: the moved one joins it first.
        const auto target = std::dynamic_pointer_cast<ZKTrackBase>(to);
        if (moved && result >= 0 && target)
            target->appendSourceToList(moved);
        to->syncSourceList(*this);
        // The moved clip's extra producers join the target's hidden tracks.
        if (const auto video = std::dynamic_pointer_cast<ZKVideoTrack>(to))
            video->reorderTrack(*this);
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "move source in different track, Logic Error!";
    }
    return result;
}

void ZKDramaSource::editFilter(const std::shared_ptr<ZKFilter> &filter, ZKDramaTractorType type, int track,
                               int (IZKTrack::*edit)(ZKDramaSource &, Mlt::Filter &), const char *caller)
{
    if (!isValidTractor(type) || track < 0 || !filter || !filter->get_filter())
        return;
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, caller);
    if (!target)
        return;
    DramaLock lock(m_drama.get());
    ((*target).*edit)(*this, *filter);
}

void ZKDramaSource::attachFilter_tractor_track(std::shared_ptr<ZKFilter> filter, ZKDramaTractorType type, int track)
{
    editFilter(filter, type, track, &IZKTrack::attachFilter, __func__);
}

void ZKDramaSource::detachFilter_tractor_track(std::shared_ptr<ZKFilter> filter, ZKDramaTractorType type, int track)
{
    editFilter(filter, type, track, &IZKTrack::detachFilter, __func__);
}

int ZKDramaSource::sourceCountAtTractor_track(ZKDramaTractorType type, int track)
{
    const std::shared_ptr<IZKTrack> target = getTrack(type, track);
    if (!target)
        return -1;
    DramaLock lock(m_drama.get());
    return target->sourceCount(*this);
}

std::int64_t ZKDramaSource::sourcePositionAtTractor(ZKDramaTractorType type, int track, int clip, bool flag) const
{
    if (!m_drama || !m_drama->get_drama() || !isValidTractor(type) || track < 0 || clip < 0)
        return -1;
    const std::shared_ptr<IZKTrack> target = existingTrack(type, track, __func__);
    if (!target)
        return -1;
    DramaLock lock(m_drama.get());
    return target->getSourcePosition(*this, clip, flag);
}

int ZKDramaSource::getTrackProducerClipAt(ZKDramaTractorType type, int track, std::int64_t position)
{
    if (!isValidTractor(type) || track < 0 || position < 0)
        return -1;
    const std::shared_ptr<IZKTrack> target = getTrack(type, track);
    if (!target)
        return -1;
    DramaLock lock(m_drama.get());
    return target->getSourceClipAtPosition(*this, position);
}

std::shared_ptr<ZKSource> ZKDramaSource::source_tractor_track_clip(ZKDramaTractorType type, int track, int clip)
{
    if (!isValidTractor(type) || track < 0 || clip < 0)
        return nullptr;
    const std::shared_ptr<IZKTrack> target = getTrack(type, track);
    return target ? target->getSourceAtClip(clip) : nullptr;
}

void ZKDramaSource::printInfo()
{
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT] ========== ZKDramaSource Info ==========";
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   Total Tracks:" << int(m_tracks.size());
    for (const auto &track : m_tracks) {
        pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT] ----- Track Info -----";
        track->printInfo(*this);
    }
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT] ========== End of ZKDramaSource Info ==========";
}
