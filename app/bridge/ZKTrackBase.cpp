#include "ZKTrackBase.h"

#include "BridgeLogHead.h"
#include "StreamLogger.h"
#include "ZKDramaSource.h"
#include "ZKDramaTractorType.h"
#include "ZKSource.h"
#include "ZKTransition.h"

#include "wrappers/MltDrama.h"

#include <algorithm>
#include <iterator>

namespace {

// The producer that stands on the track for the source, or null.
Mlt::Producer *mainProducerOf(const std::shared_ptr<ZKSource> &source)
{
    const ZKSource::ProducerPtr main = source ? source->getMainProducer() : nullptr;
    return main && main->get_producer() ? main.get() : nullptr;
}

// Whether one of the source's producers is the engine producer p.
bool holdsProducer(const ZKSource &source, mlt_producer p)
{
    const auto producers = source.getAllProducer();
    return std::any_of(producers.begin(), producers.end(),
                       [p](const ZKSource::ProducerPtr &producer) { return producer && producer->get_producer() == p; });
}

std::vector<std::shared_ptr<ZKSource>> sortedByAddress(std::vector<std::shared_ptr<ZKSource>> sources)
{
    std::sort(sources.begin(), sources.end());
    return sources;
}

} // namespace

ZKTrackBase::ZKTrackBase(mlt_drama_tractor_type type, int trackIndex)
    : m_type(type)
    , m_trackIndex(trackIndex)
{
}

ZKTrackBase::~ZKTrackBase() = default;

mlt_drama_tractor_type ZKTrackBase::getTrackType() const
{
    return m_type;
}

int ZKTrackBase::getTrackIndex() const
{
    return m_trackIndex;
}

std::weak_ptr<IZKSourceEventListener> ZKTrackBase::asListener()
{
    // Empty for a track that no shared pointer owns: nothing to register then.
    const std::shared_ptr<ZKTrackBase> self = weak_from_this().lock();
    return std::shared_ptr<IZKSourceEventListener>(self);
}

std::shared_ptr<ZKSource> ZKTrackBase::getSource(int clip) const
{
    if (clip < 0 || std::size_t(clip) >= _sourceList.size()) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "clip is invalid:" << clip;
        return nullptr;
    }
    return _sourceList[std::size_t(clip)];
}

std::size_t ZKTrackBase::getSourceCount() const
{
    return _sourceList.size();
}

std::shared_ptr<ZKSource> ZKTrackBase::getSourceAtClip(int clip)
{
    return getSource(clip);
}

void ZKTrackBase::appendSourceToList(const std::shared_ptr<ZKSource> &source)
{
    if (std::find(_sourceList.begin(), _sourceList.end(), source) != _sourceList.end())
        return;
    _sourceList.push_back(source);
    source->addEventListener(asListener());
}

void ZKTrackBase::syncSourceList(ZKDramaSource &drama)
{
    const auto engine = drama.drama();
    // A track the engine does not have (count -1) holds no clips.
    const int count = std::max(0, engine->track_producer_count(m_type, m_trackIndex));
    std::vector<std::shared_ptr<ZKSource>> fresh;
    fresh.reserve(std::size_t(count));
    for (int clip = 0; clip < count; ++clip) {
        mlt_producer p = engine->track_producer_at_clip(m_type, m_trackIndex, clip);
        if (!p) {
            pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Failed to get producer at clip " << clip;
            continue;
        }
        const auto match = std::find_if(_sourceList.begin(), _sourceList.end(), [p](const auto &source) {
            return source && holdsProducer(*source, p);
        });
        if (match == _sourceList.end()) {
            pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Clip " << clip << " not found in _sourceList, data inconsistency!";
            continue;
        }
        fresh.push_back(*match);
    }
    if (fresh.size() != std::size_t(count))
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "syncSourceList: size mismatch! mltCount=" << count
                                 << ", newSourceList.size=" << int(fresh.size());

    const auto before = sortedByAddress(_sourceList);
    const auto after = sortedByAddress(fresh);
    std::vector<std::shared_ptr<ZKSource>> removed;
    std::vector<std::shared_ptr<ZKSource>> added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    const auto self = asListener();
    for (const auto &source : removed) {
        if (source)
            source->removeEventListener(self);
    }
    for (const auto &source : added) {
        if (source)
            source->addEventListener(self);
    }
    _sourceList = std::move(fresh);
}

