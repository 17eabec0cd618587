#pragma once

#include "FilterExtraModel.h"
#include "TrackModel.h"
#include "ZKDramaTractorType.h"

#include <QJsonObject>
#include <QList>

#include <memory>

class ZKDramaSource;

// One tractor of the project: its tracks in order (a track's position is its index in the
// engine drama) and the previewing state, which it hands down to every track. The tractor does
// not know its own type; the project passes it when the engine drama is built.
class TractorModel : public FilterExtraModel
{
    Q_OBJECT
    Q_PROPERTY(QList<TrackModelPtr> trackList READ trackList WRITE setTrackList NOTIFY tracksChanged FINAL)

public:
    explicit TractorModel(QObject *parent = nullptr);
    // Deep copies of the tracks; the copy, like its tracks, is not previewing and has no parent.
    TractorModel(const TractorModel &other);
    ~TractorModel() override;

    QList<TrackModelPtr> trackList() const { return m_tracks; }
    // Taken as it is, previewing flags included. The only list change that notifies.
    void setTrackList(const QList<TrackModelPtr> &tracks);

    // The added track follows the tractor's previewing state.
    void addTrack(TrackModelPtr track);
    // The index is clamped to the list.
    void insertTrackToIndex(int index, TrackModelPtr track);
    // An empty tractor is left alone.
    void removeFirst();
    void removeLast();
    void removeAtIndex(int index);
    // Every entry that is this same track.
    void removeTrack(TrackModelPtr track);
    void removeAll();
    TrackModelPtr firstTrackModel();
    TrackModelPtr lastTrackModel();
    TrackModelPtr trackModelAtIndex(int index);
    void moveTrackModelToFirst(TrackModelPtr track);
    void moveTrackModelToLast(TrackModelPtr track);
    void moveTrackModelToIndex(TrackModelPtr track, int index);

    // With onlyNotEmpty, the tracks that hold at least one clip; otherwise every entry.
    int countOfTrackModel(bool onlyNotEmpty);
    int countOfSourceModel();

    bool previewing() const { return m_previewing; }
    void setPreviewing(bool previewing);

    // Builds each track and then sets its engine visibility, also for a track whose build
    // stopped early.
    void createAtTractorWith(std::shared_ptr<ZKDramaSource> drama, ZKDramaTractorType tractorType, qint64 draftId);

    void fillJsonObject(QJsonObject *json) const override;
    // Never null; without a "tractor" array the tractor has no tracks.
    static std::shared_ptr<TractorModel> loadFromJsonObject(const QJsonObject &json);

signals:
    void tracksChanged();

private:
    void moveTrack(const TrackModelPtr &track, int index);

    QList<TrackModelPtr> m_tracks;
    bool m_previewing = false;
};

using TractorModelPtr = std::shared_ptr<TractorModel>;
