#include "TractorModel.h"

#include "ZKDramaSource.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kTracksKey = QStringLiteral("tractor");

} // namespace

TractorModel::TractorModel(QObject *parent)
    : FilterExtraModel(parent)
{
    setVolume(1.0);
}

TractorModel::TractorModel(const TractorModel &other)
    : FilterExtraModel(other)
{
    for (const TrackModelPtr &track : other.m_tracks) {
        if (track)
            addTrack(std::make_shared<TrackModel>(*track));
    }
    setVolume(other.volume());
}

TractorModel::~TractorModel() = default;

void TractorModel::setTrackList(const QList<TrackModelPtr> &tracks)
{
    m_tracks = tracks;
    emit tracksChanged();
}

void TractorModel::addTrack(TrackModelPtr track)
{
    if (!track)
        return;
    track->setPreviewing(m_previewing);
    m_tracks.append(std::move(track));
}

void TractorModel::insertTrackToIndex(int index, TrackModelPtr track)
{
    if (!track)
        return;
    track->setPreviewing(m_previewing);
    m_tracks.insert(std::clamp<qsizetype>(index, 0, m_tracks.size()), std::move(track));
}

void TractorModel::removeFirst()
{
    if (!m_tracks.isEmpty())
        m_tracks.removeFirst();
}

void TractorModel::removeLast()
{
    if (!m_tracks.isEmpty())
        m_tracks.removeLast();
}

void TractorModel::removeAtIndex(int index)
{
    if (index >= 0 && index < m_tracks.size())
        m_tracks.removeAt(index);
}

void TractorModel::removeTrack(TrackModelPtr track)
{
    if (track)
        m_tracks.removeAll(track);
}

void TractorModel::removeAll()
{
    m_tracks.clear();
}

TrackModelPtr TractorModel::firstTrackModel()
{
    return m_tracks.isEmpty() ? nullptr : m_tracks.first();
}

TrackModelPtr TractorModel::lastTrackModel()
{
    return m_tracks.isEmpty() ? nullptr : m_tracks.last();
}

TrackModelPtr TractorModel::trackModelAtIndex(int index)
{
    return index < 0 || index >= m_tracks.size() ? nullptr : m_tracks.at(index);
}

void TractorModel::moveTrack(const TrackModelPtr &track, int index)
{
    const qsizetype from = track ? m_tracks.indexOf(track) : -1;
    if (from < 0)
        return;
    m_tracks.move(from, std::clamp<qsizetype>(index, 0, m_tracks.size() - 1));
}

void TractorModel::moveTrackModelToFirst(TrackModelPtr track)
{
    moveTrack(track, 0);
}

void TractorModel::moveTrackModelToLast(TrackModelPtr track)
{
    moveTrack(track, int(m_tracks.size()) - 1);
}

void TractorModel::moveTrackModelToIndex(TrackModelPtr track, int index)
{
    moveTrack(track, index);
}

int TractorModel::countOfTrackModel(bool onlyNotEmpty)
{
    if (!onlyNotEmpty)
        return int(m_tracks.size());
    return int(std::count_if(m_tracks.cbegin(), m_tracks.cend(),
                             [](const TrackModelPtr &track) { return track && track->countOfSourceModel() > 0; }));
}

int TractorModel::countOfSourceModel()
{
    int count = 0;
    for (const TrackModelPtr &track : m_tracks) {
        if (track)
            count += track->countOfSourceModel();
    }
    return count;
}

void TractorModel::setPreviewing(bool previewing)
{
    m_previewing = previewing;
    for (const TrackModelPtr &track : m_tracks) {
        if (track)
            track->setPreviewing(previewing);
    }
}

void TractorModel::createAtTractorWith(std::shared_ptr<ZKDramaSource> drama, ZKDramaTractorType tractorType,
                                       qint64 draftId)
{
    if (!drama)
        return;
    for (int i = 0; i < m_tracks.size(); ++i) {
        const TrackModelPtr track = m_tracks.at(i);
        if (!track)
            continue;
        track->createZKTrack(drama, tractorType, i, draftId);
        drama->setTrackVisibleAtTractorWithTrack(tractorType, i, track->calculateMltTrackVisibility());
    }
}

void TractorModel::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    FilterExtraModel::fillJsonObject(json);
    QJsonArray tracks;
    for (const TrackModelPtr &track : m_tracks) {
        if (!track)
            continue;
        QJsonObject object;
        track->fillJsonObject(&object);
        tracks.append(object);
    }
    json->insert(kTracksKey, tracks);
}

std::shared_ptr<TractorModel> TractorModel::loadFromJsonObject(const QJsonObject &json)
{
    auto tractor = std::make_shared<TractorModel>();
    FilterExtraModel::loadFromJsonObject(tractor, json);
    if (json.isEmpty() || !json.value(kTracksKey).isArray())
        return tractor;
    for (const QJsonValue &element : json.value(kTracksKey).toArray())
        tractor->addTrack(TrackModel::loadFromJsonObject(element.toObject()));
    return tractor;
}
