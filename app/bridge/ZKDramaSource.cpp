#include "ZKDramaSource.h"

#include "StreamLogger.h"

#include "mlt_producer.h"
#include "mlt_service.h"

namespace {

mlt_drama_tractor_type engineType(ZKDramaTractorType type)
{
    return static_cast<mlt_drama_tractor_type>(type);
}

mlt_producer producerOf(const std::shared_ptr<ZKSource> &source)
{
    return source ? source->get_producer() : nullptr;
}

} // namespace

ZKDramaSource::ZKDramaSource(std::shared_ptr<ZKProfile> profile)
    : m_profile(std::move(profile))
    , m_drama(mlt_drama_new(m_profile ? m_profile->get_profile() : nullptr))
{
}

ZKDramaSource::~ZKDramaSource()
{
    mlt_drama_close(m_drama);
}

bool ZKDramaSource::isValidTractor(ZKDramaTractorType type)
{
    return type >= 0 && type <= ZKDramaTractorCover;
}

bool ZKDramaSource::trackExists(ZKDramaTractorType type, int track) const
{
    return m_drama && track < mlt_drama_tractor_track_count(m_drama, engineType(type));
}

void ZKDramaSource::lock() const
{
    if (m_drama)
        mlt_service_lock(mlt_drama_service(m_drama));
}

void ZKDramaSource::unlock() const
{
    if (m_drama)
        mlt_service_unlock(mlt_drama_service(m_drama));
}

qint64 ZKDramaSource::getPlaytime() const
{
    if (!m_drama)
        return 0;
    lock();
    const qint64 playtime = mlt_producer_get_playtime(mlt_drama_producer(m_drama));
    unlock();
    return playtime;
}

int ZKDramaSource::addSource_tractor_track(std::shared_ptr<ZKSource> source, ZKDramaTractorType type, int track)
{
    mlt_producer producer = producerOf(source);
    if (!producer || !isValidTractor(type) || track < 0 || !m_drama)
        return -1;
    lock();
    mlt_drama_track_ensure_series(m_drama, engineType(type), track);
    const int result = mlt_drama_track_append_producer(m_drama, producer, engineType(type), track, 0, 0);
    unlock();
    return result;
}

int ZKDramaSource::insertSource_tractor_track_position(std::shared_ptr<ZKSource> source, ZKDramaTractorType type,
                                                       int track, qint64 position)
{
    mlt_producer producer = producerOf(source);
    if (!producer || !isValidTractor(type) || track < 0 || position < 0 || !m_drama)
        return -1;
    lock();
    mlt_drama_track_ensure_series(m_drama, engineType(type), track);
    const int result =
        mlt_drama_track_insert_producer_at_position(m_drama, producer, engineType(type), track, position);
    unlock();
    return result;
}

int ZKDramaSource::blankSource_tractor_track_clip_blankIn_blankOut(ZKDramaTractorType type, int track, int clip,
                                                                   qint64 blankIn, qint64 blankOut)
{
    if (!isValidTractor(type) || track < 0 || clip < 0)
        return -1;
    lock();
    int result = -1;
    if (trackExists(type, track))
        result = mlt_drama_track_blank_producer(m_drama, engineType(type), track, clip, blankIn, blankOut);
    else
        pc_editor::ErrorLogger() << "track is null.";
    unlock();
    return result;
}

ZKDramaSource::TrackEdit ZKDramaSource::editExistingTrack(ZKDramaTractorType type, int track,
                                                         const std::function<void()> &edit)
{
    if (!isValidTractor(type) || track < 0) {
        pc_editor::ErrorLogger() << "Invalid args";
        return TrackEdit::InvalidArgs;
    }
    lock();
    const bool exists = trackExists(type, track);
    if (exists)
        edit();
    unlock();
    return exists ? TrackEdit::Done : TrackEdit::NoTrack;
}

bool ZKDramaSource::setTrackAudioVolume_tractor_track_volume(ZKDramaTractorType type, int track, double volume)
{
    const TrackEdit result = editExistingTrack(
        type, track, [&] { mlt_drama_track_set_audio_volume(m_drama, engineType(type), track, volume); });
    if (result == TrackEdit::NoTrack)
        pc_editor::ErrorLogger() << "track is null.";
    return result == TrackEdit::Done;
}

void ZKDramaSource::setTractorWithVolume(ZKDramaTractorType type, double volume)
{
    if (!isValidTractor(type) || !m_drama)
        return;
    lock();
    mlt_drama_tractor_set_audio_volume(m_drama, engineType(type), volume);
    unlock();
}

bool ZKDramaSource::setTrackVisibleAtTractorWithTrack(ZKDramaTractorType type, int track, ZKInvisibility visibility)
{
    return editExistingTrack(type, track, [&] {
               mlt_drama_track_set_invisibility(m_drama, engineType(type), track, visibility);
           }) == TrackEdit::Done;
}