void ZKTrackBase::printInfo(ZKDramaSource &drama)
{
    const auto engine = drama.drama();
    const std::vector<TrackInfo> tracks = getAllTrackInfo();
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const auto [type, index] = tracks[k];
        pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   track index:" << int(k) << ", track type:"
                                << tractorTypeToString(type) << ", mlt index:" << index;
        pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   trackAudioVolume:" << engine->track_audio_volume(type, index);
        pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   trackInvisibility:"
                                << invisibilityToString(engine->track_invisibility(type, index));
    }
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   Source Count:" << int(_sourceList.size());
    for (std::size_t i = 0; i < _sourceList.size(); ++i) {
        if (!_sourceList[i])
            continue;
        pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT] ----- Source[" << int(i) << "] -----";
        _sourceList[i]->printInfo();
    }
}

void ZKTrackBase::setAudioVolume(ZKDramaSource &drama, double volume)
{
    const auto engine = drama.drama();
    for (const auto &[type, index] : getAllTrackInfo())
        engine->track_set_audio_volume(type, index, volume);
}

int ZKTrackBase::setInvisibility(ZKDramaSource &drama, ZKInvisibility value)
{
    const auto engine = drama.drama();
    int status = 0;
    for (const auto &[type, index] : getAllTrackInfo()) {
        const int result = engine->track_set_invisibility(type, index, value);
        pc_editor::DebugLogger() << ZK_LOG_HEAD << "track_set_invisibility: type=" << int(type) << ", index=" << index
                                 << ", value=" << int(value);
        if (result != 0)
            status = result;
    }
    return status;
}

ZKInvisibility ZKTrackBase::invisibility(ZKDramaSource &drama)
{
    return static_cast<ZKInvisibility>(drama.drama()->track_invisibility(m_type, m_trackIndex));
}

void ZKTrackBase::clear(ZKDramaSource &drama)
{
    const auto engine = drama.drama();
    for (const auto &[type, index] : getAllTrackInfo())
        engine->track_clear(type, index);
    _sourceList.clear();
}

bool ZKTrackBase::removeSource(ZKDramaSource &drama, int clip)
{
    const int result = drama.drama()->track_remove_producer_at_clip(m_type, m_trackIndex, clip);
    syncSourceList(drama);
    if (result != 0) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "track_remove_producer_at_clip failed:" << int(m_type) << ":"
                                 << m_trackIndex << ":" << clip;
        return false;
    }
    return true;
}

bool ZKTrackBase::validClip(int clip)
{
    if (clip >= 0)
        return true;
    pc_editor::ErrorLogger() << ZK_LOG_HEAD << "clip is invalid:" << clip;
    return false;
}

int ZKTrackBase::placeSource(ZKDramaSource &drama, const std::shared_ptr<ZKSource> &source,
                             const std::function<int(Mlt::Drama &, Mlt::Producer &)> &place)
{
    Mlt::Producer *main = mainProducerOf(source);
    if (!main)
        return -1;
    const int result = place(*drama.drama(), *main);
    // Listed whatever the engine answered: the synchronisation drops it again when it failed.
    appendSourceToList(source);
    syncSourceList(drama);
    return result;
}

int ZKTrackBase::appendSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source)
{
    return placeSource(drama, source, [this](Mlt::Drama &engine, Mlt::Producer &main) {
        return engine.track_append_producer(main, m_type, m_trackIndex, 0, 0);
    });
}

int ZKTrackBase::insertSourceAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, std::int64_t position)
{
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "trackType:" << tractorTypeToString(m_type)
                             << " trackIndex:" << m_trackIndex << " position:" << position;
    const int result = placeSource(drama, source, [this, position](Mlt::Drama &engine, Mlt::Producer &main) {
        return engine.track_insert_producer_at_position(main, m_type, m_trackIndex, position);
    });
    if (result < 0)
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "track_insert_producer_at_position failed";
    return result;
}

