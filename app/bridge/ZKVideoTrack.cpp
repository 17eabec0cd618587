#include "ZKVideoTrack.h"

#include "BridgeLogHead.h"
#include "SafeNestedLockGuard.h"
#include "StreamLogger.h"
#include "ZKDramaSource.h"
#include "ZKSource.h"

#include "wrappers/MltDrama.h"

namespace {

constexpr int kVideoHiddenAudioTrack = 100;
constexpr int kCoverHiddenAudioTrack = 110;

} // namespace

ZKVideoTrack::ZKVideoTrack(ZKDramaSource *drama, mlt_drama_tractor_type type, int trackIndex)
    : ZKTrackBase(type, trackIndex)
    , m_drama(drama)
{
    // One hidden track per track object: tracks that shared one would clear each other's extra
    // producers on every rebuild.
    if (type == mlt_drama_tractor_video)
        m_hiddenIndices = {kVideoHiddenAudioTrack + trackIndex};
    else if (type == mlt_drama_tractor_cover)
        m_hiddenIndices = {kCoverHiddenAudioTrack + trackIndex};
    else
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic Error! Call in unsupported type.";
}

std::vector<ZKTrackBase::TrackInfo> ZKVideoTrack::getAllTrackInfo() const
{
    std::vector<TrackInfo> tracks{{getTrackType(), getTrackIndex()}};
    for (const int hidden : m_hiddenIndices)
        tracks.emplace_back(HIDDEN_AUDIO_TRACK_TYPE, hidden);
    return tracks;
}

bool ZKVideoTrack::removeSource(ZKDramaSource &drama, int clip)
{
    const bool removed = ZKTrackBase::removeSource(drama, clip);
    if (removed)
        reorderTrack(drama);
    return removed;
}

int ZKVideoTrack::appendSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source)
{
    ZKTrackBase::appendSource(drama, std::move(source));
    reorderTrack(drama);
    return 0;
}

bool ZKVideoTrack::isMainTrack(mlt_drama_tractor_type type, int trackIndex)
{
    return type == mlt_drama_tractor_video && trackIndex == 0;
}

int ZKVideoTrack::insertSourceAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source,
                                         std::int64_t position)
{
    if (!isMainTrack(getTrackType(), getTrackIndex()))
        return placeAtPosition(drama, std::move(source), position);
    if (position != 0) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic Error! Call in unsupported function.";
        return -1;
    }
    ZKTrackBase::insertSourceAtClip(drama, std::move(source), 0);
    reorderTrack(drama);
    return 0;
}

// The engine series of a further track lays each clip at a start of its own, which is what the
// project's further video tracks ask for; clip insertion by index has no meaning there.
int ZKVideoTrack::placeAtPosition(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, std::int64_t position)
{
    const int result = ZKTrackBase::insertSourceAtPosition(drama, std::move(source), position);
    reorderTrack(drama);
    return result < 0 ? result : 0;
}

int ZKVideoTrack::insertSourceAtClip(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip)
{
    if (clip < 0)
        return -1;
    ZKTrackBase::insertSourceAtClip(drama, std::move(source), clip);
    reorderTrack(drama);
    return 0;
}

int ZKVideoTrack::replaceSource(ZKDramaSource &drama, std::shared_ptr<ZKSource> source, int clip)
{
    if (!validClip(clip))
        return -1;
    ZKTrackBase::replaceSource(drama, std::move(source), clip);
    reorderTrack(drama);
    return 0;
}

int ZKVideoTrack::moveSourceToPosition(ZKDramaSource &drama, int clip, int targetTrack, std::int64_t position)
{
    // The main track is a sequence: its clips have no position of their own to move to, and a
    // clip taken onto it would not land where it was asked to.
    if (isMainTrack(getTrackType(), getTrackIndex()) || isMainTrack(getTrackType(), targetTrack)) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic Error! Call in unsupported function.";
        return -1;
    }
    const int result = ZKTrackBase::moveSourceToPosition(drama, clip, targetTrack, position);
    reorderTrack(drama);
    return result;
}

void ZKVideoTrack::onSpeedChanged(ZKSource &)
{
    reorderTrack(*m_drama);
}

void ZKVideoTrack::onCurveSpeedChanged(ZKSource &)
{
    reorderTrack(*m_drama);
}

void ZKVideoTrack::onInOutChanged(ZKSource &)
{
    reorderTrack(*m_drama);
}

void ZKVideoTrack::reorderTrack(ZKDramaSource &drama)
{
    const auto engine = drama.drama();
    SafeNestedLockGuard<Mlt::Drama> guard(engine.get());
    for (const int hidden : m_hiddenIndices)
        engine->track_clear(HIDDEN_AUDIO_TRACK_TYPE, hidden);
    for (int clip = 0; clip < int(getSourceCount()); ++clip)
        placeExtraProducers(drama, clip);
    const int hide = engine->track_invisibility(getTrackType(), getTrackIndex());
    for (const int hidden : m_hiddenIndices) {
        engine->track_set_invisibility(HIDDEN_AUDIO_TRACK_TYPE, hidden, hide);
        pc_editor::DebugLogger() << ZK_LOG_HEAD << "track_set_invisibility: type=" << int(HIDDEN_AUDIO_TRACK_TYPE)
                                 << ", index=" << hidden << ", value=" << hide;
    }
}

// Places the extra producers of the clip's source on the hidden tracks, at the clip's start and
// with its main producer's in and out.
void ZKVideoTrack::placeExtraProducers(ZKDramaSource &drama, int clip)
{
    const std::shared_ptr<ZKSource> source = getSource(clip);
    if (!source) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "source is invalid:" << clip;
        return;
    }
    const auto engine = drama.drama();
    const auto producers = source->getAllProducer();
    for (std::size_t j = 0; j < producers.size(); ++j) {
        if (!producers[j])
            continue;
        if (j == 0) {
            logTarget(drama, getTrackType(), getTrackIndex(), 0, *producers[0]);
            continue;
        }
        const std::int64_t beginPos = clipStart(drama, clip);
        const std::int64_t in = producers[0]->get_in();
        const std::int64_t out = producers[0]->get_out();
        producers[j]->set_in_and_out(in, out);
        if (j > m_hiddenIndices.size()) {
            pc_editor::ErrorLogger() << ZK_LOG_HEAD
                                     << "Hidden audio tracks count exceed the predefined maximum count.";
            continue;
        }
        const int hidden = m_hiddenIndices[j - 1];
        pc_editor::DebugLogger() << ZK_LOG_HEAD << "track_insert_producer_at_position producerIndex=" << int(j)
                                 << " in=" << in << " out=" << out << " beginPos=" << beginPos;
        const int result =
            engine->track_insert_producer_at_position(*producers[j], HIDDEN_AUDIO_TRACK_TYPE, hidden, beginPos);
        if (result != 0)
            pc_editor::ErrorLogger() << ZK_LOG_HEAD << "track_insert_producer_at_position result=" << result;
        logTarget(drama, HIDDEN_AUDIO_TRACK_TYPE, hidden, int(j), *producers[j]);
    }
}

std::int64_t ZKVideoTrack::clipStart(ZKDramaSource &drama, int clip)
{
    if (isMainTrack(getTrackType(), getTrackIndex()))
        return drama.sourcePositionAtTractor(static_cast<ZKDramaTractorType>(getTrackType()), getTrackIndex(), clip,
                                             false);
    // The engine gives a placed clip's position as the end of the clip before it, the gap up to
    // the clip's start not counted: the clip's own record holds where it starts.
    mlt_position in = 0, length = 0, before = 0, after = 0;
    int overlap = 0;
    if (!drama.drama()->track_producer_info(getTrackType(), getTrackIndex(), clip, in, length, overlap, before, after,
                                            false))
        return -1;
    return in;
}

void ZKVideoTrack::logTarget(ZKDramaSource &drama, mlt_drama_tractor_type type, int index, int producerIndex,
                             Mlt::Producer &producer)
{
    const auto engine = drama.drama();
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "--------------------------";
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "trackIndex=" << index << " trackType = " << int(type);
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "trackAudioVolume=" << engine->track_audio_volume(type, index);
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "trackInvisibility=" << engine->track_invisibility(type, index);
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "mlt producer index:" << producerIndex
                             << ", volume value:" << producer.get_double("volume");
}