int ZKTrackBase::insertSourceAtClip(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip)
{
    if (!validClip(clip))
        return -1;
    return placeSource(drama, source, [this, clip](Mlt::Drama &engine, Mlt::Producer &main) {
        return engine.track_insert_producer_at_clip(main, m_type, m_trackIndex, clip);
    });
}

int ZKTrackBase::replaceSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip)
{
    if (!validClip(clip))
        return -1;
    return placeSource(drama, source, [this, clip](Mlt::Drama &engine, Mlt::Producer &main) {
        return engine.track_replace_producer(main, m_type, m_trackIndex, clip);
    });
}

int ZKTrackBase::plantTransitionFilter(ZKDramaSource &drama, std::shared_ptr<ZKTransition> transition, int clip)
{
    const int result =
        drama.drama()->track_plant_transition_filter(m_type, m_trackIndex, clip, transition.get(), nullptr);
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKTrackBase::plantTransitionFilter]"
                            << "trackType=" << int(m_type) << "trackIndex=" << m_trackIndex << "clip=" << clip
                            << "transitionPtr=" << static_cast<const void *>(transition.get()) << "result=" << result;
    return result;
}

int ZKTrackBase::removeTransition(ZKDramaSource &drama, int clip)
{
    const int result = drama.drama()->track_remove_transition(m_type, m_trackIndex, clip);
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKTrackBase::removeTransition]"
                            << "trackType=" << int(m_type) << "trackIndex=" << m_trackIndex << "clip=" << clip
                            << "result=" << result;
    return result;
}

int ZKTrackBase::setTransitionLength(ZKDramaSource &drama, int clip, std::int64_t length)
{
    const int result = drama.drama()->track_transition_set_length(m_type, m_trackIndex, clip, length);
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[TransitionState][ZKTrackBase::setTransitionLength]"
                            << "trackType=" << int(m_type) << "trackIndex=" << m_trackIndex << "clip=" << clip
                            << "length=" << length << "result=" << result;
    return result;
}

void ZKTrackBase::getTransitionPosition(ZKDramaSource &drama, int clip, std::int64_t *in, std::int64_t *out)
{
    drama.drama()->track_transition_position(m_type, m_trackIndex, clip, in, out);
}

int ZKTrackBase::setSourceBlank(ZKDramaSource &drama, int clip, std::int64_t blankIn, std::int64_t blankOut)
{
    return drama.drama()->track_blank_producer(m_type, m_trackIndex, clip, blankIn, blankOut);
}

int ZKTrackBase::moveSourceToPosition(ZKDramaSource &drama, int clip, int targetTrack, std::int64_t position)
{
    if (clip < 0 || targetTrack < 0) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "invalid args:" << clip << targetTrack;
        return -1;
    }
    const int result =
        drama.drama()->track_move_producer_to_position(m_type, m_trackIndex, clip, targetTrack, position);
    syncSourceList(drama);
    return result;
}

int ZKTrackBase::attachFilter(ZKDramaSource &drama, Mlt::Filter &filter)
{
    return drama.drama()->track_attach_filter(m_type, m_trackIndex, filter);
}

int ZKTrackBase::detachFilter(ZKDramaSource &drama, Mlt::Filter &filter)
{
    return drama.drama()->track_detach_filter(m_type, m_trackIndex, filter);
}

int ZKTrackBase::sourceCount(ZKDramaSource &drama)
{
    const int count = drama.drama()->track_producer_count(m_type, m_trackIndex);
    if (count != int(_sourceList.size()))
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "track_producer_count error.";
    return count;
}

std::int64_t ZKTrackBase::getSourcePosition(const ZKDramaSource &drama, int clip, bool flag)
{
    return drama.drama()->track_producer_position(m_type, m_trackIndex, clip, flag ? 1 : 0);
}

int ZKTrackBase::getSourceClipAtPosition(const ZKDramaSource &drama, std::int64_t position)
{
    return drama.drama()->track_producer_clip_at_position(m_type, m_trackIndex, position);
}
